#pragma once

// For tests of reports: a report as bytes, the start settings as a device
// configuration, and readable QCOMPARE output for configuration blocks.

#include "app/deviceconfig.h"
#include "device/wireformat.h"

#include <QByteArray>

inline QByteArray bytesOf(const tavix::wire::Report &report)
{
    return QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size()));
}

// The program's start settings with range row 5 ("5.000µS") applied.
inline tavix::DeviceConfig startConfig()
{
    tavix::DeviceConfig c;
    c.derived = tavix::RangeDerived{5000, 0, 1000, QStringLiteral("µS"), 5};
    return c;
}

namespace tavix::wire {
inline char *toString(const ConfigBlock &block)
{
    const BlockBytes bytes = block.toBytes();
    return qstrdup(QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex(' ').constData());
}
} // namespace tavix::wire

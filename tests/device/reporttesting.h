#pragma once

// For tests of reports: a report as bytes, and readable QCOMPARE output for
// configuration blocks.

#include "device/wireformat.h"

#include <QByteArray>

inline QByteArray bytesOf(const tavix::wire::Report &report)
{
    return QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size()));
}

namespace tavix::wire {
inline char *toString(const ConfigBlock &block)
{
    const BlockBytes bytes = block.toBytes();
    return qstrdup(QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex(' ').constData());
}
} // namespace tavix::wire

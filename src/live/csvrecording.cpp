/*
 * Builds the header and sample lines of the live CSV recording and writes them through
 * CsvRecorder, which owns its output device. open() writes the byte order mark and the header, and
 * writeRow() appends one line per sample. A failed write cuts a file back to its last whole line
 * and closes the device, after which writeRow() returns false until open() is called again.
 */
#include "live/csvrecording.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "device/livevalues.h"
#include "tools/csv.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

namespace tavix::live {

namespace {

QString withUnit(const QString &title, const char *unit)
{
    return title + QStringLiteral(" (") + QString::fromUtf8(unit) + QLatin1Char(')');
}

// Written with a decimal comma; an invalid cell constant leaves its cell empty.
QString cellConstantText(wire::LiveCellConstant cellConstant)
{
    switch (cellConstant) {
    case wire::LiveCellConstant::ZK1:
        return QStringLiteral("1");
    case wire::LiveCellConstant::ZK01:
        return QStringLiteral("0,1");
    case wire::LiveCellConstant::ZK001:
        return QStringLiteral("0,01");
    case wire::LiveCellConstant::Invalid:
        break;
    }
    return QString();
}

QString joined(std::initializer_list<QString> fields)
{
    return tools::csvLine(QStringList(fields));
}

} // namespace

// Each unit goes in parentheses after its title, e.g. "Temperature (°C)".
QString csvHeader(const CsvTitles &t)
{
    return joined({t.time, withUnit(t.temperature, "°C"), withUnit(t.resistance, "Ohm·cm"),
                   withUnit(t.conductivity, "µS/cm"), withUnit(t.conductivityComp, "µS/cm"), t.range,
                   withUnit(t.cellConstant, "1/cm"), t.checksum, t.version});
}

QString csvRow(const QDateTime &time, const wire::LiveSample &sample, quint16 configChecksum,
               const QString &programVersion)
{
    // The raw values have at most ten digits, so the shortest form of 15
    // digits shows them exactly.
    const wire::PhysicalValues v = wire::physicalValues(sample);
    return joined({tools::isoDateTime(time), formatGeneral(v.temperature), formatGeneral(v.resistance),
                   formatGeneral(v.conductivity), formatGeneral(v.conductivityComp), rangeEntryText(sample.rangeIndex),
                   cellConstantText(sample.cellConstant),
                   // "0x" keeps spreadsheets from reading 1E05 as a number.
                   checksumText(configChecksum),
                   programVersion});
}

CsvRecorder::~CsvRecorder()
{
    close();
}

bool CsvRecorder::open(const QString &path, const QString &header)
{
    close();
    // Unbuffered: every line goes to the system as it is written.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = file->errorString();
        return false;
    }
    // m_path is set after the call because the device overload clears it; it is kept even if the
    // header could not be written.
    const bool ok = open(std::unique_ptr<QIODevice>(std::move(file)), header);
    m_path = path;
    return ok;
}

bool CsvRecorder::open(std::unique_ptr<QIODevice> device, const QString &header)
{
    close();
    m_device = std::move(device);
    m_path.clear();
    m_error.clear();
    m_rows = 0;
    m_written = 0;
    // The header line counts toward m_written but not toward m_rows.
    return writeLine(tools::CsvByteOrderMark + header.toUtf8() + tools::CsvLineEnd);
}

bool CsvRecorder::writeRow(const QString &row)
{
    // Without a device, because it was never opened, was closed, or closed itself after a failed
    // write, nothing is written.
    if (!m_device)
        return false;
    if (!writeLine(row.toUtf8() + tools::CsvLineEnd))
        return false;
    ++m_rows;
    return true;
}

bool CsvRecorder::writeLine(const QByteArray &bytes)
{
    // m_written counts only bytes of whole lines, so it is the length to cut back to: with a
    // 50-byte header and one 40-byte row it is 90, and a row failing after 20 bytes leaves a
    // 90-byte file.
    if (m_device->write(bytes) == bytes.size()) {
        m_written += bytes.size();
        return true;
    }
    m_error = m_device->errorString();
    // A line written in part is cut off again: the file ends with the last
    // whole line.
    if (auto *file = qobject_cast<QFileDevice *>(m_device.get()))
        file->resize(m_written);
    close();
    return false;
}

void CsvRecorder::close()
{
    // With no device this does nothing, so calling it again is harmless.
    if (m_device)
        m_device->close();
    m_device.reset();
}

} // namespace tavix::live

#pragma once

// Recording the accepted live samples to a CSV file for spreadsheet programs
// (the program's CSV form, tools/csv.h): one header line, one line per
// sample. Plain module: QtCore only.

#include "device/wireformat.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>

namespace tavix::live {

// Column titles as the user's language has them; the units are added here.
struct CsvTitles
{
    QString time;
    QString temperature;
    QString resistance;
    QString conductivity;
    QString conductivityComp;
    QString range;
    QString cellConstant;
    QString checksum;
    QString version;
};

// The header line, without its line end.
QString csvHeader(const CsvTitles &titles);

// The line of one sample, without its line end: time, temperature (°C),
// uncompensated resistance (Ohm·cm), uncompensated and compensated
// conductivity (µS/cm), measuring range, cell constant (1/cm; empty when the
// device reports an invalid one), the device's configuration checksum and
// the program version. Values are exact (shortest form, decimal comma).
QString csvRow(const QDateTime &time, const wire::LiveSample &sample, quint16 configChecksum,
               const QString &programVersion);

// One recording: the file is written as the samples come, each line at
// once, so what was recorded is in the file even if the program ends
// abruptly. After a failed write the recorder closes the file and refuses
// further lines; the whole lines written so far stay.
class CsvRecorder
{
public:
    CsvRecorder() = default;
    ~CsvRecorder();
    CsvRecorder(const CsvRecorder &) = delete;
    CsvRecorder &operator=(const CsvRecorder &) = delete;

    // Creates the file, or empties an existing one, and writes the byte
    // order mark and the header. False, with errorString(), when it cannot.
    bool open(const QString &path, const QString &header);
    // The same on a device already open for writing (the recorder owns it).
    bool open(std::unique_ptr<QIODevice> device, const QString &header);
    // Appends one line; false (and closed) when it could not be written.
    bool writeRow(const QString &row);
    void close();

    bool isOpen() const { return m_device != nullptr; }
    QString path() const { return m_path; }
    qint64 rows() const { return m_rows; }
    QString errorString() const { return m_error; }

private:
    bool writeLine(const QByteArray &bytes);

    std::unique_ptr<QIODevice> m_device;
    QString m_path;
    QString m_error;
    qint64 m_rows = 0;
    qint64 m_written = 0; // bytes, all in whole lines
};

} // namespace tavix::live

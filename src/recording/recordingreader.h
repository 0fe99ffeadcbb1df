#pragma once

// Reading a recording that "Aufzeichnen" wrote (live/csvrecording.h): UTF-8,
// an optional byte order mark, one header line, one line per accepted
// measurement, fields separated by ";", lines by CR LF (a bare LF is read as
// well). Each row gives back the raw values the device sent, exactly: the
// decimals of a field are those of the raw value divided by its fixed
// factor, so a row written again with csvRow() is the same text.
//
// A file is taken for a recording by its header: nine columns whose titles
// end in the units csvHeader() adds, " (°C)", " (Ohm·cm)", " (µS/cm)" twice
// and " (1/cm)". The titles themselves follow the language the recording was
// made in, and any language is read. Every row must then read completely;
// the first one that does not is named by its line.
//
// The reader holds one piece of the file at a time, never the whole file.
// Plain module: QtCore only.

#include "device/wireformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavix::recording {

inline constexpr int FieldCount = 9;
// The range of a row whose range field is empty: the device reported one
// outside the table, whose number the recording does not keep.
inline constexpr quint8 UnknownRange = 0xFF;
// Rows are below 200 bytes; a longer line is no row of a recording.
inline constexpr qsizetype MaxLineBytes = 4096;
// Two years at one row a second; a larger file is not read at all.
inline constexpr qint64 MaxFileBytes = qint64(1) << 30;

enum class Column { Time, Temperature, Resistance, Conductivity, ConductivityComp, Range, CellConstant, Checksum, Version };

// One row, as the device reported it.
struct RecordedRow
{
    qint64 time = 0;             // ms since 1970-01-01 UTC
    int utcOffset = 0;           // seconds east of UTC, as the row writes its time
    wire::LiveSample sample;     // the shunt is not recorded and stays 0
    quint16 configChecksum = 0;  // of the configuration the device held

    friend bool operator==(const RecordedRow &, const RecordedRow &) = default;
};

// What is wrong with a line that should be a row.
struct RowFault
{
    enum class Kind { None, Empty, FieldCount, Field, TooLong };
    Kind kind = Kind::None;
    int fields = 0;  // FieldCount: how many the line has
    int column = -1; // Field: which one (Column)

    bool ok() const { return kind == Kind::None; }
};

// The titles of the nine columns, units included, when `line` (without its
// line end and byte order mark) is the header of a recording.
std::optional<QStringList> recordingTitles(QByteArrayView line);

// One row (without its line end). `version`, when given, receives the
// program version field.
RowFault parseRow(QByteArrayView line, RecordedRow *row, QByteArray *version = nullptr);

// "2024-05-01T14:03:27+02:00": exactly this form, a real date and time and
// an offset of at most 14 hours.
bool parseIsoTime(QByteArrayView text, qint64 *msSinceEpoch, int *offsetSeconds);

// Why a file was not read, or where its reading stopped.
struct Refusal
{
    enum class Kind { None, CannotRead, NotRecording, TooLarge, DamagedRow };
    Kind kind = Kind::None;
    QString reason; // CannotRead: the system's text
    qint64 line = 0; // DamagedRow: the line in the file, the header being line 1
    RowFault fault;  // DamagedRow
    QString title;   // DamagedRow of a field: its column's title as the file has it
    QString field;   // DamagedRow of a field: what it holds (shortened)

    bool ok() const { return kind == Kind::None; }
    static Refusal because(Kind kind, QString reason = QString())
    {
        Refusal refusal;
        refusal.kind = kind;
        refusal.reason = std::move(reason);
        return refusal;
    }
};

// The message in the user's language: the headline, the path and why.
QString refusalText(const Refusal &refusal, const QString &path);

// Reads a recording row by row.
class RecordingReader
{
public:
    RecordingReader();
    ~RecordingReader();
    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    // Opens the file and reads its header; false, with refusal(), when it
    // cannot be read, is no regular file, is too large or is no recording.
    bool open(const QString &path);
    // The same on a device already open for reading (the reader owns it).
    bool open(std::unique_ptr<QIODevice> device);

    // The next row. False at the end of the file (refusal().ok()) and at a
    // damaged row (refusal() names it); the reader stops there.
    bool next(RecordedRow *row, QByteArray *version = nullptr);

    const Refusal &refusal() const { return m_refusal; }
    const QStringList &titles() const { return m_titles; }
    // The line of the row last read (the header is line 1).
    qint64 line() const { return m_rowLine; }

private:
    enum class LineRead { Line, End, TooLong };
    LineRead readLine(QByteArrayView *line);
    bool refuse(Refusal refusal);

    std::unique_ptr<QIODevice> m_device;
    QByteArray m_buffer;
    qsizetype m_begin = 0; // unread bytes: m_begin .. m_end - 1
    qsizetype m_end = 0;
    bool m_atEnd = false;
    bool m_stopped = false;
    qint64 m_line = 0;    // lines read
    qint64 m_rowLine = 0; // the line of the last row
    qint64 m_emptyLine = 0; // an empty line, harmless only at the end of the file
    QStringList m_titles;
    Refusal m_refusal;
};

} // namespace tavix::recording

/*
 * Turns a recording's bytes into rows. open() resets the reader, refuses a file or device larger
 * than MaxFileBytes, reads the header through readLine(), strips a byte order mark and accepts the
 * header only when recordingTitles() does. next() then takes one line at a time and converts it
 * with parseRow(), which splits fields with splitFields() and turns each decimal text into the
 * device's whole raw number through parseDecimal() and scaledWhole(). The first failure stores a
 * Refusal through refuse(), which also sets m_stopped and drops the device, so every later next()
 * returns false. refusalText() builds the user's message from that Refusal.
 */
#include "recording/recordingreader.h"

#include "app/rangetable.h"
#include "i18n/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <limits>

namespace tavix::recording {

namespace {

using i18n::rs;

// The buffer must hold a whole line of MaxLineBytes plus CR LF, and is far larger, so readLine()
// never has to grow it.
constexpr qsizetype BufferBytes = 256 * 1024;
// The UTF-8 byte order mark; it is only stripped from the header line.
constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");
// What csvHeader() adds to the titles, by column.
constexpr std::array<const char *, FieldCount> Units{
    nullptr, " (°C)", " (Ohm·cm)", " (µS/cm)", " (µS/cm)", nullptr, " (1/cm)", nullptr, nullptr};

// A field between separators; `quoted` fields hold doubled quotes still.
struct Field
{
    // Offsets into the line; for a quoted field they lie inside the quotes.
    qsizetype begin = 0;
    qsizetype end = 0;
    bool quoted = false;
    // Set for a quote left open or text after the closing quote.
    bool malformed = false; // a stray quote, or text after a closing quote
};

// Only the first FieldCount + 1 fields are stored, but count goes on counting, so a line with too
// many fields is reported with its real number.
struct Fields
{
    std::array<Field, FieldCount + 1> at{};
    int count = 0; // all fields of the line, also those not kept
};

// Example: a;"b""c"; gives the field 0..1, the quoted field 3..7 (b""c) and an empty field 9..9,
// so count is 3. An empty line gives one empty field.
Fields splitFields(QByteArrayView line)
{
    Fields fields;
    const char *data = line.data();
    const qsizetype size = line.size();
    qsizetype pos = 0;
    for (;;) {
        Field field;
        if (pos < size && data[pos] == '"') {
            field.quoted = true;
            field.begin = pos + 1;
            qsizetype i = pos + 1;
            for (;;) {
                if (i >= size) {
                    // An unclosed quote runs to the end of the line, so end and pos both become
                    // size.
                    field.malformed = true; // never closed
                    break;
                }
                if (data[i] == '"') {
                    if (i + 1 < size && data[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            field.end = std::min(i, size);
            pos = std::min(i + 1, size);
            // For "a"b;c the field is marked malformed, and the skip to the next ";" still keeps c
            // as the following field.
            if (pos < size && data[pos] != ';')
                field.malformed = true;
            const void *semicolon = pos < size ? std::memchr(data + pos, ';', std::size_t(size - pos)) : nullptr;
            pos = semicolon ? static_cast<const char *>(semicolon) - data : size;
        } else {
            field.begin = pos;
            const void *semicolon = pos < size ? std::memchr(data + pos, ';', std::size_t(size - pos)) : nullptr;
            field.end = semicolon ? static_cast<const char *>(semicolon) - data : size;
            // A quote anywhere inside an unquoted field makes it malformed.
            field.malformed = field.end > field.begin
                && std::memchr(data + field.begin, '"', std::size_t(field.end - field.begin)) != nullptr;
            pos = field.end;
        }
        if (fields.count < int(fields.at.size()))
            fields.at[std::size_t(fields.count)] = field;
        ++fields.count;
        if (pos >= size)
            break;
        ++pos; // past the separator; a separator at the end leaves an empty field
        // A trailing ";" counts one more, empty field, so a row with an extra separator fails the
        // field count.
        if (pos == size) {
            if (fields.count < int(fields.at.size()))
                fields.at[std::size_t(fields.count)] = Field{size, size, false, false};
            ++fields.count;
            break;
        }
    }
    return fields;
}

// Copies a field's bytes and turns doubled quotes back into one.
QByteArray fieldBytes(QByteArrayView line, const Field &field)
{
    QByteArray bytes = line.sliced(field.begin, field.end - field.begin).toByteArray();
    if (field.quoted)
        bytes.replace("\"\"", "\"");
    return bytes;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with an optional decimal comma between digits: the mantissa and
// the number of decimals. More than 19 significant digits are refused.
bool parseDecimal(QByteArrayView text, quint64 *mantissa, int *decimals)
{
    // Leading zeros are skipped before any digit is counted. Example: "0,05" gives m = 5 and d = 2
    // with one significant digit. "12,50" gives m = 1250 and d = 2.
    quint64 m = 0;
    int digits = 0;
    int d = 0;
    bool comma = false;
    bool digitBefore = false;
    bool digitAfter = false;
    for (const char c : text) {
        if (c == ',') {
            // Rejects a second comma and a comma with no digit before it, such as ",5".
            if (comma || !digitBefore)
                return false;
            comma = true;
            continue;
        }
        if (!isDigit(c))
            return false;
        (comma ? digitAfter : digitBefore) = true;
        if (comma)
            ++d;
        if (m == 0 && c == '0')
            continue; // leading zeros count for nothing
        // Nineteen decimal digits stay below 2^64, so m cannot overflow.
        if (++digits > 19)
            return false;
        m = m * 10 + quint64(c - '0');
    }
    // Empty text and a comma with nothing after it, such as "5,", are refused.
    if (!digitBefore || (comma && !digitAfter))
        return false;
    *mantissa = m;
    *decimals = d;
    return true;
}

// mantissa × 10^(exponent - decimals) as a whole number up to `maximum`.
bool scaledWhole(quint64 mantissa, int decimals, int exponent, quint64 maximum, quint64 *raw)
{
    // Worked example with exponent 1. "12,5" gives shift 0, so raw is 125. "12,50" gives shift -1
    // and 1250 / 10 = 125. "12,55" is refused because 1255 is not divisible by 10.
    int shift = exponent - decimals;
    quint64 value = mantissa;
    for (; shift > 0; --shift) {
        // Checks before multiplying, so value × 10 never passes maximum or wraps.
        if (value > maximum / 10)
            return false;
        value *= 10;
    }
    // Zero stops the loop, so "0,000" is accepted with any number of decimals.
    for (; shift < 0 && value != 0; ++shift) {
        if (value % 10 != 0)
            return false; // finer than the device's unit
        value /= 10;
    }
    if (value > maximum)
        return false;
    *raw = value;
    return true;
}

// Decimal text to a raw value: both steps must succeed.
bool rawValue(QByteArrayView text, int exponent, quint64 maximum, quint64 *raw)
{
    quint64 mantissa = 0;
    int decimals = 0;
    return parseDecimal(text, &mantissa, &decimals) && scaledWhole(mantissa, decimals, exponent, maximum, raw);
}

const std::array<QByteArray, RangeCount> &rangeTexts()
{
    // Built once, on first use, from rangeTable(); a text's position in the array is the range
    // index it stands for.
    static const std::array<QByteArray, RangeCount> texts = [] {
        std::array<QByteArray, RangeCount> t;
        for (int i = 0; i < RangeCount; ++i)
            t[std::size_t(i)] = QByteArray(rangeTable()[std::size_t(i)].entry);
        return t;
    }();
    return texts;
}

// Only an exact match with a table entry is accepted; an empty field stands for UnknownRange.
bool parseRange(QByteArrayView text, quint8 *range)
{
    if (text.isEmpty()) {
        *range = UnknownRange;
        return true;
    }
    const auto &texts = rangeTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (text == texts[i]) {
            *range = quint8(i);
            return true;
        }
    }
    return false;
}

// The cell constant and the power of ten of its divisor.
bool parseCellConstant(QByteArrayView text, wire::LiveCellConstant *cell, int *divisorPower)
{
    // The divisor power moves the exponent of the resistance and of both conductivities in
    // parseRow(); an empty field reads as Invalid with power 0.
    if (text == "1") {
        *cell = wire::LiveCellConstant::ZK1;
        *divisorPower = 0;
    } else if (text == "0,1") {
        *cell = wire::LiveCellConstant::ZK01;
        *divisorPower = 1;
    } else if (text == "0,01") {
        *cell = wire::LiveCellConstant::ZK001;
        *divisorPower = 2;
    } else if (text.isEmpty()) {
        *cell = wire::LiveCellConstant::Invalid; // divisor 1
        *divisorPower = 0;
    } else {
        return false;
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Exactly "0x" followed by four hex digits in either case, such as "0x1A2f" giving 0x1A2F. Four
// digits always fit into quint16.
bool parseChecksum(QByteArrayView text, quint16 *checksum)
{
    if (text.size() != 6 || text[0] != '0' || text[1] != 'x')
        return false;
    int value = 0;
    for (qsizetype i = 2; i < 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    *checksum = quint16(value);
    return true;
}

// A fixed-width field of digits. -1 for any other character, which the callers' range checks
// refuse.
int number(QByteArrayView text, qsizetype at, qsizetype length)
{
    int value = 0;
    for (qsizetype i = at; i < at + length; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day)
{
    // The year is counted from March, so a leap day falls at its end. Example: 1970-01-01 gives
    // year 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080. Then 4 × 146097 + 135080
    // − 719468 = 0.
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = int(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Gregorian leap years. month must be 1..12, or Days is read out of bounds.
int daysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

QString shortened(const QByteArray &bytes)
{
    // Long text is cut at 40 characters and given an ellipsis.
    constexpr qsizetype Shown = 40;
    QString text = QString::fromUtf8(bytes);
    if (text.size() > Shown)
        text = text.left(Shown) + QChar(0x2026);
    // Control characters would break the message's lines.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    }
    return text;
}

} // namespace

// Only the four-digit years 0..9999 can be written in this form.
bool parseIsoTime(QByteArrayView t, qint64 *msSinceEpoch, int *offsetSeconds)
{
    // 2024-05-01T14:03:27+02:00
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':'
        || (t[19] != '+' && t[19] != '-') || t[22] != ':')
        return false;
    const int year = number(t, 0, 4), month = number(t, 5, 2), day = number(t, 8, 2);
    const int hour = number(t, 11, 2), minute = number(t, 14, 2), second = number(t, 17, 2);
    const int offsetHours = number(t, 20, 2), offsetMinutes = number(t, 23, 2);
    // The month checks come before daysInMonth() in this ||, so it only ever sees months 1..12.
    // "+14:00" is accepted and "+14:01" is refused.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59 || offsetHours < 0 || offsetMinutes < 0
        || offsetMinutes > 59 || offsetHours * 60 + offsetMinutes > 14 * 60)
        return false;
    const int offset = (t[19] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    // Local seconds as if the time were UTC; subtracting the offset gives UTC. "14:03:27+02:00"
    // becomes 12:03:27 UTC, and the offset is 7200.
    const qint64 local = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    *msSinceEpoch = (local - offset) * 1000;
    *offsetSeconds = offset;
    return true;
}

// Needs exactly nine unbroken fields; titles may be quoted. A unit column needs its unit as the
// suffix and more text before it; any other column only needs to be non-empty.
std::optional<QStringList> recordingTitles(QByteArrayView line)
{
    const Fields fields = splitFields(line);
    if (fields.count != FieldCount)
        return std::nullopt;
    QStringList titles;
    for (int i = 0; i < FieldCount; ++i) {
        const Field &field = fields.at[std::size_t(i)];
        if (field.malformed)
            return std::nullopt;
        const QString title = QString::fromUtf8(fieldBytes(line, field));
        const char *unit = Units[std::size_t(i)];
        if (unit) {
            const QString suffix = QString::fromUtf8(unit);
            if (!title.endsWith(suffix) || title.size() == suffix.size())
                return std::nullopt;
        } else if (title.isEmpty()) {
            return std::nullopt;
        }
        titles.append(title);
    }
    return titles;
}

RowFault parseRow(QByteArrayView line, RecordedRow *row, QByteArray *version)
{
    RowFault fault;
    // An empty line is reported as Empty, not as a wrong field count (it would split into one
    // field).
    if (line.isEmpty()) {
        fault.kind = RowFault::Kind::Empty;
        return fault;
    }
    const Fields fields = splitFields(line);
    if (fields.count != FieldCount) {
        fault.kind = RowFault::Kind::FieldCount;
        fault.fields = fields.count;
        return fault;
    }
    // Gives the field's text only when it is well formed and unquoted; the version is the one
    // field that may be quoted.
    const auto text = [&](Column column) -> std::optional<QByteArrayView> {
        // Only the version may be quoted: csvRow() writes no other field so.
        const Field &field = fields.at[std::size_t(column)];
        if (field.malformed || (field.quoted && column != Column::Version))
            return std::nullopt;
        return line.sliced(field.begin, field.end - field.begin);
    };
    // Records the failing column and returns the fault, so each check can end parseRow() at once.
    const auto bad = [&fault](Column column) {
        fault.kind = RowFault::Kind::Field;
        fault.column = int(column);
        return fault;
    };

    RecordedRow r;
    const auto time = text(Column::Time);
    if (!time || !parseIsoTime(*time, &r.time, &r.utcOffset))
        return bad(Column::Time);
    quint64 raw = 0;
    const auto temperature = text(Column::Temperature);
    if (!temperature || !rawValue(*temperature, 1, std::numeric_limits<quint16>::max(), &raw))
        return bad(Column::Temperature);
    r.sample.temperatureRaw = quint16(raw);
    // The conductivities and the resistance depend on the cell constant.
    int divisorPower = 0;
    const auto cell = text(Column::CellConstant);
    // The cell constant is read before the resistance and the conductivities because their
    // exponents depend on it. With "0,1", conductivity "12,3456" becomes raw 123456.
    if (!cell || !parseCellConstant(*cell, &r.sample.cellConstant, &divisorPower))
        return bad(Column::CellConstant);
    constexpr quint64 Max32 = std::numeric_limits<quint32>::max();
    const auto resistance = text(Column::Resistance);
    if (!resistance || !rawValue(*resistance, 1 - divisorPower, Max32, &raw))
        return bad(Column::Resistance);
    r.sample.resistanceRaw = quint32(raw);
    const auto conductivity = text(Column::Conductivity);
    if (!conductivity || !rawValue(*conductivity, 3 + divisorPower, Max32, &raw))
        return bad(Column::Conductivity);
    r.sample.conductivityRaw = quint32(raw);
    const auto compensated = text(Column::ConductivityComp);
    if (!compensated || !rawValue(*compensated, 3 + divisorPower, Max32, &raw))
        return bad(Column::ConductivityComp);
    r.sample.conductivityCompRaw = quint32(raw);
    const auto range = text(Column::Range);
    if (!range || !parseRange(*range, &r.sample.rangeIndex))
        return bad(Column::Range);
    const auto checksum = text(Column::Checksum);
    if (!checksum || !parseChecksum(*checksum, &r.configChecksum))
        return bad(Column::Checksum);
    // The version's content is not checked, only that the field is well formed.
    if (!text(Column::Version))
        return bad(Column::Version);
    // Both outputs are written only after every field has passed, so a failed row leaves them
    // unchanged.
    if (version)
        *version = fieldBytes(line, fields.at[std::size_t(Column::Version)]);
    *row = r;
    return fault;
}

QString refusalText(const Refusal &refusal, const QString &path)
{
    QString reason;
    switch (refusal.kind) {
    case Refusal::Kind::None:
        return QString();
    case Refusal::Kind::CannotRead:
        reason = refusal.reason;
        break;
    case Refusal::Kind::NotRecording:
        reason = rs("recording.rskeineaufzeichnung");
        break;
    case Refusal::Kind::TooLarge:
        reason = rs("recording.rszugross");
        break;
    case Refusal::Kind::DamagedRow: {
        QString what;
        switch (refusal.fault.kind) {
        case RowFault::Kind::Empty:
            what = rs("recording.rsleer");
            break;
        case RowFault::Kind::FieldCount:
            what = rs("recording.rsfelderzahl").arg(refusal.fault.fields).arg(FieldCount);
            break;
        case RowFault::Kind::TooLong:
            what = rs("recording.rszulang").arg(MaxLineBytes);
            break;
        case RowFault::Kind::Field:
        case RowFault::Kind::None:
            what = rs("recording.rsfeld").arg(refusal.title, refusal.field);
            break;
        }
        reason = rs("recording.rszeile").arg(refusal.line).arg(what);
        break;
    }
    }
    // Three lines: the headline, the path with the platform's separators, and the reason.
    return rs("recording.rsnichtgeoeffnet") + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n')
        + reason;
}

RecordingReader::RecordingReader() = default;
RecordingReader::~RecordingReader() = default;

// Returns false so callers can write return refuse(...). Dropping the device closes it.
bool RecordingReader::refuse(Refusal refusal)
{
    m_refusal = std::move(refusal);
    m_stopped = true;
    m_device.reset();
    return false;
}

bool RecordingReader::open(const QString &path)
{
    const QFileInfo info(path);
    // A folder or a device is no recording, and a pipe could keep the reader
    // waiting for ever.
    if (info.exists() && !info.isFile())
        return refuse(Refusal::because(Refusal::Kind::NotRecording));
    if (info.exists() && info.size() > MaxFileBytes)
        return refuse(Refusal::because(Refusal::Kind::TooLarge));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return refuse(Refusal::because(Refusal::Kind::CannotRead, file->errorString()));
    return open(std::unique_ptr<QIODevice>(std::move(file)));
}

// Resets every piece of reading state, so an open reader can be opened again on another device.
bool RecordingReader::open(std::unique_ptr<QIODevice> device)
{
    m_device = std::move(device);
    m_buffer = QByteArray(BufferBytes, Qt::Uninitialized);
    m_begin = m_end = 0;
    m_atEnd = m_stopped = false;
    m_line = m_rowLine = m_emptyLine = 0;
    m_titles.clear();
    m_refusal = {};
    // Only non-sequential devices report a usable size; a sequential device is read without this
    // limit.
    if (!m_device->isSequential() && m_device->size() > MaxFileBytes)
        return refuse(Refusal::because(Refusal::Kind::TooLarge));

    QByteArrayView header;
    const LineRead read = readLine(&header);
    // readLine() refuses by itself on a read error. That refusal has to win over the NotRecording
    // below.
    if (!m_refusal.ok())
        return false;
    if (read != LineRead::Line)
        return refuse(Refusal::because(Refusal::Kind::NotRecording));
    m_line = m_rowLine = 1;
    if (header.startsWith(ByteOrderMark))
        header = header.sliced(ByteOrderMark.size());
    std::optional<QStringList> titles = recordingTitles(header);
    if (!titles)
        return refuse(Refusal::because(Refusal::Kind::NotRecording));
    m_titles = std::move(*titles);
    return true;
}

// The returned view points into m_buffer. It stays valid only until the next call, which may move
// or overwrite those bytes.
RecordingReader::LineRead RecordingReader::readLine(QByteArrayView *line)
{
    for (;;) {
        const char *start = m_buffer.constData() + m_begin;
        const qsizetype available = m_end - m_begin;
        const void *newline = available > 0 ? std::memchr(start, '\n', std::size_t(available)) : nullptr;
        // A last line without a newline is handed out only once the device has no more data.
        if (newline || (m_atEnd && available > 0)) {
            qsizetype length = newline ? static_cast<const char *>(newline) - start : available;
            m_begin += newline ? length + 1 : length;
            if (length > 0 && start[length - 1] == '\r')
                --length;
            // The line has already been consumed here; next() stops on TooLong anyway.
            if (length > MaxLineBytes)
                return LineRead::TooLong;
            *line = QByteArrayView(start, length);
            return LineRead::Line;
        }
        if (m_atEnd)
            return LineRead::End;
        // Without a newline, more than MaxLineBytes + 1 bytes cannot be a permitted line even
        // counting its CR.
        if (available > MaxLineBytes + 1)
            return LineRead::TooLong;
        // Moves the unread bytes to the front. Since they are at most MaxLineBytes + 1, the read
        // below always has room.
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), start, std::size_t(available));
            m_begin = 0;
            m_end = available;
        }
        const qint64 n = m_device->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n < 0) {
            refuse(Refusal::because(Refusal::Kind::CannotRead, m_device->errorString()));
            return LineRead::End;
        }
        // A read of zero bytes is taken as the end of the data.
        if (n == 0)
            m_atEnd = true;
        m_end += n;
    }
}

bool RecordingReader::next(RecordedRow *row, QByteArray *version)
{
    while (!m_stopped) {
        QByteArrayView line;
        const LineRead read = readLine(&line);
        // readLine() has refused on a read error, and m_refusal names it.
        if (m_stopped)
            return false; // the device failed
        if (read == LineRead::End) {
            m_stopped = true; // empty lines at the very end are harmless
            m_device.reset();
            return false;
        }
        // Every line is counted, empty ones too, so the lines named in a refusal match the file.
        ++m_line;
        Refusal damaged = Refusal::because(Refusal::Kind::DamagedRow);
        damaged.line = m_line;
        if (read == LineRead::TooLong) {
            damaged.fault.kind = RowFault::Kind::TooLong;
            return refuse(damaged);
        }
        if (line.isEmpty()) {
            if (m_emptyLine == 0)
                m_emptyLine = m_line;
            continue;
        }
        if (m_emptyLine != 0) {
            damaged.line = m_emptyLine;
            damaged.fault.kind = RowFault::Kind::Empty;
            return refuse(damaged);
        }
        damaged.fault = parseRow(line, row, version);
        if (damaged.fault.ok()) {
            m_rowLine = m_line;
            return true;
        }
        // For a bad field, the line is split again to show its raw text, shortened, under the
        // column's title from the header. The column is valid because the field count already
        // matched.
        if (damaged.fault.kind == RowFault::Kind::Field) {
            damaged.title = m_titles.value(damaged.fault.column);
            const Fields fields = splitFields(line);
            const Field &field = fields.at[std::size_t(damaged.fault.column)];
            damaged.field = shortened(line.sliced(field.begin, field.end - field.begin).toByteArray());
        }
        return refuse(damaged);
    }
    return false;
}

} // namespace tavix::recording

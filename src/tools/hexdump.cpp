#include "tools/hexdump.h"

namespace tavix::tools {

namespace {

constexpr int BytesPerLine = 8;

QChar hexDigit(unsigned value)
{
    return QLatin1Char("0123456789ABCDEF"[value & 0xF]);
}

QChar shownCharacter(unsigned char byte)
{
    if (byte == 0x80)
        return QChar(0x20AC); // Windows-1252 maps 0x80 to the euro sign
    if (byte < 0x20 || byte >= 0x7F)
        return QLatin1Char('.');
    return QLatin1Char(static_cast<char>(byte));
}

} // namespace

void HexDumpLines(QByteArrayView bytes, QStringList &lines)
{
    // Each line is written in place into one string of its final length: the
    // protocol log gets sixteen of these lines with every measurement.
    constexpr qsizetype CharPart = 3 * BytesPerLine + 3;
    for (qsizetype start = 0; start < bytes.size(); start += BytesPerLine) {
        const qsizetype count = qMin<qsizetype>(BytesPerLine, bytes.size() - start);
        QString line(CharPart + BytesPerLine, QLatin1Char(' '));
        QChar *out = line.data();
        out[3 * BytesPerLine + 1] = QLatin1Char(':');
        for (qsizetype i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[start + i]);
            out[3 * i + 1] = hexDigit(byte >> 4);
            out[3 * i + 2] = hexDigit(byte);
            out[CharPart + i] = shownCharacter(byte);
        }
        lines.append(line);
    }
}

QString HexString(QByteArrayView bytes)
{
    QString text;
    text.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += hexDigit(byte >> 4);
        text += hexDigit(byte);
    }
    return text;
}

} // namespace tavix::tools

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
    for (qsizetype start = 0; start < bytes.size(); start += BytesPerLine) {
        const qsizetype count = qMin<qsizetype>(BytesPerLine, bytes.size() - start);
        QString hexPart;
        QString charPart;
        hexPart.reserve(3 * BytesPerLine);
        charPart.reserve(BytesPerLine);
        for (qsizetype i = 0; i < BytesPerLine; ++i) {
            if (i < count) {
                const auto byte = static_cast<unsigned char>(bytes[start + i]);
                hexPart += QLatin1Char(' ');
                hexPart += hexDigit(byte >> 4);
                hexPart += hexDigit(byte);
                charPart += shownCharacter(byte);
            } else {
                hexPart += QLatin1String("   ");
                charPart += QLatin1Char(' ');
            }
        }
        lines.append(hexPart + QLatin1String(" : ") + charPart);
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

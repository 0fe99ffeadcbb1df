#pragma once

// Hex-dump texts for the protocol log. Plain module: QtCore only.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tavix::tools {

// Appends the bytes to lines as hex-dump lines of (up to) eight bytes each.
// Every line is 35 characters: for each of the 8 positions a blank and two
// upper-case hex digits (three blanks past the end), then " : ", then the 8
// bytes as characters padded with blanks. Bytes below 0x20, 0x7F and 0x81 to
// 0xFF show as "."; 0x20 to 0x7E stand as themselves, and 0x80 shows as the
// character the Windows-1252 code page gives it, U+20AC "€", so the character
// column reads as it always has on the service PCs.
// An empty byte string appends nothing; 64 bytes append exactly eight lines.
void HexDumpLines(QByteArrayView bytes, QStringList &lines);

// The bytes as one run of two upper-case hex digits per byte, no separators
// ("HEXS:" line of the protocol log). Empty input gives an empty text.
QString HexString(QByteArrayView bytes);

} // namespace tavix::tools

/*
 * Checks the two hex formatters without a QApplication. HexDumpLines appends one 35-character line
 * per 8 bytes to a list the caller owns. Each byte appears as a space and two upper-case digits,
 * with three spaces for each missing byte. After " : " comes an 8-column character view padded
 * with spaces, where bytes 0x20 to 0x7E show as themselves, 0x80 as the euro sign and the other
 * tested bytes as dots. HexString joins two upper-case digits per byte with no separator.
 */
#include "tools/hexdump.h"

#include <QTest>

using tavix::tools::HexDumpLines;
using tavix::tools::HexString;

class TstHexDump : public QObject
{
    Q_OBJECT

private slots:
    void dumpLines_data();
    void dumpLines();
    void appendsToExistingLines();
    void hexString_data();
    void hexString();
};

// Builds a byte array from literal values; the cast lets values above 0x7F fit in char.
static QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (const unsigned char v : values)
        result.append(static_cast<char>(v));
    return result;
}

// Bytes 0, 1, ... up to count - 1; count stays below 256 in every row here.
static QByteArray ascending(int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result.append(static_cast<char>(i));
    return result;
}

void TstHexDump::dumpLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");

    // Empty input adds no line at all.
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("42 31 57")
        << bytes({0x42, 0x31, 0x57})
        << QStringList{QStringLiteral(" 42 31 57") + QString(15, QLatin1Char(' ')) + QStringLiteral(" : B1W     ")};
    // 64 zero bytes give exactly eight identical lines, one per 8 bytes.
    QTest::newRow("all zero report")
        << QByteArray(64, '\0')
        << QStringList(8, QStringLiteral(" 00 00 00 00 00 00 00 00 : ........"));
    QTest::newRow("7F FF 41")
        << bytes({0x7F, 0xFF, 0x41})
        << QStringList{QStringLiteral(" 7F FF 41") + QString(15, QLatin1Char(' ')) + QStringLiteral(" : ..A     ")};
    QTest::newRow("80 is the euro sign of Windows-1252")
        << bytes({0x80})
        << QStringList{QStringLiteral(" 80") + QString(21, QLatin1Char(' ')) + QStringLiteral(" : \u20AC       ")};
    // 0x20 and 0x7E are the outermost bytes shown as themselves; 0x1F, 0x81, newline, tab and NUL
    // become dots.
    QTest::newRow("limits of the printable range")
        << bytes({0x1F, 0x20, 0x7E, 0x81, 0x5C, 0x0A, 0x09, 0x00})
        << QStringList{QStringLiteral(" 1F 20 7E 81 5C 0A 09 00 : . ~.\\...")};
    // The ninth byte starts a second line, padded with 21 spaces for the seven missing bytes at
    // three characters each.
    QTest::newRow("9 bytes give two lines")
        << ascending(9)
        << QStringList{QStringLiteral(" 00 01 02 03 04 05 06 07 : ........"),
                       QStringLiteral(" 08") + QString(21, QLatin1Char(' ')) + QStringLiteral(" : .       ")};

    // Bytes 40 to 42 become letters and byte 47 becomes 0xAB, so the sixth line mixes letters, the
    // untouched 0x2B to 0x2E punctuation and a high byte shown as a dot.
    QByteArray report = ascending(64);
    report[40] = 'T';
    report[41] = 'a';
    report[42] = 'v';
    report[47] = char(0xAB);
    QTest::newRow("64-byte report")
        << report
        << QStringList{QStringLiteral(" 00 01 02 03 04 05 06 07 : ........"),
                       QStringLiteral(" 08 09 0A 0B 0C 0D 0E 0F : ........"),
                       QStringLiteral(" 10 11 12 13 14 15 16 17 : ........"),
                       QStringLiteral(" 18 19 1A 1B 1C 1D 1E 1F : ........"),
                       QStringLiteral(" 20 21 22 23 24 25 26 27 :  !\"#$%&'"),
                       QStringLiteral(" 54 61 76 2B 2C 2D 2E AB : Tav+,-.."),
                       QStringLiteral(" 30 31 32 33 34 35 36 37 : 01234567"),
                       QStringLiteral(" 38 39 3A 3B 3C 3D 3E 3F : 89:;<=>?")};
}

void TstHexDump::dumpLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);

    QStringList lines;
    HexDumpLines(input, lines);
    QCOMPARE(lines, expected);
    // Every line, padded or not, is 35 characters: 8 × 3 for the hex columns, 3 for the separator
    // and 8 character cells.
    for (const QString &line : lines)
        QCOMPARE(line.size(), 35);
}

void TstHexDump::appendsToExistingLines()
{
    // The protocol log already holds lines; a dump must add, never replace.
    QStringList lines{QStringLiteral("Config:")};
    // Two separate calls each add one line after the existing one, so the list grows to three.
    HexDumpLines(bytes({0x41}), lines);
    HexDumpLines(bytes({0x42}), lines);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("Config:"));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" : A       ")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(" : B       ")));
}

void TstHexDump::hexString_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    // Upper-case, zero-padded to two digits, with no spaces between bytes.
    QTest::newRow("upper case, two digits each")
        << bytes({0x00, 0x0A, 0xFF, 0xAB, 0x5C}) << QStringLiteral("000AFFAB5C");
    QTest::newRow("64-byte report") << ascending(64)
        << QStringLiteral("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
                          "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F");
}

void TstHexDump::hexString()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(HexString(input), expected);
}

QTEST_APPLESS_MAIN(TstHexDump)
#include "tst_hexdump.moc"

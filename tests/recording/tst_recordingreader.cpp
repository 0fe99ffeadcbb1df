// Reading the rows of a recording back: the raw values exactly as the device
// sent them (a row written again is the same text), the header in every
// shipped language, and the refusals of files that are no recording or hold
// a damaged row, each with its message.

#include "recording/recordingreader.h"
#include "recording/recordingtesting.h"

#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "i18n/translationtables.h"
#include "testing/files.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

// Checks the recording reader from one row up to whole files. Single rows written by csvRow go
// through parseRow and must give back the raw sample, time, UTC offset, checksum and version, and
// written again they must give the same text; damaged copies of one good row must name the field
// or the field count at fault. Header tests switch the shared message catalogue with useCatalogue
// and read csvHeader back through recordingTitles, and cleanup puts German back after each test.
// Whole files go through RecordingReader::open, then next until it stops, and the refusal, with
// its text from refusalText, is read afterwards.
Q_DECLARE_METATYPE(tavix::wire::LiveSample)

using namespace Qt::StringLiterals;
using namespace recordingtesting;
namespace wire = tavix::wire;
using tavix::recording::Refusal;
using tavix::recording::RecordedRow;
using tavix::recording::RecordingReader;
using tavix::recording::RowFault;
using Cell = wire::LiveCellConstant;

namespace {

// A good row of range 5 at ZK 1, for the faults to spoil one field of.
const QString GoodRow = u"2024-05-01T14:03:27+02:00;23,5;3809,5;2625;2500;5.000µS;1;0x1E05;1.0.0.8"_s;

// Splits GoodRow at its semicolons and replaces one field, so each damaged row differs from a
// readable one in that field alone. GoodRow has nine fields, so `column` runs from 0, the time, to
// 8, the version.
QString withField(int column, const QString &text)
{
    QStringList fields = GoodRow.split(u';');
    fields[column] = text;
    return fields.join(u';');
}

// German is the catalogue with no translations, so "de" only clears it. Any other language loads
// its shipped .po file, which must be complete, and installs its message table for every later
// rs() call.
void useCatalogue(const QString &language)
{
    auto &catalogue = tavix::i18n::MessageCatalogue::instance();
    if (language == u"de"_s) {
        catalogue.clearTranslations();
        return;
    }
    const tavix::i18n::PoCatalogue po =
        tavix::i18n::readPoFile(QStringLiteral(TAVIX_SHIPPED_LANGUAGES "/Tavix-2xAnalog.") + language + u".po"_s);
    QVERIFY(po.isComplete());
    catalogue.setTranslations(tavix::i18n::translationTables(po.entries).messages);
}

// Each title is looked up in the catalogue as it stands now, so the result follows the last
// useCatalogue call. The nine titles are given in the order of CsvTitles' members.
tavix::live::CsvTitles titlesOfTheCatalogue()
{
    using tavix::i18n::rs;
    return {rs("unit1.rscsvzeit"),        rs("unit1.rscsvtemperatur"), rs("unit1.rscsvwiderstand"),
            rs("unit1.rscsvlfunkomp"),    rs("unit1.rscsvlfkomp"),     rs("unit1.rscsvmessbereich"),
            rs("unit1.rscsvzellkonstante"), rs("unit1.rscsvkonfigcrc"), rs("unit1.rscsvversion")};
}

// Reads every row of `bytes`; the refusal, if any, is in `reader`.
QList<RecordedRow> readAll(RecordingReader &reader, const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    QList<RecordedRow> rows;
    // A refused open leaves the list empty; the reason stays in `reader`.
    if (!reader.open(std::move(buffer)))
        return rows;
    RecordedRow row;
    // next() stops both at the end and at a damaged row, so only reader.refusal() tells the two
    // apart. The rows read before the damage are still returned.
    while (reader.next(&row))
        rows.append(row);
    return rows;
}

} // namespace

class TstRecordingReader : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after every test function, so a language chosen by one test cannot change
    // the German messages another one compares.
    void cleanup() { useCatalogue(u"de"_s); }

    // What csvRow() wrote reads back as the device's raw values, and written
    // again it is the same text.
    void rowsGiveBackTheRawValues_data()
    {
        QTest::addColumn<wire::LiveSample>("sample");
        QTest::addColumn<QDateTime>("time");
        // An int column, since QFETCH needs one type; it is cast to quint16 where it is used.
        QTest::addColumn<int>("checksum");

        const QDate date(2024, 5, 1);
        const QTime time(14, 3, 27);
        wire::LiveSample zk01 = sample(5000000, 235, Cell::ZK01, 5);
        zk01.resistanceRaw = 12343;
        // A resistance set apart from the sample() defaults, in an offset of +02:00.
        QTest::newRow("ZK 01, summer time") << zk01 << QDateTime(date, time, QTimeZone(7200)) << 0x1E05;
        wire::LiveSample extremes = sample(1, 0, Cell::ZK001, 0);
        extremes.resistanceRaw = 4294967295u;
        extremes.conductivityRaw = 3;
        // The smallest non-zero readings at the smallest cell constant, written in UTC.
        QTest::newRow("ZK 001, extremes, UTC") << extremes << QDateTime(date, time, QTimeZone::utc()) << 0x0042;
        wire::LiveSample highest = sample(4294967295u, 65535, Cell::ZK1, 19);
        highest.conductivityRaw = 4294967295u;
        highest.resistanceRaw = 1;
        // Every 32-bit raw value at its maximum, with 65535 for the temperature and range 19, the
        // highest of everyRangeAndCellConstantReadsBack, in an offset of -19800 s, a half-hour
        // zone west of UTC.
        QTest::newRow("largest raw values, west of UTC")
            << highest << QDateTime(date, time, QTimeZone(-(5 * 3600 + 30 * 60))) << 0xFFFF;
        wire::LiveSample zero = sample(0, 0, Cell::ZK01, 14);
        zero.conductivityRaw = 0;
        zero.resistanceRaw = 0;
        // 50400 s is +14:00, the largest offset parseRow accepts; +14:30 is refused below.
        QTest::newRow("zeros, nS range") << zero << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone(50400))
                                        << 0x0000;
        wire::LiveSample invalid = sample(1234567, 999, Cell::Invalid, 5);
        // A row whose range the reader cannot name must still read back with UnknownRange.
        invalid.rangeIndex = tavix::recording::UnknownRange;
        QTest::newRow("invalid cell constant, unknown range")
            << invalid << QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0), QTimeZone(-12 * 3600)) << 0xABCD;
        wire::LiveSample fine = sample(123456789, 1, Cell::ZK001, 10);
        fine.resistanceRaw = 98765;
        fine.conductivityRaw = 7;
        // 3600 + 1800 s gives +01:30, an offset with minutes.
        QTest::newRow("ZK 001, decimals of every field")
            << fine << QDateTime(QDate(2030, 1, 1), QTime(1, 2, 3), QTimeZone(3600 + 1800)) << 0x1A2B;
    }

    void rowsGiveBackTheRawValues()
    {
        QFETCH(wire::LiveSample, sample);
        QFETCH(QDateTime, time);
        QFETCH(int, checksum);
        const QString line = tavix::live::csvRow(time, sample, quint16(checksum), u"1.0.0.8"_s);
        RecordedRow row;
        QByteArray version;
        // parseRow also hands back the version field as bytes, which the row itself does not keep.
        const RowFault fault = tavix::recording::parseRow(line.toUtf8(), &row, &version);
        QVERIFY2(fault.ok(), qPrintable(line));
        QCOMPARE(row.sample, sample);
        QCOMPARE(row.time, time.toMSecsSinceEpoch());
        QCOMPARE(row.utcOffset, time.offsetFromUtc());
        QCOMPARE(row.configChecksum, quint16(checksum));
        QCOMPARE(version, QByteArray("1.0.0.8"));
        // The time is rebuilt from its milliseconds and its own offset, so the offset kept per row
        // is what makes the written text come back unchanged.
        const QDateTime again = QDateTime::fromMSecsSinceEpoch(row.time, QTimeZone(row.utcOffset));
        QCOMPARE(tavix::live::csvRow(again, row.sample, row.configChecksum, QString::fromUtf8(version)), line);
    }

    // Every range and cell constant over the raw values where decimals could
    // go astray: each reads back exactly.
    void everyRangeAndCellConstantReadsBack()
    {
        // Values around the points where a decimal shift could lose or add a digit (9/10, 99/101,
        // 999999/1000001) and at both ends of 32 bits.
        const quint32 values[] = {0, 1, 9, 10, 99, 101, 12345, 999999, 1000001, 4294967294u, 4294967295u};
        const QDateTime time(QDate(2024, 5, 1), QTime(14, 3, 27), QTimeZone(7200));
        // Ranges 0 to 19, the indexes these rows are written with.
        for (int range = 0; range < 20; ++range) {
            for (const Cell cell : {Cell::ZK1, Cell::ZK01, Cell::ZK001, Cell::Invalid}) {
                for (const quint32 value : values) {
                    // value % 65536 keeps the temperature within 16 bits, e.g. 1000001 gives
                    // 16961.
                    wire::LiveSample s = sample(value, quint16(value % 65536), cell, quint8(range));
                    // The bit complement puts the resistance at the other end of the range: 0
                    // becomes 4294967295.
                    s.resistanceRaw = ~value;
                    s.conductivityRaw = value / 3;
                    const QString line = tavix::live::csvRow(time, s, 0x1E05, u"1.0.0.8"_s);
                    RecordedRow row;
                    QVERIFY2(tavix::recording::parseRow(line.toUtf8(), &row).ok(), qPrintable(line));
                    // The whole sample is compared, so a decimal slip in any raw field fails, with
                    // the line shown.
                    QVERIFY2(row.sample == s, qPrintable(line));
                }
            }
        }
    }

    void damagedRowsNameTheirField_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        // For a field fault the expected column; for a count fault the number of fields parseRow
        // found.
        QTest::addColumn<int>("detail"); // the column, or the number of fields
        using K = RowFault::Kind;
        using C = tavix::recording::Column;
        // The temperature is read only with a decimal comma and at most one decimal, in tenths.
        QTest::newRow("decimal point") << withField(1, u"23.5"_s) << int(K::Field) << int(C::Temperature);
        QTest::newRow("finer than the device's tenth") << withField(1, u"23,55"_s) << int(K::Field) << int(C::Temperature);
        QTest::newRow("negative") << withField(1, u"-1"_s) << int(K::Field) << int(C::Temperature);
        // 6553,6 is 65536 tenths, one past the largest 16-bit value.
        QTest::newRow("above 16 bits") << withField(1, u"6553,6"_s) << int(K::Field) << int(C::Temperature);
        // Digits may not be grouped in a raw value.
        QTest::newRow("grouped thousands") << withField(2, u"3.809,5"_s) << int(K::Field) << int(C::Resistance);
        QTest::newRow("exponent") << withField(3, u"2,625E3"_s) << int(K::Field) << int(C::Conductivity);
        QTest::newRow("finer than a nS") << withField(4, u"2500,0001"_s) << int(K::Field) << int(C::ConductivityComp);
        // Read as thousandths, 4294967,296 is 2^32, one past the largest 32-bit value.
        QTest::newRow("above 32 bits") << withField(4, u"4294967,296"_s) << int(K::Field) << int(C::ConductivityComp);
        QTest::newRow("comma without digits") << withField(4, u"2500,"_s) << int(K::Field) << int(C::ConductivityComp);
        // The range must be written as csvRow writes it, like "5.000µS" in GoodRow.
        QTest::newRow("no such range") << withField(5, u"5000µS"_s) << int(K::Field) << int(C::Range);
        QTest::newRow("no such cell constant") << withField(6, u"0,001"_s) << int(K::Field) << int(C::CellConstant);
        // The checksum needs the 0x prefix and four hex digits; "0x1E0" has only three.
        QTest::newRow("bare checksum") << withField(7, u"1E05"_s) << int(K::Field) << int(C::Checksum);
        QTest::newRow("short checksum") << withField(7, u"0x1E0"_s) << int(K::Field) << int(C::Checksum);
        // The time needs a numeric offset; "Z" is refused, and so is 29 February of 2023, which is
        // no leap year.
        QTest::newRow("time without offset") << withField(0, u"2024-05-01T14:03:27"_s) << int(K::Field) << int(C::Time);
        QTest::newRow("time in UTC as Z") << withField(0, u"2024-05-01T12:03:27Z"_s) << int(K::Field) << int(C::Time);
        QTest::newRow("no such day") << withField(0, u"2023-02-29T14:03:27+02:00"_s) << int(K::Field) << int(C::Time);
        QTest::newRow("offset beyond 14 hours") << withField(0, u"2024-05-01T14:03:27+14:30"_s) << int(K::Field) << int(C::Time);
        // Quotes are refused in a number, though the version may be quoted.
        QTest::newRow("quoted number") << withField(1, u"\"23,5\""_s) << int(K::Field) << int(C::Temperature);
        QTest::newRow("stray quote") << withField(8, u"1.0\"8"_s) << int(K::Field) << int(C::Version);
        // Fields 0 to 7 are eight fields, one short of nine.
        QTest::newRow("a field short") << GoodRow.section(u';', 0, 7) << int(K::FieldCount) << 8;
        QTest::newRow("a field more") << GoodRow + u";x"_s << int(K::FieldCount) << 10;
        // A separator at the end makes an empty tenth field.
        QTest::newRow("separator at the end") << GoodRow + u";"_s << int(K::FieldCount) << 10;
        // With commas as separators, decimal commas included, the line has no semicolon and counts
        // as one field.
        QTest::newRow("comma as separator") << QString(GoodRow).replace(u';', u',') << int(K::FieldCount) << 1;
    }

    void damagedRowsNameTheirField()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(int, detail);
        RecordedRow row;
        const RowFault fault = tavix::recording::parseRow(line.toUtf8(), &row);
        QCOMPARE(int(fault.kind), kind);
        // Field faults are checked by their column, count faults by the number of fields found.
        QCOMPARE(fault.kind == RowFault::Kind::Field ? fault.column : fault.fields, detail);
        // The good row itself reads.
        QVERIFY(tavix::recording::parseRow(GoodRow.toUtf8(), &row).ok());
    }

    void quotedVersionIsRead()
    {
        RecordedRow row;
        QByteArray version;
        // A quoted version may hold a semicolon and doubled quotes; it stays one field and comes
        // back without its quotes.
        QVERIFY(tavix::recording::parseRow(withField(8, u"\"1.0; \"\"beta\"\"\""_s).toUtf8(), &row, &version).ok());
        QCOMPARE(version, QByteArray("1.0; \"beta\""));
    }

    // The header of each shipped language, and first lines of other files.
    void headerInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << u"de"_s;
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("fr") << u"fr"_s;
    }

    void headerInEveryLanguage()
    {
        QFETCH(QString, language);
        useCatalogue(language);
        const tavix::live::CsvTitles titles = titlesOfTheCatalogue();
        // The header is written from the catalogue's titles and must be recognised again in the
        // same language.
        const std::optional<QStringList> read = tavix::recording::recordingTitles(tavix::live::csvHeader(titles).toUtf8());
        QVERIFY(read);
        QCOMPARE(read->value(0), titles.time);
        // In the header a unit follows the title, e.g. the temperature title plus " (°C)".
        QCOMPARE(read->value(1), titles.temperature + u" (°C)"_s);
        QCOMPARE(read->value(8), titles.version);

        // A whole file recorded in that language reads.
        RecordingReader reader;
        // recordingBytes writes the header with these titles, so the rows must read under a
        // translated header too.
        const QList<RecordedRow> rows = readAll(reader, recordingBytes(steadyRows(3), titles));
        QVERIFY(reader.refusal().ok());
        QCOMPARE(rows.size(), 3);
    }

    void firstLinesOfOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("configuration file") << QByteArray("[Prog]");
        QTest::newRow("journal CSV") << QByteArray("Nr.;Zeit;Aktion;Hersteller;Produkt;Benutzer;Computer;Prüfsumme vorher");
        // Titles without units, units without titles, units in the wrong columns, eight columns or
        // an empty first title: none counts as a recording's header.
        QTest::newRow("titles without units")
            << QByteArray("Zeit;Temperatur;Widerstand;LF unkompensiert;LF kompensiert;Messbereich;Zellkonstante;Konfig-CRC;Programmversion");
        QTest::newRow("a unit alone") << QByteArray("Zeit; (°C); (Ohm·cm); (µS/cm); (µS/cm);Messbereich; (1/cm);Konfig-CRC;Version");
        QTest::newRow("units in other columns")
            << QByteArray("Zeit;T (°C);R (Ohm·cm);LF (µS/cm);Messbereich;LF (µS/cm);ZK (1/cm);Konfig-CRC;Version");
        QTest::newRow("a column short")
            << QByteArray("Zeit;T (°C);R (Ohm·cm);LF (µS/cm);LF (µS/cm);Messbereich;ZK (1/cm);Konfig-CRC");
        QTest::newRow("a data row") << GoodRow.toUtf8();
        QTest::newRow("empty title")
            << QByteArray(";T (°C);R (Ohm·cm);LF (µS/cm);LF (µS/cm);Messbereich;ZK (1/cm);Konfig-CRC;Version");
    }

    void firstLinesOfOtherFiles()
    {
        QFETCH(QByteArray, line);
        // recordingTitles gives no titles for any of these lines.
        QVERIFY(!tavix::recording::recordingTitles(line));
    }

    // Whole files: what is refused, with the message the user reads.
    void refusedFilesSayWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason"); // the message's last line
        const QByteArray good = recordingBytes(steadyRows(5));
        const auto spoiled = [&good](int line, const QByteArray &replacement) {
            QList<QByteArray> lines = good.split('\n');
            lines[line - 1] = replacement;
            return lines.join('\n');
        };
        const QString notRecording =
            u"Die Datei ist keine Aufzeichnung dieses Programms: Ihre erste Zeile nennt nicht die Spalten einer Aufzeichnung."_s;
        using K = Refusal::Kind;
        QTest::newRow("empty file") << QByteArray() << int(K::NotRecording) << notRecording;
        QTest::newRow("a configuration file") << QByteArray("[Prog]\r\nType=Tavix-2xAnalog\r\n") << int(K::NotRecording)
                                              << notRecording;
        // The length 16 keeps the null bytes that would otherwise end the literal.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << int(K::NotRecording) << notRecording;
        // 100000 bytes with no line end are refused as no recording, not as a damaged row.
        QTest::newRow("a header longer than any") << QByteArray(100000, 'x') << int(K::NotRecording) << notRecording;
        QTest::newRow("decimal point in line 4")
            << spoiled(4, withField(1, u"23.5"_s).toUtf8() + '\r') << int(K::DamagedRow)
            << u"Zeile 4 ist beschädigt: Das Feld „Temperatur (°C)“ ist unlesbar: „23.5“"_s;
        QTest::newRow("a field short in line 2")
            << spoiled(2, GoodRow.section(u';', 0, 7).toUtf8() + '\r') << int(K::DamagedRow)
            << u"Zeile 2 ist beschädigt: Sie hat 8 Felder statt 9."_s;
        QTest::newRow("an empty line within")
            << spoiled(3, QByteArray("\r")) << int(K::DamagedRow) << u"Zeile 3 ist beschädigt: Sie ist leer."_s;
        QTest::newRow("a line far too long")
            << spoiled(5, QByteArray(5000, '1')) << int(K::DamagedRow) << u"Zeile 5 ist beschädigt: Sie ist länger als 4096 Bytes."_s;
        QTest::newRow("cut off in the last row")
            << good.left(good.lastIndexOf(";5.000")) << int(K::DamagedRow)
            << u"Zeile 6 ist beschädigt: Sie hat 5 Felder statt 9."_s;
        QTest::newRow("a long field shortened")
            << spoiled(2, withField(5, QString(60, u'x')).toUtf8()) << int(K::DamagedRow)
            << u"Zeile 2 ist beschädigt: Das Feld „Messbereich“ ist unlesbar: „"_s + QString(40, u'x') + QChar(0x2026) + u"“"_s;
    }

    void refusedFilesSayWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"aufzeichnung.csv"_s);
        QVERIFY(writeFile(path, bytes));
        RecordingReader reader;
        // A file refused by open() has its refusal already; otherwise every row is read until the
        // end or the first damaged one.
        if (reader.open(path)) {
            RecordedRow row;
            while (reader.next(&row)) {
            }
        }
        QCOMPARE(int(reader.refusal().kind), kind);
        const QStringList message = tavix::recording::refusalText(reader.refusal(), path).split(u'\n');
        // The message has exactly three lines: the heading, the path in native separators, then
        // the reason.
        QCOMPARE(message.value(0), u"Die Aufzeichnung konnte nicht geöffnet werden."_s);
        QCOMPARE(message.value(1), QDir::toNativeSeparators(path));
        QCOMPARE(message.value(2), reason);
        QCOMPARE(message.size(), 3);
    }

    void refusedInTheUsersLanguage()
    {
        useCatalogue(u"en"_s);
        RecordingReader reader;
        QList<QByteArray> lines = recordingBytes(steadyRows(3)).split('\n');
        lines[2] = withField(7, u"1E05"_s).toUtf8() + '\r';
        readAll(reader, lines.join('\n'));
        QCOMPARE(tavix::recording::refusalText(reader.refusal(), u"/tmp/a.csv"_s),
                 u"The recording could not be opened.\n"_s + QDir::toNativeSeparators(u"/tmp/a.csv"_s)
                     + u"\nLine 3 is damaged: The field \"Konfig-CRC\" cannot be read: \"1E05\""_s);
    }

    void filesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << u"missing"_s << int(Refusal::Kind::CannotRead);
        // A folder is refused as no recording, not as unreadable.
        QTest::newRow("a folder") << u"folder"_s << int(Refusal::Kind::NotRecording);
        QTest::newRow("above 1 GiB") << u"huge"_s << int(Refusal::Kind::TooLarge);
    }

    void filesThatCannotBeRead()
    {
        QFETCH(QString, what);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(u"aufzeichnung.csv"_s);
        if (what == u"folder"_s) {
            // The folder itself is opened in place of a file.
            path = dir.path();
        } else if (what == u"huge"_s) {
            // A good start, then a hole to beyond the limit: no disk space used.
            QVERIFY(writeFile(path, recordingBytes(steadyRows(2))));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Resizing makes the file one byte larger than MaxFileBytes without writing that data.
            QVERIFY(file.resize(tavix::recording::MaxFileBytes + 1));
        }
        RecordingReader reader;
        // Each of these is refused by open() itself, before any row is read.
        QVERIFY(!reader.open(path));
        QCOMPARE(int(reader.refusal().kind), kind);
        if (what == u"missing"_s)
            QVERIFY(!reader.refusal().reason.isEmpty()); // the system's text
        if (what == u"huge"_s) {
            QCOMPARE(tavix::recording::refusalText(reader.refusal(), path).section(u'\n', 2),
                     u"Die Datei ist größer als 1 GB und damit zu groß für den Verlauf."_s);
        }
    }

    // What the recorder wrote, line ends and byte order mark as they may come.
    void readsTheLineEndsItHas_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = recordingBytes(steadyRows(4));
        QTest::newRow("as recorded") << good;
        // Dropping the first three bytes removes the UTF-8 byte order mark.
        QTest::newRow("without byte order mark") << good.mid(3);
        QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n");
        // Drops the final "\r\n".
        QTest::newRow("last line without line end") << good.chopped(2);
        // Empty lines at the end are accepted, though an empty line between rows is refused.
        QTest::newRow("empty lines at the end") << good + "\r\n\r\n";
    }

    void readsTheLineEndsItHas()
    {
        QFETCH(QByteArray, bytes);
        RecordingReader reader;
        const QList<RecordedRow> rows = readAll(reader, bytes);
        QVERIFY(reader.refusal().ok());
        const QList<Row> written = steadyRows(4);
        QCOMPARE(rows.size(), written.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].sample, written[i].sample);
            QCOMPARE(rows[i].time, written[i].time.toMSecsSinceEpoch());
        }
        // Five lines, the header and four rows; empty lines at the end leave the count at 5.
        QCOMPARE(reader.line(), 5);
    }

    // The reader holds a piece of the file at a time: rows that cross from
    // one piece into the next read whole.
    void rowsAcrossPiecesOfTheFile()
    {
        // Enough rows that the file cannot be read in one piece.
        const QList<Row> written = steadyRows(9000); // about 700 KiB
        RecordingReader reader;
        const QList<RecordedRow> rows = readAll(reader, recordingBytes(written));
        QVERIFY(reader.refusal().ok());
        QCOMPARE(rows.size(), written.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A single QFAIL with the index, so one bad row gives one message, not one per
            // compared field.
            if (rows[i].sample != written[i].sample || rows[i].time != written[i].time.toMSecsSinceEpoch())
                QFAIL(qPrintable(u"row %1 differs"_s.arg(i)));
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstRecordingReader)
#include "tst_recordingreader.moc"

// The trend's ring of samples and gaps, and the CSV lines and files of a
// recording: plain modules, tested without windows.

#include "live/csvrecording.h"
#include "tools/csv.h"
#include "live/trendbuffer.h"
#include "live/trendrecorder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Registers LiveSample with Qt's meta-type system, so QTest can carry it as a data-table column in
// the CSV row test.
Q_DECLARE_METATYPE(tavix::wire::LiveSample)

using namespace Qt::StringLiterals;
namespace wire = tavix::wire;
using tavix::live::CsvRecorder;
using tavix::live::TrendBuffer;
using tavix::live::TrendGap;

namespace {

// Sets only the fields these tests vary. The defaults are temperature raw 200, cell constant ZK1
// and range index 5; every other field keeps LiveSample's own default.
wire::LiveSample sampleWith(quint32 compensated, quint16 temperature = 200,
                            wire::LiveCellConstant cell = wire::LiveCellConstant::ZK1, quint8 range = 5)
{
    wire::LiveSample s;
    s.conductivityCompRaw = compensated;
    s.temperatureRaw = temperature;
    s.cellConstant = cell;
    s.rangeIndex = range;
    return s;
}

// A device that takes `room` bytes into `bytes` and then refuses every write.
class FillingDevice : public QBuffer
{
public:
    // The byte array is not owned. The caller keeps it alive, so its contents can still be checked
    // after the recorder has freed the device.
    FillingDevice(QByteArray *bytes, qint64 room) : QBuffer(bytes), m_room(room) {}

protected:
    // Refuses a chunk whole instead of taking part of it: a write longer than the room left
    // returns -1 and none of its bytes reach the array. An accepted write lowers the room by its
    // length before it is stored.
    qint64 writeData(const char *data, qint64 length) override
    {
        if (length > m_room)
            return -1;
        m_room -= length;
        return QBuffer::writeData(data, length);
    }

private:
    // Bytes still accepted. It never drops below zero, because a longer write is refused before
    // anything is subtracted.
    qint64 m_room;
};

// Titles shared by the header test and the recorder test. As the expected header shows, csvHeader
// appends a unit in parentheses to some of them.
const tavix::live::CsvTitles GermanTitles{u"Zeit"_s,          u"Temperatur"_s,    u"Widerstand unkompensiert"_s,
                                          u"LF unkompensiert"_s, u"LF kompensiert"_s, u"Messbereich"_s,
                                          u"Zellkonstante"_s,  u"Konfig-CRC"_s,    u"Programmversion"_s};

} // namespace

class TstTrendBuffer : public QObject
{
    Q_OBJECT

private slots:
    // The rows sit around the ring's capacity: under it, equal to it, one past it, and three full
    // laps plus 7, so the oldest kept entry does not fall on a lap boundary.
    void ringKeepsTheNewestEntries_data()
    {
        QTest::addColumn<int>("added");
        const int capacity = int(TrendBuffer::ChunkEntries);
        QTest::newRow("below capacity") << 10;
        QTest::newRow("exactly full") << capacity;
        QTest::newRow("one over") << capacity + 1;
        QTest::newRow("wrapped more than once") << 3 * capacity + 7;
    }

    void ringKeepsTheNewestEntries()
    {
        QFETCH(int, added);
        // The test reads the capacity back from the buffer instead of assuming it equals the
        // argument.
        TrendBuffer buffer(TrendBuffer::ChunkEntries);
        for (int i = 0; i < added; ++i)
            buffer.addSample(i * 1000, sampleWith(quint32(i)));
        // Only the newest min(added, capacity) samples survive. Example: with capacity + 1 added,
        // kept equals capacity, and at(0) is sample 1 at 1000 ms.
        const int kept = std::min<int>(added, int(buffer.capacity()));
        QCOMPARE(buffer.size(), kept);
        QCOMPARE(buffer.at(0).time, qint64(added - kept) * 1000);
        QCOMPARE(buffer.at(0).conductivityCompRaw, quint32(added - kept));
        QCOMPARE(buffer.last().conductivityCompRaw, quint32(added - 1));
        // Indexes follow time across the wrap.
        const int middle = added - kept / 2 - 1;
        // middle is roughly halfway through the kept samples. Example: with 10 added, kept is 10
        // and middle is 10 - 5 - 1 = 4, so lowerBound(4000) must land on sample 4.
        QCOMPARE(buffer.at(buffer.lowerBound(middle * 1000)).conductivityCompRaw, quint32(middle));
        // The previous sample is 1000 ms earlier, so a time 1 ms before a sample resolves to that
        // same sample. lowerBound returns the first entry at or after the time.
        QCOMPARE(buffer.lowerBound(middle * 1000 - 1), buffer.lowerBound(middle * 1000));
        // A time past the newest entry yields size(), one past the end.
        QCOMPARE(buffer.lowerBound(qint64(added) * 1000), buffer.size());
        // Storage may exceed the entries' own size by at most 4096 bytes. The check fails if
        // wrapping grew the buffer instead of reusing its space.
        QVERIFY(buffer.memoryBytes() <= buffer.capacity() * qint64(sizeof(tavix::live::TrendEntry)) + 4096);
    }

    void gapsSayWhatHappened_data()
    {
        // Steps: 's' a sample, 'r' rejected, 'p' polling stopped, 'u' unplugged.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("stored");
        // Gaps before any sample are dropped. The leading p and u in "pusrs" leave nothing.
        QTest::newRow("nothing before the first sample") << u"pusrs"_s << u"srs"_s;
        // A run of events between two samples becomes one entry that keeps the first reason: "rpu"
        // is stored as r.
        QTest::newRow("one gap for a row of events") << u"srpus"_s << u"srs"_s;
        QTest::newRow("each reason kept") << u"srspsus"_s << u"srspsus"_s;
        // A trailing gap is stored even though no sample follows it.
        QTest::newRow("gap at the end") << u"ssu"_s << u"ssu"_s;
    }

    void gapsSayWhatHappened()
    {
        QFETCH(QString, steps);
        QFETCH(QString, stored);
        TrendBuffer buffer;
        qint64 time = 0;
        for (const QChar step : steps) {
            // Each step is one second later, so times strictly increase.
            time += 1000;
            if (step == u's')
                buffer.addSample(time, sampleWith(1));
            else
                buffer.addGap(time, step == u'r' ? TrendGap::Rejected : step == u'p' ? TrendGap::Stopped
                                                                                     : TrendGap::Unplugged);
        }
        QString kinds;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            const TrendGap gap = buffer.at(i).gap();
            // Maps each stored entry back to its step letter, so the whole sequence compares as
            // one string.
            kinds += gap == TrendGap::None ? u's' : gap == TrendGap::Rejected ? u'r' : gap == TrendGap::Stopped ? u'p' : u'u';
        }
        QCOMPARE(kinds, stored);
        // lastSampleIndex skips a trailing gap. In "ssu" it gives 1, not the gap at 2. Every row
        // has a sample, so the optional is always set here.
        QCOMPARE(buffer.at(*buffer.lastSampleIndex()).isGap(), false);
    }

    void timeNeverGoesBack()
    {
        TrendBuffer buffer;
        buffer.addSample(5000, sampleWith(1));
        buffer.addSample(3000, sampleWith(2)); // the clock was set back
        buffer.addGap(1000, TrendGap::Stopped);
        buffer.addSample(7000, sampleWith(3));
        // Both the earlier sample at 3000 and the gap at 1000 were raised to the newest time,
        // 5000. Times never decrease, so the binary search in lowerBound stays valid.
        QCOMPARE(buffer.at(1).time, 5000);
        QCOMPARE(buffer.at(2).time, 5000);
        QCOMPARE(buffer.at(3).time, 7000);
        // lowerBound(5000) gives 0, the first of three entries that share 5000. A time of 5001
        // skips all three and reaches the 7000 sample at index 3.
        QCOMPARE(buffer.lowerBound(5000), 0);
        QCOMPARE(buffer.lowerBound(5001), 3);
    }

    void entriesKeepTheDevicesValues_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<double>("perCm"); // µS per cm
        // Raw compensated 5000000 reads as 5000 µS/cm with ZK1, a tenth of that with ZK01 and a
        // hundredth with ZK001. Invalid is scaled as ZK1.
        QTest::newRow("ZK 1") << int(wire::LiveCellConstant::ZK1) << 5000.0;
        QTest::newRow("ZK 01") << int(wire::LiveCellConstant::ZK01) << 500.0;
        QTest::newRow("ZK 001") << int(wire::LiveCellConstant::ZK001) << 50.0;
        QTest::newRow("invalid as ZK 1") << int(wire::LiveCellConstant::Invalid) << 5000.0;
    }

    void entriesKeepTheDevicesValues()
    {
        QFETCH(int, cell);
        QFETCH(double, perCm);
        TrendBuffer buffer;
        buffer.addSample(1, sampleWith(5000000, 655, wire::LiveCellConstant(cell), 19));
        const tavix::live::TrendEntry &e = buffer.last();
        // cellConstant() returns exactly what was stored, even Invalid, while values() scales as
        // ZK1.
        QCOMPARE(int(e.cellConstant()), cell);
        QCOMPARE(e.values().conductivityComp, perCm);
        // Raw temperature is in tenths of a degree: 655 gives 65.5.
        QCOMPARE(e.values().temperature, 65.5);
        QCOMPARE(e.rangeIndex, quint8(19));
        QVERIFY(!e.isGap());
    }

    void csvRowHasExactValuesWithDecimalComma_data()
    {
        QTest::addColumn<wire::LiveSample>("sample");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("checksum");
        QTest::addColumn<QString>("row");

        const QDate date(2024, 5, 1);
        const QTime time(14, 3, 27);
        wire::LiveSample zk01 = sampleWith(5000000, 235, wire::LiveCellConstant::ZK01, 5);
        zk01.resistanceRaw = 12343;
        zk01.conductivityRaw = 4000123;
        // The fields are separated by semicolons and use a decimal comma. Raw temperature 235
        // becomes 23,5. Under ZK01, uncompensated 4000123 becomes 400,0123 and compensated 5000000
        // becomes 500. Range 5 prints as 5.000µS, ZK01 as 0,1, and the checksum as 0x plus four
        // hex digits.
        QTest::newRow("ZK 01, summer time")
            << zk01 << QDateTime(date, time, QTimeZone(7200)) << 0x1E05
            << u"2024-05-01T14:03:27+02:00;23,5;12343;400,0123;500;5.000µS;0,1;0x1E05;1.0.0.8"_s;

        wire::LiveSample zk001 = sampleWith(1, 230, wire::LiveCellConstant::ZK001, 0);
        zk001.resistanceRaw = 4294967295u;
        zk001.conductivityRaw = 3;
        // Resistance 4294967295, the largest quint32, prints as 42949672950, so this column can
        // exceed 32 bits. With ZK001, raw 3 gives 0,00003 and raw 1 gives 0,00001. Raw temperature
        // 230 prints as 23, with no trailing ,0.
        QTest::newRow("ZK 001, extremes, UTC")
            << zk001 << QDateTime(date, time, QTimeZone::utc()) << 0x0042
            << u"2024-05-01T14:03:27+00:00;23;42949672950;0,00003;0,00001;200mS;0,01;0x0042;1.0.0.8"_s;

        wire::LiveSample invalid = sampleWith(1234567, 0, wire::LiveCellConstant::Invalid, 25);
        invalid.resistanceRaw = 10;
        invalid.conductivityRaw = 1234567;
        // Range index 25 and an Invalid cell constant leave both of their columns empty, while the
        // values are still scaled as ZK1: 1234567 prints as 1234,567. The offset keeps its sign
        // and minutes.
        QTest::newRow("invalid cell constant and range, west of UTC")
            << invalid << QDateTime(date, time, QTimeZone(-(5 * 3600 + 30 * 60))) << 0xFFFF
            << u"2024-05-01T14:03:27-05:30;0;1;1234,567;1234,567;;;0xFFFF;1.0.0.8"_s;
    }

    void csvRowHasExactValuesWithDecimalComma()
    {
        QFETCH(wire::LiveSample, sample);
        QFETCH(QDateTime, time);
        QFETCH(int, checksum);
        QFETCH(QString, row);
        // The version string becomes the last column unchanged.
        QCOMPARE(tavix::live::csvRow(time, sample, quint16(checksum), u"1.0.0.8"_s), row);
    }

    void csvHeaderNamesTheUnitsAndQuotesWhatNeedsIt()
    {
        QCOMPARE(tavix::live::csvHeader(GermanTitles),
                 u"Zeit;Temperatur (°C);Widerstand unkompensiert (Ohm·cm);LF unkompensiert (µS/cm);"
                 "LF kompensiert (µS/cm);Messbereich;Zellkonstante (1/cm);Konfig-CRC;Programmversion"_s);
        // A title that holds the separator or a double quote is wrapped in quotes, and inner
        // quotes are doubled, as in usual CSV escaping.
        tavix::live::CsvTitles odd = GermanTitles;
        odd.time = u"Zeit; lokal"_s;
        odd.version = u"Version \"Programm\""_s;
        const QString header = tavix::live::csvHeader(odd);
        QVERIFY2(header.startsWith(u"\"Zeit; lokal\";"_s), qPrintable(header));
        QVERIFY2(header.endsWith(u";\"Version \"\"Programm\"\"\""_s), qPrintable(header));
    }

    void csvFileHasBomHeaderAndEachRowAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.csv"_s);
        CsvRecorder recorder;
        // open writes the header at once.
        QVERIFY(recorder.open(path, u"A;B"_s));
        QVERIFY(recorder.writeRow(u"1;2"_s));
        // In the file before the recording ends.
        QFile file(path);
        // Reading through a second QFile before close shows that each row is in the file as soon
        // as writeRow returns.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte order mark, and every line ends in CR LF.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF" "A;B\r\n1;2\r\n"));
        QVERIFY(recorder.writeRow(u"µ;3"_s));
        recorder.close();
        QVERIFY(!recorder.isOpen());
        // After close, writeRow fails and adds nothing to the file.
        QVERIFY(!recorder.writeRow(u"4;5"_s));
        file.seek(0);
        // The µ is stored as its two UTF-8 bytes.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF" "A;B\r\n1;2\r\n\xC2\xB5;3\r\n"));
        // rows() counts the data rows written. The header and the refused row are not counted.
        QCOMPARE(recorder.rows(), 2);
    }

    void csvWriteFailureClosesAndKeepsWholeLines_data()
    {
        QTest::addColumn<QString>("target"); // "device", "folder" or a file path
        QTest::addColumn<bool>("headerWritten");
        QTest::addColumn<QByteArray>("kept");
        // The device has room for the kept bytes plus 3. The header and first row fit, and the
        // five-byte "3;4\r\n" does not.
        QTest::newRow("full after the first row") << u"device"_s << true
                                                  << QByteArray("\xEF\xBB\xBF" "A;B\r\n1;2\r\n");
        // A directory cannot be opened as a file, so opening fails before any header is written.
        QTest::newRow("a folder") << u"folder"_s << false << QByteArray();
        // On Linux, /dev/full opens but fails every write. Here open reports failure because the
        // header could not be written.
        QTest::newRow("a full disk") << u"/dev/full"_s << false << QByteArray();
    }

    void csvWriteFailureClosesAndKeepsWholeLines()
    {
        QFETCH(QString, target);
        QFETCH(bool, headerWritten);
        QFETCH(QByteArray, kept);
        QTemporaryDir dir;
        CsvRecorder recorder;
        QByteArray written; // outlives the device the recorder frees
        bool opened = false;
        if (target == u"device"_s) {
            // The recorder takes ownership of the already opened device.
            auto device = std::make_unique<FillingDevice>(&written, qint64(kept.size()) + 3);
            QVERIFY(device->open(QIODevice::WriteOnly));
            opened = recorder.open(std::move(device), u"A;B"_s);
        } else {
            // Only the absolute-path row can be missing on this system, and it is skipped rather
            // than failed.
            if (target.startsWith(u'/') && !QFile::exists(target))
                QSKIP("no full disk to write to here");
            opened = recorder.open(target == u"folder"_s ? dir.path() : target, u"A;B"_s);
        }
        // open returns true only when the header reached the target.
        QCOMPARE(opened, headerWritten);
        if (opened) {
            QVERIFY(recorder.writeRow(u"1;2"_s));
            // The refused row closes the recording. No part of it appears in the bytes, so only
            // whole lines remain.
            QVERIFY(!recorder.writeRow(u"3;4"_s));
            QCOMPARE(written, kept);
        }
        QVERIFY(!recorder.isOpen());
        // Each failing case leaves an error message.
        QVERIFY(!recorder.errorString().isEmpty());
        QVERIFY(!recorder.writeRow(u"5;6"_s));
    }

    void csvExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        // ".csv" is appended unless the file name already ends in it, compared case-insensitively.
        // Another extension is kept with .csv after it, and a ".csv" in a folder name does not
        // count.
        QTest::newRow("none") << u"/tmp/log"_s << u"/tmp/log.csv"_s;
        QTest::newRow("another") << u"/tmp/log.txt"_s << u"/tmp/log.txt.csv"_s;
        QTest::newRow("upper case") << u"/tmp/Log.CSV"_s << u"/tmp/Log.CSV"_s;
        QTest::newRow("dotted folder") << u"/tmp/a.csv/log"_s << u"/tmp/a.csv/log.csv"_s;
    }

    void csvExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QCOMPARE(tavix::tools::withCsvExtension(chosen), path);
    }

    // The recorder stamps samples and gaps with its clock, and writes each
    // sample to the recording with the device's checksum and the version.
    void recorderFeedsTrendAndRecording()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"log.csv"_s);
        tavix::live::TrendRecorder recorder(u"1.0.0.8"_s);
        QDateTime clock(QDate(2024, 5, 1), QTime(14, 3, 27), QTimeZone(7200));
        // Each clock call adds one second and returns the new time. The four events are therefore
        // stamped 14:03:28 to 14:03:31, local at +02:00.
        recorder.setClock([&clock] { return clock = clock.addSecs(1); });
        wire::MeasurementAnswer answer;
        answer.sample = sampleWith(5000000, 235);
        answer.configCrc = 0x1E05;

        // With no recording open, addSample still succeeds and feeds only the trend.
        QVERIFY(recorder.addSample(answer)); // not recording: the trend only
        QVERIFY(recorder.startRecording(path, GermanTitles));
        recorder.addGap(TrendGap::Rejected);
        QVERIFY(recorder.addSample(answer));
        recorder.stopRecording();
        QVERIFY(recorder.addSample(answer));

        const TrendBuffer &trend = recorder.trend();
        QCOMPARE(trend.size(), 4);
        QCOMPARE(trend.at(1).gap(), TrendGap::Rejected);
        // The first stamp, 14:03:28 at +02:00, is 12:03:28 UTC.
        QCOMPARE(trend.at(0).time, QDateTime(QDate(2024, 5, 1), QTime(12, 3, 28), QTimeZone::utc()).toMSecsSinceEpoch());
        // Four clock calls one second apart span 3000 ms.
        QCOMPARE(trend.at(3).time - trend.at(0).time, 3000);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Splitting on '\n' gives the header, the one recorded row, and an empty piece after the
        // final CR LF. The samples before the start and after the stop are absent.
        QCOMPARE(lines.size(), 3); // header, one row, the end
        // The row's time is the third clock call: after the first sample and the gap. Compensated
        // 5000000 under ZK1 prints as 5000, zero raw resistance and conductivity print as 0, ZK1
        // prints as 1, and the \r is left over from the CR LF.
        QCOMPARE(lines.at(1), QByteArray("2024-05-01T14:03:30+02:00;23,5;0;0;5000;5.000µS;1;0x1E05;1.0.0.8\r"));
    }
};

// Runs with a core application only, since nothing here needs a window or fonts.
QTEST_GUILESS_MAIN(TstTrendBuffer)
#include "tst_trendbuffer.moc"

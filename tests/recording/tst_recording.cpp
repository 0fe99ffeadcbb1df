// A recording opened for the trend chart: every row as a trend entry, its
// span, the UTC offsets it was written in and its checksums; and a
// recording with more rows than the chart keeps, thinned so that its
// extremes, its ends and its silences stay.

#include "recording/recording.h"
#include "recording/recordingtesting.h"

#include "app/numbertext.h"
#include "testing/files.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace recordingtesting;
namespace wire = tavix::wire;
using tavix::live::TrendEntry;
using tavix::recording::loadRecording;

namespace {

tavix::recording::DeviceOpener openerOf(const QByteArray &bytes)
{
    return [bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
}

qint64 msOf(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

// `count` rows a second apart with a flat line at 2.500 µS and 23,5 °C, but
// for the spikes at rows `high` and `low`, and a silence of a minute after row
// `silenceAfter`.
QList<Row> rowsWithSpikes(int count, int high, int low, int silenceAfter)
{
    QList<Row> rows;
    QDateTime time(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200));
    for (int i = 0; i < count; ++i) {
        const quint32 conductivity = i == high ? 4000000 : i == low ? 1000000 : 2500000;
        const quint16 temperature = i == high ? 300 : i == low ? 180 : 235;
        rows.append({time, sample(conductivity, temperature)});
        time = time.addSecs(i == silenceAfter ? 60 : 1);
    }
    return rows;
}

} // namespace

class TstRecording : public QObject
{
    Q_OBJECT

private slots:
    void everyRowBecomesAnEntry()
    {
        QList<Row> rows = steadyRows(5);
        rows[2].sample = sample(123456, 999, wire::LiveCellConstant::ZK001, 12);
        rows[3].checksum = 0x2A2A;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"nacht.csv"_s);
        QVERIFY(writeFile(path, recordingBytes(rows)));

        const tavix::recording::LoadedRecording loaded = loadRecording(path);
        QVERIFY(loaded.ok());
        const tavix::recording::Recording &r = *loaded.recording;
        QCOMPARE(r.name(), u"nacht.csv"_s);
        QCOMPARE(r.rows, 5);
        QVERIFY(!r.thinned);
        QCOMPARE(r.first, msOf(rows.first().time));
        QCOMPARE(r.last, msOf(rows.last().time));
        QCOMPARE(r.titles.value(4), u"LF kompensiert (µS/cm)"_s);
        QCOMPARE(r.trend.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const TrendEntry &e = r.trend.at(i);
            QCOMPARE(e.time, msOf(rows[i].time));
            QCOMPARE(e.conductivityCompRaw, rows[i].sample.conductivityCompRaw);
            QCOMPARE(e.temperatureRaw, rows[i].sample.temperatureRaw);
            QCOMPARE(e.rangeIndex, rows[i].sample.rangeIndex);
            QCOMPARE(e.cellConstant(), rows[i].sample.cellConstant);
            QVERIFY(!e.isGap() && !e.continuesLine());
        }
        const QList<tavix::recording::ChecksumUse> checksums{{0x1E05, 4}, {0x2A2A, 1}};
        QCOMPARE(r.checksums, checksums);
        QCOMPARE(r.firstRow.sample, rows.first().sample);
        QCOMPARE(r.offsets.distinct(), QList<int>{7200});
        QCOMPARE(thinnedText(r), QString());
    }

    // Summer time ends within the recording: the offsets say so, each time
    // keeps its own; the clock set back by hand keeps the line going forward.
    void offsetsAndTimeThatGoesBack()
    {
        // 2024-10-27 03:00 summer time is 02:00 winter time.
        const QList<Row> rows{
            {QDateTime(QDate(2024, 10, 27), QTime(2, 59, 58), QTimeZone(7200)), sample(1000)},
            {QDateTime(QDate(2024, 10, 27), QTime(2, 59, 59), QTimeZone(7200)), sample(1001)},
            {QDateTime(QDate(2024, 10, 27), QTime(2, 0, 0), QTimeZone(3600)), sample(1002)},
            {QDateTime(QDate(2024, 10, 27), QTime(2, 0, 1), QTimeZone(3600)), sample(1003)},
            {QDateTime(QDate(2024, 10, 27), QTime(1, 50, 0), QTimeZone(3600)), sample(1004)}, // set back
            {QDateTime(QDate(2024, 10, 27), QTime(2, 0, 3), QTimeZone(3600)), sample(1005)},
        };
        const tavix::recording::LoadedRecording loaded = loadRecording(openerOf(recordingBytes(rows)), u"x.csv"_s);
        QVERIFY(loaded.ok());
        const tavix::recording::Recording &r = *loaded.recording;
        const QList<tavix::live::ZoneOffset> changes{{msOf(rows[0].time), 7200}, {msOf(rows[2].time), 3600}};
        QCOMPARE(r.offsets.changes(), changes);
        QCOMPARE(r.offsets.at(msOf(rows[1].time)), 7200);
        QCOMPARE(r.offsets.at(msOf(rows[2].time)), 3600);
        QCOMPARE(r.trend.at(2).time - r.trend.at(1).time, 1000); // an hour of clock, a second of time
        QCOMPARE(r.trend.at(4).time, msOf(rows[3].time));
        QCOMPARE(r.trend.at(5).time, msOf(rows[5].time));
        QCOMPARE(r.last, msOf(rows[5].time));
    }

    void headerOnlyIsAnEmptyRecording()
    {
        const tavix::recording::LoadedRecording loaded = loadRecording(openerOf(recordingBytes({})), u"x.csv"_s);
        QVERIFY(loaded.ok());
        QVERIFY(loaded.recording->isEmpty());
        QVERIFY(loaded.recording->trend.isEmpty());
        QVERIFY(loaded.recording->offsets.isEmpty());
    }

    void damagedRowRefusesTheWholeRecording()
    {
        QByteArray bytes = recordingBytes(steadyRows(20));
        bytes.replace(";0x1E05;", ";0x1E0G;"); // every row; the first is named
        const tavix::recording::LoadedRecording loaded = loadRecording(openerOf(bytes), u"x.csv"_s);
        QVERIFY(!loaded.ok());
        QVERIFY(!loaded.recording);
        QCOMPARE(loaded.refusal.line, 2);
        QCOMPARE(loaded.refusal.title, u"Konfig-CRC"_s);
    }

    // More rows than the chart keeps: the ends, the spikes and the silence
    // stay; no more entries than allowed.
    void tooLargeIsThinnedKeepingExtremesAndSilences_data()
    {
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<int>("rows");
        QTest::newRow("ten slices") << 60 << 1000;
        QTest::newRow("one slice") << 6 << 200;
        QTest::newRow("many slices") << 600 << 5000;
    }

    void tooLargeIsThinnedKeepingExtremesAndSilences()
    {
        QFETCH(int, maxEntries);
        QFETCH(int, rows);
        const int high = rows / 3, low = rows / 3 + 1, silenceAfter = rows / 2;
        const QList<Row> written = rowsWithSpikes(rows, high, low, silenceAfter);
        const tavix::recording::LoadedRecording loaded =
            loadRecording(openerOf(recordingBytes(written)), u"x.csv"_s, maxEntries);
        QVERIFY(loaded.ok());
        const tavix::recording::Recording &r = *loaded.recording;
        QVERIFY(r.thinned);
        QCOMPARE(r.rows, rows);
        QVERIFY2(r.trend.size() <= maxEntries, qPrintable(QString::number(r.trend.size())));
        QCOMPARE(r.trend.at(0).time, msOf(written.first().time));
        QCOMPARE(r.trend.last().time, msOf(written.last().time));

        quint32 highest = 0, lowest = UINT32_MAX;
        quint16 warmest = 0, coldest = UINT16_MAX;
        int unbroken = 0;
        for (qsizetype i = 0; i < r.trend.size(); ++i) {
            const TrendEntry &e = r.trend.at(i);
            highest = std::max(highest, e.conductivityCompRaw);
            lowest = std::min(lowest, e.conductivityCompRaw);
            warmest = std::max(warmest, e.temperatureRaw);
            coldest = std::min(coldest, e.temperatureRaw);
            if (i > 0)
                QVERIFY(e.time >= r.trend.at(i - 1).time);
            // Every entry continues the line but the first and the one after the silence.
            const bool afterSilence = i > 0 && e.time > msOf(written[silenceAfter].time)
                && r.trend.at(i - 1).time <= msOf(written[silenceAfter].time);
            QCOMPARE(e.continuesLine(), i > 0 && !afterSilence);
            unbroken += afterSilence ? 1 : 0;
        }
        QCOMPARE(unbroken, 1);
        QCOMPARE(highest, 4000000u);
        QCOMPARE(lowest, 1000000u);
        QCOMPARE(warmest, quint16(300));
        QCOMPARE(coldest, quint16(180));
        QCOMPARE(thinnedText(r, maxEntries),
                 u"Die Aufzeichnung hat %1 Zeilen, der Verlauf fasst %2. Sie wird ausgedünnt gezeigt: von jedem kurzen "
                 "Zeitabschnitt die erste und die letzte Zeile und die mit dem höchsten und dem niedrigsten Wert. Am "
                 "Cursor stehen die Werte der nächsten gezeigten Zeile."_s.arg(tavix::formatNumber(rows, 0),
                                                                              tavix::formatNumber(maxEntries, 0)));
    }

    // Rows that compare by their value per cm, whatever the cell constant.
    void thinningComparesValuesPerCm()
    {
        QList<Row> rows = steadyRows(100);
        // 30.000 nS of a ZK 001 cell is 300 nS per cm, below the others' 2.500 µS;
        // 3.000.000 nS of a ZK 01 cell is 300 µS per cm, also below.
        rows[40].sample = sample(30000, 235, wire::LiveCellConstant::ZK001, 5);
        rows[70].sample = sample(3000000, 235, wire::LiveCellConstant::ZK01, 5);
        const tavix::recording::LoadedRecording loaded = loadRecording(openerOf(recordingBytes(rows)), u"x.csv"_s, 6);
        QVERIFY(loaded.ok());
        bool lowKept = false;
        for (qsizetype i = 0; i < loaded.recording->trend.size(); ++i)
            lowKept |= loaded.recording->trend.at(i).conductivityCompRaw == 30000;
        QVERIFY(lowKept);
    }

    // The file grew shorter between the two passes: refused, not half shown.
    void fileChangedBetweenThePasses()
    {
        const QByteArray whole = recordingBytes(steadyRows(50));
        int opened = 0;
        const auto open = [&] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(opened++ == 0 ? whole : whole.left(whole.lastIndexOf('\n', whole.size() / 2) + 1));
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        };
        const tavix::recording::LoadedRecording loaded = loadRecording(open, u"x.csv"_s, 6);
        QVERIFY(!loaded.ok());
        QCOMPARE(tavix::recording::refusalText(loaded.refusal, u"x.csv"_s).section(u'\n', 2),
                 u"Die Datei wurde während des Lesens verändert."_s);
    }

    void summaryKeepsNoEntries()
    {
        const tavix::recording::LoadedRecording summary =
            tavix::recording::summarizeRecording(openerOf(recordingBytes(steadyRows(300))), u"x.csv"_s);
        QVERIFY(summary.ok());
        QCOMPARE(summary.recording->rows, 300);
        QVERIFY(summary.recording->trend.isEmpty());
        QVERIFY(!summary.recording->thinned);
        QCOMPARE(summary.recording->last - summary.recording->first, 299000);
    }
};

QTEST_GUILESS_MAIN(TstRecording)
#include "tst_recording.moc"

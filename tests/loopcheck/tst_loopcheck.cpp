// The loop check without a window: its points, the judgement of readings
// against the span, the outcome, and what it leaves behind.

#include "loopcheck/loopcheck.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;
namespace loop = tavix::loopcheck;
using loop::Signal;
using loop::Verdict;

// Registers Signal with the meta-type system, which QTest::addColumn<Signal> and QFETCH need in
// order to carry it as a data column.
Q_DECLARE_METATYPE(tavix::loopcheck::Signal)

class TstLoopCheck : public QObject
{
    Q_OBJECT

private slots:
    // Both outputs carry one current: each range's points, each output
    // judged at its own.
    void pointsOfBothRanges_data()
    {
        QTest::addColumn<Signal>("first");
        QTest::addColumn<Signal>("second");
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QList<bool>>("firstChecked");
        QTest::addColumn<QList<bool>>("secondChecked");
        // Every point is checked for both outputs when both share one range; only the mixed row
        // needs per-point flags.
        const QList<bool> all{true, true, true, true, true};
        QTest::newRow("both 4..20") << Signal::FourTo20 << Signal::FourTo20 << QList<double>{4, 8, 12, 16, 20} << all
                                    << all;
        QTest::newRow("both 0..20") << Signal::ZeroTo20 << Signal::ZeroTo20 << QList<double>{0, 5, 10, 15, 20} << all
                                    << all;
        // The two ranges' points are merged in ascending order, each current once: 4..20's 4, 8,
        // 12, 16, 20 and 0..20's 0, 5, 10, 15, 20 give nine points. Only 20 mA belongs to both, so
        // it is the one point with both flags true.
        QTest::newRow("4..20 and 0..20") << Signal::FourTo20 << Signal::ZeroTo20
                                         << QList<double>{0, 4, 5, 8, 10, 12, 15, 16, 20}
                                         << QList<bool>{false, true, false, true, false, true, false, true, true}
                                         << QList<bool>{true, false, true, false, true, false, true, false, true};
    }

    void pointsOfBothRanges()
    {
        QFETCH(Signal, first);
        QFETCH(Signal, second);
        QFETCH(QList<double>, points);
        QFETCH(QList<bool>, firstChecked);
        QFETCH(QList<bool>, secondChecked);
        // The second argument is the tolerance in percent of span.
        const loop::LoopCheck check({first, second}, 0.5);
        QList<double> mA;
        // One flag list per output, index 0 for the first output and 1 for the second.
        QList<bool> checked[2];
        for (const loop::Point &p : check.points()) {
            mA << p.milliAmp;
            checked[0] << p.checked[0];
            checked[1] << p.checked[1];
        }
        QCOMPARE(mA, points);
        QCOMPARE(checked[0], firstChecked);
        QCOMPARE(checked[1], secondChecked);
    }

    // The error in percent of each output's own span: 16 mA for 4..20, 20 mA
    // for 0..20; within the tolerance, its edge included, is a pass.
    void readingsAgainstTheSpan_data()
    {
        QTest::addColumn<Signal>("signal");
        QTest::addColumn<double>("reading"); // at the first point
        QTest::addColumn<double>("percent");
        // Held as int and cast back, because only Signal is declared as a meta-type here.
        QTest::addColumn<int>("verdict");
        QTest::newRow("4..20 exact") << Signal::FourTo20 << 4.0 << 0.0 << int(Verdict::Pass);
        // 4.08 mA against 4 mA is 0.08 mA, and 0.08 / 16 × 100 = 0.5 %, exactly the tolerance,
        // which still passes.
        QTest::newRow("4..20 at the edge") << Signal::FourTo20 << 4.08 << 0.5 << int(Verdict::Pass);
        // 0.081 / 16 × 100 = 0.50625 %, just past the edge.
        QTest::newRow("4..20 just over") << Signal::FourTo20 << 4.081 << 0.50625 << int(Verdict::Fail);
        // -0.1 / 16 × 100 = -0.625 %. The sign is kept and the size is judged.
        QTest::newRow("4..20 low") << Signal::FourTo20 << 3.9 << -0.625 << int(Verdict::Fail);
        // Over the 20 mA span, 0.08 / 20 × 100 = 0.4 %.
        QTest::newRow("0..20 0,08 mA") << Signal::ZeroTo20 << 0.08 << 0.4 << int(Verdict::Pass);
        QTest::newRow("0..20 at the edge") << Signal::ZeroTo20 << 0.1 << 0.5 << int(Verdict::Pass);
    }

    void readingsAgainstTheSpan()
    {
        QFETCH(Signal, signal);
        QFETCH(double, reading);
        QFETCH(double, percent);
        QFETCH(int, verdict);
        loop::LoopCheck check({signal, signal}, 0.5);
        const double nominal = check.points().first().milliAmp;
        // Only output 1 carries the reading under test. Output 2 reads the nominal current, so it
        // must pass.
        QVERIFY(check.record({reading, nominal}));
        const loop::OutputResult &r = check.points().first().out[0];
        // QCOMPARE of doubles uses qFuzzyCompare, which cannot match a value of zero. Shifting
        // both sides by 1 makes the exact row's 0 comparable.
        QCOMPARE(r.error + 1.0, reading - nominal + 1.0);
        QCOMPARE(r.errorPercent + 1.0, percent + 1.0);
        QCOMPARE(int(r.verdict), verdict);
        QCOMPARE(check.points().first().out[1].verdict, Verdict::Pass);
    }

    void aPointNeedsItsReadings()
    {
        loop::LoopCheck check({Signal::FourTo20, Signal::ZeroTo20}, 0.5);
        // With 4..20 and 0..20 the first point is 0 mA, a point of output 2 alone.
        QCOMPARE(check.currentTenths(), quint8(0)); // 0 mA: output 2 only
        // A point is refused until every output checked at it has a reading.
        QVERIFY(!check.record({std::nullopt, std::nullopt}));
        // Output 2's reading alone completes the 0 mA point, and the check moves on to 4 mA (40
        // tenths).
        QVERIFY(check.record({std::nullopt, 0.01}));
        QCOMPARE(check.currentTenths(), quint8(40));
        // At 4 mA only output 1 is checked, so a reading for output 2 alone is refused and the
        // check stays at point 1.
        QVERIFY(!check.record({std::nullopt, 4.1}));
        QCOMPARE(check.current(), 1);
        // A reading left out for an output not checked at the point is accepted, and that output
        // is marked NotChecked.
        QVERIFY(check.record({4.0, std::nullopt})); // 4 mA is not a point of 0..20
        QCOMPARE(check.points().at(1).out[1].verdict, Verdict::NotChecked);
    }

    // Passed only when every point was read and within tolerance.
    void outcome_data()
    {
        // Each character is one step on the check, taken at its current point.
        QTest::addColumn<QString>("steps"); // p: pass, f: fail, s: skip, a: abandon
        QTest::addColumn<int>("outcome");
        QTest::newRow("all pass") << u"ppppp"_s << int(loop::Outcome::Passed);
        QTest::newRow("one fails") << u"ppfpp"_s << int(loop::Outcome::Failed);
        QTest::newRow("one skipped") << u"ppspp"_s << int(loop::Outcome::Incomplete);
        QTest::newRow("all skipped") << u"sssss"_s << int(loop::Outcome::Incomplete);
        // Abandoning leaves points unread, so earlier passes still give Incomplete.
        QTest::newRow("abandoned after passes") << u"ppa"_s << int(loop::Outcome::Incomplete);
        // A failure already recorded outranks the abandonment.
        QTest::newRow("abandoned after a fail") << u"pfa"_s << int(loop::Outcome::Failed);
    }

    void outcome()
    {
        QFETCH(QString, steps);
        QFETCH(int, outcome);
        loop::LoopCheck check({Signal::FourTo20, Signal::FourTo20}, 0.5);
        for (QChar step : steps) {
            // Once the check has finished, no current point is looked up and 0 is used.
            const double mA = check.finished() ? 0 : check.points().at(check.current()).milliAmp;
            // A pass gives both outputs the nominal current. A fail puts output 2 1 mA high: 1 /
            // 16 × 100 = 6.25 %.
            if (step == u'p')
                check.record({mA, mA});
            else if (step == u'f')
                check.record({mA, mA + 1});
            else if (step == u's')
                check.skip();
            else
                check.abandon();
        }
        QCOMPARE(int(check.outcome()), outcome);
    }

    void typedReadings_data()
    {
        QTest::addColumn<QString>("typed");
        // A refused text yields no value, so value_or(-1.0) stands for "refused" in the expected
        // column.
        QTest::addColumn<double>("value"); // -1: refused
        QTest::addColumn<QString>("problem");
        QTest::newRow("decimal comma") << u"12,03"_s << 12.03 << QString();
        QTest::newRow("point") << u" 4.5 "_s << 4.5 << QString();
        QTest::newRow("with unit") << u"20,0 mA"_s << 20.0 << QString();
        // 25 mA is the top of the accepted range, and -0.5 mA its bottom. Both edges are accepted.
        QTest::newRow("25 mA") << u"25"_s << 25.0 << QString();
        QTest::newRow("empty") << QString() << -1.0 << u"Bitte einen Messwert in mA eintragen."_s;
        QTest::newRow("letters") << u"zwölf"_s << -1.0
                                 << u"Das ist keine Zahl. Bitte den Messwert in mA mit Dezimalkomma eintragen, z. B. 12,03."_s;
        QTest::newRow("two commas") << u"1,2,3"_s << -1.0
                                    << u"Das ist keine Zahl. Bitte den Messwert in mA mit Dezimalkomma eintragen, z. B. 12,03."_s;
        QTest::newRow("a meter's offset below 0 mA") << u"-0,05"_s << -0.05 << QString();
        QTest::newRow("-0,5 mA") << u"-0,5"_s << -0.5 << QString();
        QTest::newRow("meter the wrong way round") << u"-4,01"_s << -1.0
                                                   << u"Unter −0,5 mA liest das Messgerät verpolt: bitte die Anschlüsse tauschen."_s;
        // -0.51 lies just below the -0.5 mA limit and is refused.
        QTest::newRow("just below -0,5 mA") << u"-0,51"_s << -1.0
                                            << u"Unter −0,5 mA liest das Messgerät verpolt: bitte die Anschlüsse tauschen."_s;
        QTest::newRow("above 25") << u"25,01"_s << -1.0 << u"Über 25 mA ist kein Messwert einer 0–20-mA-Schleife."_s;
        // A non-finite value is refused as not a number.
        QTest::newRow("not finite") << u"inf"_s << -1.0
                                    << u"Das ist keine Zahl. Bitte den Messwert in mA mit Dezimalkomma eintragen, z. B. 12,03."_s;
    }

    void typedReadings()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, problem);
        const loop::TypedReading r = loop::parseReading(typed);
        QCOMPARE(r.problem, problem);
        QCOMPARE(r.value.value_or(-1.0), value);
    }

    // The record: in the journal's JSON, read back as lines, and as CSV.
    void whatACheckLeavesBehind()
    {
        loop::LoopCheck check({Signal::FourTo20, Signal::FourTo20}, 0.5);
        // Point 1 is 4 mA. Output 2 reads 0.31 mA high: 0.31 / 16 × 100 = 1.9375 %, a fail. Output
        // 1 is 0.01 / 16 × 100 = 0.0625 %, a pass.
        check.record({4.01, 4.31});
        // The 8 mA point is skipped, and the abandonment leaves 12, 16 and 20 mA unread.
        check.skip();
        check.abandon();
        loop::Record record;
        // The 3600 s offset appears in the CSV time as +01:00.
        record.time = QDateTime(QDate(2026, 12, 17), QTime(14, 3, 27), QTimeZone(3600));
        // The semicolon and quotes make the CSV quote the field and double its quotes.
        record.technician = u"Anna Berg; Team \"Nord\""_s;
        record.sources = {u"LF"_s, u"Temperatur"_s};
        // The CSV shows the first two parts joined by a space.
        record.device = {u"QOB"_s, u"Tavix-2xAnalog"_s, {}};
        record.configChecksum = 0x1E05;

        const QJsonObject json = loop::recordJson(check, record);
        // The failure at 4 mA outranks the abandonment, so the outcome is "failed" rather than
        // incomplete.
        QCOMPARE(json.value(u"outcome"_s).toString(), u"failed"_s);
        const QJsonObject first = json.value(u"points"_s).toArray().at(0).toObject();
        QCOMPARE(first.value(u"out2"_s).toObject().value(u"verdict"_s).toString(), u"fail"_s);
        QCOMPARE(first.value(u"out2"_s).toObject().value(u"percent"_s).toDouble(), 1.9375);
        QCOMPARE(json.value(u"points"_s).toArray().at(1).toObject().value(u"out1"_s).toObject().value(u"verdict"_s).toString(),
                 u"skipped"_s);

        const QStringList lines = loop::summaryLines(json);
        QCOMPARE(lines.mid(0, 3), (QStringList{u"Techniker: Anna Berg; Team \"Nord\""_s, u"Ergebnis: Nicht bestanden"_s,
                                               u"Toleranz: 0,5 % der Spanne"_s}));
        // Percents are rounded to two places with a decimal comma and a sign: 0.0625 gives +0,06
        // and 1.9375 gives +1,94.
        QCOMPARE(lines.at(3), u"4 mA: Ausgang 1 4,01 mA (+0,06 %) in Ordnung · Ausgang 2 4,31 mA (+1,94 %) Fehler"_s);
        QCOMPARE(lines.at(4), u"8 mA: Ausgang 1 übersprungen · Ausgang 2 übersprungen"_s);

        const QStringList csv = loop::csvLines(check, record);
        // Five points with two outputs each give ten lines. The header is separate and comes from
        // csvHeader.
        QCOMPARE(csv.size(), 10); // five points, two outputs each
        QCOMPARE(csv.at(1), u"2026-12-17T14:03:27+01:00;\"Anna Berg; Team \"\"Nord\"\"\";QOB Tavix-2xAnalog;0x1E05;0,5;4;2;"
                             "4..20mA;Temperatur;4,31;0,31;1,9375;Fehler"_s);
        QCOMPARE(csv.at(4), u"2026-12-17T14:03:27+01:00;\"Anna Berg; Team \"\"Nord\"\"\";QOB Tavix-2xAnalog;0x1E05;0,5;12;1;"
                             "4..20mA;LF;;;;Unvollständig"_s);
        // Twelve separators give thirteen columns, as many as each data line has.
        QCOMPARE(loop::csvHeader().count(u';'), 12);
    }
};

// No QApplication is created, since nothing here needs an event loop or widgets.
QTEST_APPLESS_MAIN(TstLoopCheck)
#include "tst_loopcheck.moc"

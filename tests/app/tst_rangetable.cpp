/*
 * Checks the range table and the LED gap rules. For each of the twenty range indexes, rows()
 * compares the entry text and the derived full scale, unit, decimals, LED step and unit factor
 * from applyRangeRules. It also checks the three button looks, the edit limits for the four LED
 * fields, and which cell constant ends up selected when each of the three was selected before.
 * Indexes outside the table must keep the previous derived values. ledRuleA and ledRuleB are
 * tested on their own, including values where double rounding noise must not count as a gap that
 * is too small.
 */
#include "app/ledrules.h"
#include "app/rangetable.h"

#include <QTest>

using namespace tavix;

// Registering the enum lets it serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(tavix::CellConstantChoice)

namespace {
// Compact notation for the button looks: n normal, r red, o off, b off+blue.
QString looks(const std::array<ButtonLook, 3> &buttons)
{
    QString text;
    for (ButtonLook look : buttons) {
        switch (look) {
        case ButtonLook::Normal: text += QLatin1Char('n'); break;
        case ButtonLook::Red: text += QLatin1Char('r'); break;
        case ButtonLook::Off: text += QLatin1Char('o'); break;
        case ButtonLook::OffBlue: text += QLatin1Char('b'); break;
        }
    }
    return text;
}

// Short aliases keep each row of the table on one line.
constexpr CellConstantChoice ZK1 = CellConstantChoice::ZK1;
constexpr CellConstantChoice ZK01 = CellConstantChoice::ZK01;
constexpr CellConstantChoice ZK001 = CellConstantChoice::ZK001;
constexpr CellConstantChoice None = CellConstantChoice::None;
} // namespace

class TestRangeTable : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("looks");
        // What is selected afterwards when ZK 1, ZK 01 or ZK 001 was selected.
        QTest::addColumn<CellConstantChoice>("from1");
        QTest::addColumn<CellConstantChoice>("from01");
        QTest::addColumn<CellConstantChoice>("from001");

        // Each row is named "index entry", such as "11 50µS". The values are streamed in the same
        // order as the addColumn calls, which QTest requires. The entry and unit go through
        // fromUtf8 so that µ survives.
        const auto row = [](int i, const char *entry, int fs, const char *unit, int dec, double step,
                            int factor, const char *look, CellConstantChoice a, CellConstantChoice b,
                            CellConstantChoice c) {
            QTest::addRow("%d %s", i, entry) << i << QString::fromUtf8(entry) << fs << QString::fromUtf8(unit)
                                             << dec << step << factor << QString::fromLatin1(look) << a << b << c;
        };
        // In the table, a full scale of 100 to 200 uses 1 decimal with step 0.5, 10 to 50 uses 2
        // decimals with step 0.05, and thousands use 0 decimals with step 5. The factor is 1000000
        // for mS, 1000 for µS and 1 for nS.
        row(0, "200mS", 200, "mS", 1, 0.5, 1000000, "noo", ZK1, ZK1, ZK1);
        row(1, "100mS", 100, "mS", 1, 0.5, 1000000, "noo", ZK1, ZK1, ZK1);
        row(2, "50mS", 50, "mS", 2, 0.05, 1000000, "noo", ZK1, ZK1, ZK1);
        row(3, "20mS", 20, "mS", 2, 0.05, 1000000, "noo", ZK1, ZK1, ZK1);
        row(4, "10mS", 10, "mS", 2, 0.05, 1000000, "noo", ZK1, ZK1, ZK1);
        row(5, "5.000µS", 5000, "µS", 0, 5, 1000, "noo", ZK1, ZK1, ZK1);
        row(6, "2.000µS", 2000, "µS", 0, 5, 1000, "noo", ZK1, ZK1, ZK1);
        // From row 7 on, the choices stop being forced to ZK1. ZK01 stays available on rows 7 to
        // 13, ZK001 on rows 10 to 19, and from row 14 only ZK001 remains.
        row(7, "1.000µS", 1000, "µS", 0, 5, 1000, "nro", ZK1, ZK01, ZK1);
        row(8, "500µS", 500, "µS", 1, 0.5, 1000, "rno", ZK1, ZK01, ZK1);
        row(9, "200µS", 200, "µS", 1, 0.5, 1000, "rno", ZK1, ZK01, ZK1);
        row(10, "100µS", 100, "µS", 1, 0.5, 1000, "rnn", ZK1, ZK01, ZK001);
        row(11, "50µS", 50, "µS", 2, 0.05, 1000, "brn", ZK001, ZK01, ZK001);
        row(12, "20µS", 20, "µS", 2, 0.05, 1000, "brn", ZK001, ZK01, ZK001);
        row(13, "10µS", 10, "µS", 2, 0.05, 1000, "brn", ZK001, ZK01, ZK001);
        row(14, "5.000nS", 5000, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
        row(15, "2.000nS", 2000, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
        row(16, "1.000nS", 1000, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
        row(17, "500nS", 500, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
        row(18, "200nS", 200, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
        row(19, "100nS", 100, "nS", 0, 5, 1, "bbn", ZK001, ZK001, ZK001);
    }

    void rows()
    {
        QFETCH(int, index);
        QFETCH(QString, entry);
        QFETCH(int, fullScale);
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QFETCH(double, step);
        QFETCH(int, factor);
        QFETCH(QString, looks);
        QFETCH(CellConstantChoice, from1);
        QFETCH(CellConstantChoice, from01);
        QFETCH(CellConstantChoice, from001);

        QCOMPARE(rangeEntryText(index), entry);
        // An empty RangeDerived is passed because every value inside the table comes from the
        // index, not from the previous state.
        const RangeApplication a = applyRangeRules(index, ZK1, RangeDerived{});
        QCOMPARE(a.derived.fullScale, fullScale);
        QCOMPARE(a.derived.unitText, unit);
        QCOMPARE(a.derived.decimals, decimals);
        QCOMPARE(a.derived.ledStep, step);
        QCOMPARE(a.derived.unitFactor, factor);
        QCOMPARE(::looks(a.buttons), looks);

        // LED limits follow full scale and step; "grün von" goes up to the full scale.
        QCOMPARE(a.redFrom, (EditLimits{decimals, 0, fullScale - 2 * step}));
        QCOMPARE(a.redTo, (EditLimits{decimals, 2 * step, double(fullScale)}));
        QCOMPARE(a.greenFrom, (EditLimits{decimals, 0, double(fullScale)}));
        QCOMPARE(a.greenTo, (EditLimits{decimals, 2 * step, double(fullScale)}));

        const auto after = [&](CellConstantChoice selected) {
            // An empty select means the selection is left alone, so value_or yields the constant
            // that stays selected.
            return applyRangeRules(index, selected, RangeDerived{}).select.value_or(selected);
        };
        QCOMPARE(after(ZK1), from1);
        QCOMPARE(after(ZK01), from01);
        QCOMPARE(after(ZK001), from001);
    }

    void outsideTheTableKeepsThePreviousValues()
    {
        // Row 0 gives the previous state: 200 mS, 1 decimal, step 0.5.
        const RangeDerived previous = applyRangeRules(0, ZK1, {}).derived;
        // These are one index below the table, one just past its last row and one far beyond it.
        for (int index : {-1, 20, 255}) {
            const RangeApplication a = applyRangeRules(index, ZK001, previous);
            QCOMPARE(a.derived, previous);
            QCOMPARE(looks(a.buttons), QStringLiteral("nnn"));
            QVERIFY(!a.select);
            // 199 is the row-0 limit, 200 − 2 × 0.5, which shows that the limits also keep using
            // the previous values.
            QCOMPARE(a.redFrom.maximum, 199.0);
        }
        // Before any range was applied the step follows the zero decimals.
        QCOMPARE(applyRangeRules(-1, None, {}).derived.ledStep, 5.0);
    }

    void ledRules_data()
    {
        QTest::addColumn<bool>("ruleA");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("result"); // NaN: nothing to change

        const double none = qQNaN();
        // Rule A lifts "to" to from + 2·step when the gap is smaller. For example, 2998 + 2 × 5 =
        // 3008 > 3000, so the result is 3008, while 2990 + 10 equals 3000 exactly and is kept.
        QTest::newRow("A moves bis up") << true << 2998.0 << 3000.0 << 5.0 << 3008.0;
        QTest::newRow("A exact gap keeps") << true << 2990.0 << 3000.0 << 5.0 << none;
        QTest::newRow("A wide gap keeps") << true << 0.0 << 3000.0 << 5.0 << none;
        QTest::newRow("A half step") << true << 150.0 << 150.5 << 0.5 << 151.0;
        // 0.2 + 2 * 0.05 is 0.30000000000000004 in doubles: still exactly two steps.
        QTest::newRow("A binary noise") << true << 0.2 << 0.3 << 0.05 << none;
        // Rule B lowers "from" to to − 2·step when the gap is smaller. For example, 1000 − 10 =
        // 990 < 2000, and 5000 − 10 equals 4990 exactly, so nothing changes.
        QTest::newRow("B moves von down") << false << 2000.0 << 1000.0 << 5.0 << 990.0;
        QTest::newRow("B exact gap keeps") << false << 4990.0 << 5000.0 << 5.0 << none;
        QTest::newRow("B green example") << false << 3000.0 << 100.0 << 5.0 << 90.0;
        // 0.11 - 2 * 0.05 is 0.009999999999999995, 1.2 - 2 * 0.5 is 0.19999999999999996.
        QTest::newRow("B binary noise") << false << 0.01 << 0.11 << 0.05 << none;
        QTest::newRow("B binary noise, half steps") << false << 0.2 << 1.2 << 0.5 << none;
    }

    void ledRules()
    {
        QFETCH(bool, ruleA);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, step);
        QFETCH(double, result);
        const std::optional<double> answer = ruleA ? ledRuleA(from, to, step) : ledRuleB(from, to, step);
        // NaN marks "no change expected". qIsNaN is needed because NaN never compares equal, not
        // even to itself.
        if (qIsNaN(result)) {
            QVERIFY(!answer);
        } else {
            QVERIFY(answer);
            QCOMPARE(*answer, result);
        }
    }
};

// No application object is created; the rules are plain functions.
QTEST_APPLESS_MAIN(TestRangeTable)
#include "tst_rangetable.moc"

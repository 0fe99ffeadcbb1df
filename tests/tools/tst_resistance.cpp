#include "tools/resistance.h"

#include <QLocale>
#include <QTest>

using tavix::tools::ConductanceText;

class TstResistance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conductance_data();
    void conductance();
};

void TstResistance::initTestCase()
{
    // The decimal comma must not come from the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstResistance::conductance_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");

    // Known results of the keypad.
    QTest::newRow("1") << "1" << QStringLiteral("1000 mS");
    QTest::newRow("47") << "47" << QStringLiteral("21,2765957446809 mS");
    QTest::newRow("1000") << "1000" << QStringLiteral("1 mS");
    // Divided first, then scaled: 1000/R would end in ...461 and ...455.
    QTest::newRow("104") << "104" << QStringLiteral("9,61538461538462 mS");
    QTest::newRow("220") << "220" << QStringLiteral("4,54545454545454 mS");
    QTest::newRow("1111 stays mS above 0.9") << "1111" << QStringLiteral("0,9000900090009 mS");
    QTest::newRow("1112 falls to µS") << "1112" << QStringLiteral("899,280575539568 µS");
    QTest::newRow("2000") << "2000" << QStringLiteral("500 µS");
    QTest::newRow("470000") << "470000" << QStringLiteral("2,12765957446809 µS");
    QTest::newRow("1 MOhm") << "1000000" << QStringLiteral("1 µS");
    QTest::newRow("10 MOhm is just below 0.1 µS") << "10000000" << QStringLiteral("100 nS");
    QTest::newRow("1 GOhm") << "1000000000" << QStringLiteral("1 nS");
    QTest::newRow("exponent form") << "100000000000000000000" << QStringLiteral("1E-11 nS");

    // Leading zeros count for nothing: "0005" is 5 ohms.
    QTest::newRow("leading zeros") << "0005" << QStringLiteral("200 mS");

    // Zero ohms has no finite conductance; no "inf" on screen.
    QTest::newRow("single 0") << "0" << QStringLiteral("0 Ohm: kein endlicher Leitwert");
    QTest::newRow("only zeros") << "000000" << QStringLiteral("0 Ohm: kein endlicher Leitwert");

    // Longer than a double holds: read as infinite ohms, no crash.
    QTest::newRow("overflow") << QString(QLatin1Char('1') + QString(400, QLatin1Char('0')))
                              << QStringLiteral("0 nS");

    // Not from the keypad, but callers from code get a text, not a number.
    QTest::newRow("empty") << "" << tavix::tools::invalidEntryText();
    QTest::newRow("letter") << "12a" << tavix::tools::invalidEntryText();
    QTest::newRow("sign") << "-5" << tavix::tools::invalidEntryText();
    QTest::newRow("comma") << "1,5" << tavix::tools::invalidEntryText();
}

void TstResistance::conductance()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(ConductanceText(digits), expected);
}

QTEST_APPLESS_MAIN(TstResistance)
#include "tst_resistance.moc"

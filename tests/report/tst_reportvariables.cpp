// The report variables from a snapshot of the controls: every name of the
// table, the crossed LED variables, and the names the program does not know.

#include "report/reportvariables.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavix::report::ReportControls;

Q_DECLARE_METATYPE(ReportControls)

namespace {

// Every field differs from the others, so a value taken from the wrong
// control shows.
ReportControls screen()
{
    ReportControls c;
    c.deviceName = u"Tavix-2x Analog"_s;
    c.currentFileName = u"C:\\Anlagen\\anlage3.qob"_s;
    c.version = u"1.0.0.8"_s;
    c.fullScale = 5000;
    c.unitText = u"µS"_s;
    c.zk1 = true;
    c.cellConstantAdjust = -1.5;
    c.compNatural = false;
    c.linearCoefficient = u"3,0"_s;
    c.ref20 = true;
    c.redMin = u"2000"_s;
    c.redMax = u"5000"_s;
    c.greenMin = u"0"_s;
    c.greenMax = u"3000"_s;
    c.analog1Source = 0;
    c.analog1Signal = 0;
    c.analog2Source = 1;
    c.analog2Signal = 1;
    c.sourceConductivity = u"LF"_s;
    c.sourceTemperature = u"Temperatur"_s;
    return c;
}

template <typename Change>
ReportControls screenWith(Change change)
{
    ReportControls c = screen();
    change(c);
    return c;
}

} // namespace

class TstReportVariables : public QObject
{
    Q_OBJECT

private slots:
    void value_data()
    {
        QTest::addColumn<ReportControls>("controls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const ReportControls c = screen();
        QTest::newRow("Gereat") << c << u"Gereat"_s << u"Tavix-2x Analog"_s;
        QTest::newRow("Caption") << c << u"Caption"_s << u"C:\\Anlagen\\anlage3.qob"_s;
        QTest::newRow("Filename") << c << u"Filename"_s << u"C:\\Anlagen\\anlage3.qob"_s;
        QTest::newRow("Version") << c << u"Version"_s << u"1.0.0.8"_s;
        QTest::newRow("MBAW without grouping") << c << u"MBAW"_s << u"0..5000µS"_s;
        QTest::newRow("ZK 1") << c << u"ZK"_s << u"1"_s;
        QTest::newRow("ZK 01") << screenWith([](auto &c) { c.zk1 = false; c.zk01 = true; }) << u"ZK"_s << u"01"_s;
        QTest::newRow("ZK 001") << screenWith([](auto &c) { c.zk1 = false; c.zk001 = true; }) << u"ZK"_s << u"001"_s;
        QTest::newRow("ZK, the last selected wins") << screenWith([](auto &c) { c.zk01 = true; c.zk001 = true; })
                                                    << u"ZK"_s << u"001"_s;
        QTest::newRow("ZK, none selected") << screenWith([](auto &c) { c.zk1 = false; }) << u"ZK"_s << u"1"_s;
        QTest::newRow("ZK Abgl") << c << u"ZK Abgl"_s << u"-1,5%"_s;
        QTest::newRow("ZK Abgl, no trailing zeros") << screenWith([](auto &c) { c.cellConstantAdjust = 2; })
                                                    << u"ZK Abgl"_s << u"2%"_s;
        QTest::newRow("TkNatLin linear") << c << u"TkNatLin"_s << u"Lin 3,0%"_s;
        QTest::newRow("TkNatLin natural ignores the coefficient")
            << screenWith([](auto &c) { c.compNatural = true; }) << u"TkNatLin"_s << u"Nat"_s;
        QTest::newRow("RefTemp 20") << c << u"RefTemp"_s << u"20°"_s;
        QTest::newRow("RefTemp otherwise 25") << screenWith([](auto &c) { c.ref20 = false; }) << u"RefTemp"_s
                                              << u"25°"_s;
        // Crossed: named for green, they carry the red row, and the reverse.
        QTest::newRow("LED_gruen_min is red from") << c << u"LED_gruen_min"_s << u"2000µS"_s;
        QTest::newRow("LED_gruen_max is red to") << c << u"LED_gruen_max"_s << u"5000µS"_s;
        QTest::newRow("LED_rot_min is green from") << c << u"LED_rot_min"_s << u"0µS"_s;
        QTest::newRow("LED_rot_max is green to") << c << u"LED_rot_max"_s << u"3000µS"_s;
        QTest::newRow("ANALQuelle item 0") << c << u"ANALQuelle"_s << u"LF"_s;
        QTest::newRow("ANALSignal item 0") << c << u"ANALSignal"_s << u"0..20mA"_s;
        QTest::newRow("ANALQuelle2 item 1") << c << u"ANALQuelle2"_s << u"Temperatur"_s;
        QTest::newRow("ANALSignal2 item 1") << c << u"ANALSignal2"_s << u"4..20mA"_s;
        QTest::newRow("no source selected") << screenWith([](auto &c) { c.analog1Source = -1; }) << u"ANALQuelle"_s
                                            << u"Temperatur"_s;
        QTest::newRow("no signal selected") << screenWith([](auto &c) { c.analog2Signal = -1; }) << u"ANALSignal2"_s
                                            << u"4..20mA"_s;
        QTest::newRow("case counts") << c << u"gereat"_s << u"Var n/f:\"gereat\""_s;
        QTest::newRow("unknown name") << c << u"Datum"_s << u"Var n/f:\"Datum\""_s;
        QTest::newRow("empty name") << c << QString() << u"Var n/f:\"\""_s;
    }

    void value()
    {
        QFETCH(ReportControls, controls);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(tavix::report::variableValue(name, controls), value);
    }

    // The names the designer offers are the names the program answers.
    void everyListedNameIsAnswered()
    {
        for (const QString &name : tavix::report::variableNames())
            QVERIFY2(!tavix::report::variableValue(name, screen()).startsWith(u"Var n/f:"_s), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TstReportVariables)
#include "tst_reportvariables.moc"

// The report variables from a snapshot of the controls: every name of the
// table, the crossed LED variables, and the names the program does not know.

#include "report/reportvariables.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tavix::report::ReportControls;

// Lets a whole ReportControls snapshot travel in a QTest data column: addColumn and QFETCH keep it
// in a QVariant, which needs the type known to the meta-type system.
Q_DECLARE_METATYPE(ReportControls)

namespace {

// Every field differs from the others, so a value taken from the wrong
// control shows.
ReportControls screen()
{
    // Base snapshot for every row of value_data; rows that need another case change one or two
    // fields through screenWith and keep the rest.
    ReportControls c;
    c.deviceName = u"Tavix-2x Analog"_s;
    c.currentFileName = u"C:\\Anlagen\\anlage3.qob"_s;
    c.version = u"1.0.0.8"_s;
    // fullScale and unitText make MBAW "0..5000µS" without grouping, while rangeText further down
    // carries the grouped "5.000µS" that Messbereich and the analog scales print.
    c.fullScale = 5000;
    c.unitText = u"µS"_s;
    // Only zk1 is set here; rows for the other cell constants clear it or add zk01 and zk001, and
    // when several are set the last of 1, 01, 001 decides.
    c.zk1 = true;
    c.cellConstantAdjust = -1.5;
    c.compNatural = false;
    // The coefficient is a text and is printed as it stands: "Lin 3,0%" for TkNatLin and "3,0 %/K"
    // for Temperaturkompensation.
    c.linearCoefficient = u"3,0"_s;
    c.ref20 = true;
    // The LED limits are texts and print with unitText appended: "2000" becomes "2000µS".
    c.redMin = u"2000"_s;
    c.redMax = u"5000"_s;
    c.greenMin = u"0"_s;
    c.greenMax = u"3000"_s;
    // Source 0 prints sourceConductivity ("LF"), source 1 prints sourceTemperature; signal 0 is
    // "0..20mA", signal 1 "4..20mA". Output 1 takes item 0 of both and output 2 item 1, so swapped
    // outputs would show.
    c.analog1Source = 0;
    c.analog1Signal = 0;
    c.analog2Source = 1;
    c.analog2Signal = 1;
    c.sourceConductivity = u"LF"_s;
    c.sourceTemperature = u"Temperatur"_s;
    // The seconds (09) do not show: Druckdatum prints hours and minutes only, 16:05.
    c.printedAt = QDateTime(QDate(2026, 12, 17), QTime(16, 5, 9));
    c.connected = true;
    c.usbDevice = {u"QOB"_s, u"Tavix-2xAnalog"_s, u"T2A-0815"_s};
    c.rangeText = u"5.000µS"_s;
    // Equal to the CRC stored in the loop check below, so the Schleifentest row prints no "(nicht
    // die gedruckte)" note; another row changes only this field to get it.
    c.configCrc = 0x0a2b;
    c.fileSha256 = u"fb7f03c6138827f7aa11bb22cc33dd44ee55ff6600112233445566778899aabb"_s;
    c.fileMatchesScreen = true;
    c.loopCheck = ReportControls::LoopCheck{QDateTime(QDate(2026, 12, 17), QTime(15, 40)), u"Bestanden · Techniker: Anna Berg"_s,
                                            {u"Zeile 1"_s, u"Zeile 2"_s}, quint16(0x0a2b)};
    return c;
}

// Copies screen() and lets the lambda edit the copy, so each variant differs from the base only in
// what the lambda names.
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
    // Each row pairs a snapshot with a variable name and the exact text variableValue must give
    // for it.
    void value_data()
    {
        QTest::addColumn<ReportControls>("controls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const ReportControls c = screen();
        QTest::newRow("Gereat") << c << u"Gereat"_s << u"Tavix-2x Analog"_s;
        // Caption and Filename both give currentFileName, so both rows expect the same path.
        QTest::newRow("Caption") << c << u"Caption"_s << u"C:\\Anlagen\\anlage3.qob"_s;
        QTest::newRow("Filename") << c << u"Filename"_s << u"C:\\Anlagen\\anlage3.qob"_s;
        QTest::newRow("Version") << c << u"Version"_s << u"1.0.0.8"_s;
        QTest::newRow("MBAW without grouping") << c << u"MBAW"_s << u"0..5000µS"_s;
        QTest::newRow("ZK 1") << c << u"ZK"_s << u"1"_s;
        QTest::newRow("ZK 01") << screenWith([](auto &c) { c.zk1 = false; c.zk01 = true; }) << u"ZK"_s << u"01"_s;
        QTest::newRow("ZK 001") << screenWith([](auto &c) { c.zk1 = false; c.zk001 = true; }) << u"ZK"_s << u"001"_s;
        // zk1 stays true here; with zk01 and zk001 also set, "001" wins as the last of the three.
        QTest::newRow("ZK, the last selected wins") << screenWith([](auto &c) { c.zk01 = true; c.zk001 = true; })
                                                    << u"ZK"_s << u"001"_s;
        // No cell constant selected falls back to "1", the same as zk1.
        QTest::newRow("ZK, none selected") << screenWith([](auto &c) { c.zk1 = false; }) << u"ZK"_s << u"1"_s;
        // -1.5 prints with a decimal comma and a percent sign; a whole number such as 2 prints as
        // "2%" without ",0".
        QTest::newRow("ZK Abgl") << c << u"ZK Abgl"_s << u"-1,5%"_s;
        QTest::newRow("ZK Abgl, no trailing zeros") << screenWith([](auto &c) { c.cellConstantAdjust = 2; })
                                                    << u"ZK Abgl"_s << u"2%"_s;
        QTest::newRow("TkNatLin linear") << c << u"TkNatLin"_s << u"Lin 3,0%"_s;
        // Natural compensation prints "Nat" and drops the "3,0" coefficient that is still set.
        QTest::newRow("TkNatLin natural ignores the coefficient")
            << screenWith([](auto &c) { c.compNatural = true; }) << u"TkNatLin"_s << u"Nat"_s;
        QTest::newRow("RefTemp 20") << c << u"RefTemp"_s << u"20°"_s;
        QTest::newRow("RefTemp otherwise 25") << screenWith([](auto &c) { c.ref20 = false; }) << u"RefTemp"_s
                                              << u"25°"_s;
        // Crossed: named for green, they carry the red row, and the reverse.
        QTest::newRow("LED_gruen_min is red from") << c << u"LED_gruen_min"_s << u"2000µS"_s;
        // LED_gruen_max gives redMax (5000), not greenMax (3000).
        QTest::newRow("LED_gruen_max is red to") << c << u"LED_gruen_max"_s << u"5000µS"_s;
        QTest::newRow("LED_rot_min is green from") << c << u"LED_rot_min"_s << u"0µS"_s;
        QTest::newRow("LED_rot_max is green to") << c << u"LED_rot_max"_s << u"3000µS"_s;
        QTest::newRow("ANALQuelle item 0") << c << u"ANALQuelle"_s << u"LF"_s;
        QTest::newRow("ANALSignal item 0") << c << u"ANALSignal"_s << u"0..20mA"_s;
        QTest::newRow("ANALQuelle2 item 1") << c << u"ANALQuelle2"_s << u"Temperatur"_s;
        QTest::newRow("ANALSignal2 item 1") << c << u"ANALSignal2"_s << u"4..20mA"_s;
        // An output without a selection (-1) is answered like item 1: "Temperatur" for the source
        // and "4..20mA" for the signal.
        QTest::newRow("no source selected") << screenWith([](auto &c) { c.analog1Source = -1; }) << u"ANALQuelle"_s
                                            << u"Temperatur"_s;
        QTest::newRow("no signal selected") << screenWith([](auto &c) { c.analog2Signal = -1; }) << u"ANALSignal2"_s
                                            << u"4..20mA"_s;

        // The commissioning record.
        QTest::newRow("Druckdatum") << c << u"Druckdatum"_s
                                    << QLocale::system().toString(QDate(2026, 12, 17), QLocale::LongFormat) + u" 16:05"_s;
        // Manufacturer, product and serial of usbDevice, the serial after "S/N".
        QTest::newRow("USB_Geraet") << c << u"USB_Geraet"_s << u"QOB Tavix-2xAnalog S/N T2A-0815"_s;
        QTest::newRow("USB_Geraet without a serial number")
            << screenWith([](auto &c) { c.usbDevice.serial.clear(); }) << u"USB_Geraet"_s
            << u"QOB Tavix-2xAnalog (ohne Seriennummer, nicht unterscheidbar)"_s;
        // With connected false the USB text ignores the usbDevice that is still filled in.
        QTest::newRow("USB_Geraet unplugged") << screenWith([](auto &c) { c.connected = false; }) << u"USB_Geraet"_s
                                              << u"nicht verbunden"_s;
        // configCrc 0x0a2b prints zero-padded to four hexadecimal digits in capitals.
        QTest::newRow("Konfig_CRC, four digits in capitals") << c << u"Konfig_CRC"_s << u"0x0A2B"_s;
        // The base snapshot sets nothing about how the configuration stands on the device, which
        // prints "nicht auf dem Gerät".
        QTest::newRow("Konfig_Stand, nothing known") << c << u"Konfig_Stand"_s << u"nicht auf dem Gerät"_s;
        // Only the first 16 hexadecimal digits of fileSha256 are printed.
        QTest::newRow("Datei_SHA256, 16 digits") << c << u"Datei_SHA256"_s << u"fb7f03c6138827f7"_s;
        QTest::newRow("Datei_SHA256, screen changed since")
            << screenWith([](auto &c) { c.fileMatchesScreen = false; }) << u"Datei_SHA256"_s
            << u"fb7f03c6138827f7 (die Einstellungen wurden seitdem geändert)"_s;
        // An empty hash means no file, whatever fileMatchesScreen says.
        QTest::newRow("Datei_SHA256, no file") << screenWith([](auto &c) { c.fileSha256.clear(); }) << u"Datei_SHA256"_s
                                               << u"keine Datei"_s;
        // Number and unit of rangeText are split by a blank, "/cm" is added and "0 … " put in
        // front: "5.000µS" becomes "0 … 5.000 µS/cm".
        QTest::newRow("Messbereich") << c << u"Messbereich"_s << u"0 … 5.000 µS/cm"_s;
        QTest::newRow("Messbereich nS") << screenWith([](auto &c) { c.rangeText = u"100nS"_s; c.unitText = u"nS"_s; })
                                        << u"Messbereich"_s << u"0 … 100 nS/cm"_s;
        // The cell constant as a value in cm⁻¹: zk1 "1", zk01 "0,1", zk001 "0,01", with the same
        // last-selected rule as ZK.
        QTest::newRow("Zellkonstante 1") << c << u"Zellkonstante"_s << u"1 cm⁻¹"_s;
        QTest::newRow("Zellkonstante 0,1") << screenWith([](auto &c) { c.zk1 = false; c.zk01 = true; })
                                           << u"Zellkonstante"_s << u"0,1 cm⁻¹"_s;
        QTest::newRow("Zellkonstante, the last selected wins")
            << screenWith([](auto &c) { c.zk01 = true; c.zk001 = true; }) << u"Zellkonstante"_s << u"0,01 cm⁻¹"_s;
        QTest::newRow("Temperaturkompensation linear") << c << u"Temperaturkompensation"_s << u"linear, 3,0 %/K"_s;
        QTest::newRow("Temperaturkompensation natural") << screenWith([](auto &c) { c.compNatural = true; })
                                                        << u"Temperaturkompensation"_s
                                                        << u"nichtlinear, natürliche Wässer"_s;
        // Output 1 measures conductivity (source 0) with signal 0, so 0 mA maps to 0 and 20 mA to
        // the full range "5.000 µS/cm"; signal 1 moves only the lower end to 4 mA.
        QTest::newRow("Analog1_Skala LF 0..20") << c << u"Analog1_Skala"_s << u"0 mA = 0 µS/cm, 20 mA = 5.000 µS/cm"_s;
        QTest::newRow("Analog1_Skala LF 4..20") << screenWith([](auto &c) { c.analog1Signal = 1; }) << u"Analog1_Skala"_s
                                                << u"4 mA = 0 µS/cm, 20 mA = 5.000 µS/cm"_s;
        // Output 2 is temperature with signal 1: 4 mA = 0 °C, 20 mA = 100 °C.
        QTest::newRow("Analog2_Skala temperature 4..20") << c << u"Analog2_Skala"_s << u"4 mA = 0 °C, 20 mA = 100 °C"_s;
        // The loop check's time in the system locale's short date form, so the expectation holds
        // on any machine.
        const QString checked = QLocale::system().toString(QDate(2026, 12, 17), QLocale::ShortFormat) + u" 15:40"_s;
        QTest::newRow("Schleifentest") << c << u"Schleifentest"_s
                                       << u"Bestanden · Techniker: Anna Berg · %1 · Konfiguration 0x0A2B"_s.arg(checked);
        // The loop check's own CRC (0x0A2B) is printed, and the note marks that it differs from
        // the configuration being printed (0x1111).
        QTest::newRow("Schleifentest with another configuration")
            << screenWith([](auto &c) { c.configCrc = 0x1111; }) << u"Schleifentest"_s
            << u"Bestanden · Techniker: Anna Berg · %1 · Konfiguration 0x0A2B (nicht die gedruckte)"_s.arg(checked);
        QTest::newRow("Schleifentest, none") << screenWith([](auto &c) { c.loopCheck.reset(); }) << u"Schleifentest"_s
                                             << u"kein Schleifentest mit diesem Gerät"_s;
        // Unplugged wins over a recorded loop check.
        QTest::newRow("Schleifentest unplugged") << screenWith([](auto &c) { c.connected = false; })
                                                 << u"Schleifentest"_s << u"nicht verbunden"_s;
        QTest::newRow("Schleifentest_Tabelle") << c << u"Schleifentest_Tabelle"_s << u"Zeile 1\nZeile 2"_s;
        // Unplugged gives a null QString for the table, not the "nicht verbunden" text.
        QTest::newRow("Schleifentest_Tabelle unplugged") << screenWith([](auto &c) { c.connected = false; })
                                                         << u"Schleifentest_Tabelle"_s << QString();

        // Names are matched with case: "gereat" is unknown and answered with "Var n/f:" and the
        // name in quotes.
        QTest::newRow("case counts") << c << u"gereat"_s << u"Var n/f:\"gereat\""_s;
        QTest::newRow("unknown name") << c << u"Datum"_s << u"Var n/f:\"Datum\""_s;
        QTest::newRow("empty name") << c << QString() << u"Var n/f:\"\""_s;
    }

    // Runs variableValue once per row of value_data.
    void value()
    {
        QFETCH(ReportControls, controls);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(tavix::report::variableValue(name, controls), value);
    }

    // Each Kind words its first time differently; the confirmation prints only the time ("um
    // 09:12") on the same day and a date with "am" on another day, and Confirmed has one time
    // only.
    void standingText()
    {
        using Kind = tavix::device::DeviceKnowledge::Kind;
        // at.addSecs(120) stays on the same day; at.addDays(1) moves to 18 December for the second
        // case.
        const QDateTime at(QDate(2026, 12, 17), QTime(9, 10));
        const QString day = QLocale::system().toString(QDate(2026, 12, 17), QLocale::ShortFormat);
        QCOMPARE(tavix::report::standingText({Kind::Written, at, at.addSecs(120)}),
                 u"geschrieben am %1 09:10, durch Messung bestätigt um 09:12"_s.arg(day));
        QCOMPARE(tavix::report::standingText({Kind::Read, at, at.addDays(1)}),
                 u"gelesen am %1 09:10, durch Messung bestätigt am %2 09:10"_s.arg(
                     day, QLocale::system().toString(QDate(2026, 12, 18), QLocale::ShortFormat)));
        QCOMPARE(tavix::report::standingText({Kind::Confirmed, at, {}}),
                 u"durch die Prüfsumme der Messung bestätigt am %1 09:10"_s.arg(day));
    }

    // The PDF's name: no character that would lead it elsewhere or that
    // Windows refuses.
    void suggestedPdfName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        // The date is appended as year-month-day with ".pdf".
        QTest::newRow("file") << u"anlage3_zulauf"_s << u"anlage3_zulauf_2026-12-17.pdf"_s;
        // Slashes and backslashes become underscores while the dots stay: "..\\..\\Windows/x"
        // turns into ".._.._Windows_x".
        QTest::newRow("folders of a device's name") << u"..\\..\\Windows/x"_s << u".._.._Windows_x_2026-12-17.pdf"_s;
        // Each of : * ? " < > | and the tab becomes one underscore.
        QTest::newRow("reserved characters") << u"a:b*c?d\"e<f>g|h\ti"_s << u"a_b_c_d_e_f_g_h_i_2026-12-17.pdf"_s;
        QTest::newRow("trailing dots and blanks") << u"Tavix. . "_s << u"Tavix_2026-12-17.pdf"_s;
        // " . " has nothing left once trailing dots and blanks are removed, so the name falls back
        // to "Tavix".
        QTest::newRow("nothing left") << u" . "_s << u"Tavix_2026-12-17.pdf"_s;
    }

    void suggestedPdfName()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QCOMPARE(tavix::report::suggestedPdfName(base, QDate(2026, 12, 17)), name);
    }

    // The names the designer offers are the names the program answers.
    void everyListedNameIsAnswered()
    {
        // Every name of variableNames, asked on the full snapshot, must give something other than
        // the unknown-name text; a failing name is shown.
        for (const QString &name : tavix::report::variableNames())
            QVERIFY2(!tavix::report::variableValue(name, screen()).startsWith(u"Var n/f:"_s), qPrintable(name));
    }
};

// Runs without a GUI application object: these functions build no widgets.
QTEST_GUILESS_MAIN(TstReportVariables)
#include "tst_reportvariables.moc"

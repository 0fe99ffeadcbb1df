// The device commands, the receive handling and the two transfer dialogs,
// end to end: the buttons of the main window, the real transport with its
// reader thread, and the simulated transmitter on the other side.

#include "app/windowfixture.h"

#include "app/servicelevel.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/crc16.h"
#include "device/reporttesting.h"
#include "device/wireformat.h"
#include "tools/Unit5.h"
#include "ui_Unit2.h"
#include "ui_Unit3.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::SimulatedTransmitter;
using Fault = SimulatedTransmitter::Fault;
namespace wire = tavix::wire;

Q_DECLARE_METATYPE(tavix::device::SimulatedTransmitter::Fault)
using CellConstant = tavix::CellConstantChoice;
Q_DECLARE_METATYPE(tavix::CellConstantChoice)

namespace {

// The dialog's Label1 shows ReadTitle after "BtnLesen" and WriteTitle after "BtnSchreiben". It
// shows TimeoutText once the progress count has run past its last tick.
const QString ReadTitle = u"Lese Konfiguration"_s;
const QString WriteTitle = u"Schreibe Konfiguration"_s;
const QString TimeoutText = u"Die Zeit ist abgelaufen. Verbindungsproblem."_s;
// The line logged for a configuration answer nothing waits for.
const QString Unexpected = u"%1: nicht erwartet, verworfen"_s;

// Copies a report and overwrites one byte, so a good answer can fail exactly one check. The tests
// use byte 1 for the length, byte 4 for the device type and byte 5 for the version. The index is
// not checked against the size.
QByteArray withByte(const wire::Report &report, int index, quint8 value)
{
    QByteArray bytes = bytesOf(report);
    bytes[index] = char(value);
    return bytes;
}

// A command buffer as written: the given bytes from byte 0, zeros up to 64.
QByteArray commandBuffer(const char *hex)
{
    // For example, "0042015252" gives 5 bytes and the append adds 59 zeros, so the buffer compares
    // equal to the whole 64-byte report the transport records.
    QByteArray bytes = QByteArray::fromHex(hex);
    bytes.append(64 - bytes.size(), '\0');
    return bytes;
}

// Masks to 16 bits before formatting, so the result always has four uppercase hex digits: 0x1BEEF
// gives "BEEF" and 0x7 gives "0007".
QString hex4(unsigned value)
{
    return QString::asprintf("%04X", value & 0xFFFF);
}

// Reads two bytes as a little-endian value: bytes 0xEF then 0xBE give 0xBEEF. The caller must make
// sure index + 1 lies inside the array.
quint16 u16At(const QByteArray &bytes, int index)
{
    return quint16(quint8(bytes[index]) | (quint8(bytes[index + 1]) << 8));
}

// The bytes shown by hex-dump lines (" 43 32 ... : C2..").
QByteArray dumpedBytes(const QStringList &lines)
{
    // Only the first 24 characters of each line are parsed, which is eight " XX" groups.
    // QByteArray::fromHex skips the spaces. The text after the colon is left out, so eight dump
    // lines give back one 64-byte report.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += QByteArray::fromHex(line.left(24).toLatin1());
    return bytes;
}

// A device configuration that differs from the start settings in every
// field a read applies, with values the edits have to clamp.
wire::ConfigBlock deviceBlock()
{
    wire::ConfigBlock block;
    block.modeFlags = wire::ModeFlag::Resistance | wire::ModeFlag::CompLinear; // ZK 1, reference 20 °C
    block.rangeIndex = 14;          // "5.000nS" allows only ZK 001
    block.linearCoefficient = 0x1E; // 3.0 %
    block.adjustment = qint8(0xF6); // -1.0 %
    // The full scale is the upper bound the read clamps redTo to, as
    // readAppliesTheDevicesConfiguration checks with 5000.
    block.fullScale = 5000;
    block.redFrom = -100;           // below the edit's minimum 0
    block.redTo = 9000;             // above the full scale 5000
    block.greenFrom = 250;
    block.greenTo = 4000;
    block.analog1Flags = 0x03;      // temperature, "4..20mA"
    block.analog1FullScale = 1000;
    block.analog2Flags = 0x05;      // temperature, an output mode the selector does not offer
    block.analog2FullScale = 1000;
    return block;
}

// A configuration answer with one bit of report byte 20 flipped.
QByteArray corrupted(char type)
{
    wire::Report report = wire::configAnswer(type, deviceBlock());
    // Byte 20 lies inside the 45 bytes from byte 4 that the CRC covers. Bytes 1, 4 and 5 are
    // untouched, so the length, type and version checks still pass and only the CRC check fails.
    report[20] ^= 0x01;
    return bytesOf(report);
}

// The log lines the handler writes for a configuration answer whose CRC is wrong.
QStringList crcFailureLines(const QByteArray &answer)
{
    // The expected CRC is computed over the 45 bytes starting at byte 4. The received one is read
    // little-endian from bytes 49 and 50. Byte 3 picks the header line: 'S' for a read answer,
    // anything else for a write answer.
    const auto *p = reinterpret_cast<const quint8 *>(answer.constData());
    QStringList lines{answer[3] == 'S' ? u"Config lesen empfangen"_s : u"Config Senden empfangen"_s,
                      u"Länge OK"_s, u"Gerätetyp OK"_s, u"Version OK"_s, u"!!! CRC Fehler !!!"_s,
                      u"CRC Soll: "_s + hex4(wire::Crc16(p + 4, 45))};
    // Only a read answer logs a second received CRC, taken from bytes 51 and 52, and it comes
    // before the first one.
    if (answer[3] == 'S')
        lines << u"CRC Empfangen2: "_s + hex4(u16At(answer, 51));
    lines << u"CRC Empfangen: "_s + hex4(u16At(answer, 49));
    // The HEXS line holds 47 bytes from byte 4, which is the checked block together with the CRC
    // at 49 and 50.
    lines << u"HEXS:"_s + QString::fromLatin1(answer.mid(4, 47).toHex().toUpper());
    return lines;
}

QString crcFailureText(const QByteArray &answer)
{
    // The dialog text names only the CRC at bytes 49 and 50, even for a read answer, whose log
    // also shows the one at 51.
    const auto *p = reinterpret_cast<const quint8 *>(answer.constData());
    return u"CRC Fehler. \nErwartet: "_s + hex4(wire::Crc16(p + 4, 45)) + u"\nEmpfangen: "_s
        + hex4(u16At(answer, 49));
}

// Waits up to five seconds for the reader thread to report the simulated device as connected. It
// is nodiscard because every caller wraps it in QVERIFY, so a failed connection ends the test at
// once.
[[nodiscard]] bool plugIn(WindowFixture &f)
{
    f.device.plugIn();
    return QTest::qWaitFor([&f] { return f.form1()->easyHID()->IsConnected(); }, 5000);
}

// Starts the windows and connects the simulator. Polling is switched off
// first, so no measurement request of the timer runs between the steps.
[[nodiscard]] bool startQuietAndConnect(WindowFixture &f)
{
    // Polling must stop before the device connects. Otherwise a timer "Get" could add a report to
    // writtenReports and break the exact comparisons that follow.
    f.start()->StopLivePolling();
    return plugIn(f);
}

QStringList logWindowLines(const WindowFixture &f)
{
    // These are the lines of the separate log window from form5. The tests look there for the
    // "UpdatePanel von: EasyHID1RecvData" line that a read answer applied to the panel leaves
    // behind.
    return f.windows->form5()->lines();
}

// A snapshot of the seven live-value labels. The defaulted == lets a test prove in one comparison
// that a rejected or mismatched measurement changed none of them.
struct LiveLabels
{
    QString zk, range, ohm, temperature, uncompensated, compensated, shunt;
    friend bool operator==(const LiveLabels &, const LiveLabels &) = default;
};

LiveLabels liveLabels(const Ui::TForm1 *ui)
{
    // The order of the label texts must follow the order of the fields, or the comparisons would
    // pair the wrong labels.
    return {ui->LabelZKLive->text(), ui->LabelMWLive->text(), ui->OhmLabel->text(), ui->TempLabel->text(),
            ui->LFLabelUnKomp->text(), ui->LFLabelKomp->text(), ui->Label43->text()};
}

} // namespace

// Each test builds its own WindowFixture with its own windows, settings directory and simulated
// transmitter, so no state carries from one test to the next.
class TestTransfers : public QObject
{
    Q_OBJECT

private slots:
    // ---- Commands --------------------------------------------------------

    void commandBytesAsTheDeviceReceivesThem_data()
    {
        // The row name is only a label. The button column is an object name looked up with
        // findChild, and expected is the single report the click must write.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Lesen") << u"BtnLesen"_s << commandBuffer("0042015252");
        QTest::newRow("0mA") << u"BT0mA"_s << commandBuffer("004207514F4254410000");
        QTest::newRow("4mA") << u"BT4mA"_s << commandBuffer("004207514F4254412800");
        QTest::newRow("10mA") << u"BT10mA"_s << commandBuffer("004207514F4254416400");
        QTest::newRow("20mA") << u"BT20mA"_s << commandBuffer("004207514F425441C800");
        QTest::newRow("Messwert") << u"BTmAMesswert"_s << commandBuffer("004207514F424D000000");
        QTest::newRow("Get Version") << u"BtnGetVersion"_s << commandBuffer("00420176");
        QTest::newRow("Get") << u"GetButton"_s << commandBuffer("0042014D");
    }

    void commandBytesAsTheDeviceReceivesThem()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, expected);
        WindowFixture f;
        QVERIFY(startQuietAndConnect(f));
        f.form1()->findChild<QPushButton *>(button)->click();
        // Comparing with a one-element list proves the click wrote exactly one report and nothing
        // else.
        QCOMPARE(f.device.writtenReports(), QList<QByteArray>{expected});
    }

    void withoutADeviceNoButtonDoesAnything()
    {
        // No plugIn here, so the transport never reports a connection and every command button has
        // to return without writing.
        WindowFixture f;
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        QVERIFY(form->livePolling());
        const QString probe = f.dir.filePath(u"probe.qob"_s);
        // Setting a current file gives the test something to check: a read that ran would clear
        // the file name and the File panel, as readAppliesTheDevicesConfiguration shows.
        form->SaveAs(probe); // the current file, shown in the status bar
        // A marker line. A command that ran would clear the log and start it with "Config:", so
        // the marker still being there proves that nothing ran.
        form->appendProtocolLine(u"Marke"_s);

        for (QPushButton *button : {ui->BtnLesen, ui->BtnSchreiben, ui->BT0mA, ui->BT4mA, ui->BT10mA, ui->BT20mA,
                                    ui->BTmAMesswert, ui->BtnGetVersion, ui->GetButton})
            button->click();
        // "Konfig Lesen" in the warning: the read does nothing, the warning closes.
        TForm3 *warning = f.windows->form3();
        // Opens the warning directly. Its Button2 starts a read elsewhere, and here it must only
        // close the warning.
        warning->showWarning();
        warning->form()->Button2->click();
        QVERIFY(!warning->isVisible());

        QVERIFY(f.device.writtenReports().isEmpty());
        QVERIFY(!f.windows->form2()->isVisible());
        // The file name, the Save action and the polling timer are all checked as they were before
        // the clicks.
        QCOMPARE(form->currentFileName(), probe);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::File)->text(), QDir::toNativeSeparators(probe));
        QVERIFY(ui->Speichern1->isEnabled());
        QVERIFY(form->livePolling());
        QVERIFY(form->pollingTimer().isActive());
        QVERIFY(form->protocolLines().contains(u"Marke"_s));
        QVERIFY(!form->protocolLines().contains(u"Config:"_s));
    }

    // ---- Configuration write ---------------------------------------------

    void writeStoresTheShownConfiguration_data()
    {
        // An invalid QVariant leaves the "intern" setting unwritten. Only that case keeps service
        // level 0, and only there does a finished write switch polling back on.
        QTest::addColumn<QVariant>("intern");
        QTest::addColumn<bool>("pollingAfter");
        QTest::newRow("service level 0") << QVariant() << true;
        QTest::newRow("other service level") << QVariant(42) << false;
    }

    void writeStoresTheShownConfiguration()
    {
        QFETCH(QVariant, intern);
        QFETCH(bool, pollingAfter);
        WindowFixture f;
        if (intern.isValid())
            f.writeSetting(u"intern"_s, intern);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        // Range 0 and a red band of 150 to 190 make the written block differ from the simulator's
        // start block, so storedBlock can show that the write arrived.
        choose(ui->CB_Messbereich, 0);
        ui->FloatSpinEdit_r_min->setValue(150);
        ui->FloatSpinEdit_r_max->setValue(190);
        form->appendProtocolLine(u"vorher"_s);

        ui->BtnSchreiben->click();
        // The answer is delivered through the event loop, so nothing of it is here yet.
        TForm2 *dialog = f.windows->form2();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->form()->Label1->text(), WriteTitle);
        // The click stops polling straight away, before any answer. Otherwise a timer "Get" could
        // be written between the command and its answer.
        QVERIFY(!form->livePolling());
        const QStringList beforeAnswer = form->protocolLines();

        const QList<QByteArray> written = f.device.writtenReports();
        QCOMPARE(written.size(), 1);
        const QByteArray frame = written.first();
        QCOMPARE(frame.size(), 64);
        // Only the first four bytes are fixed by the command itself. The configuration block
        // follows from byte 4.
        QCOMPARE(frame.left(4), QByteArray::fromHex("00423157"));
        const wire::ConfigBlock shown = wire::configBlockFrom(form->settings().read());
        QCOMPARE(shown.rangeIndex, quint8(0));
        QCOMPARE(shown.redFrom, 1500000); // 150 mS in 0.1 µS
        QCOMPARE(shown.redTo, 1900000);
        // Decodes the block from byte 4 of the written frame and compares it with the block built
        // from the shown settings. This proves the write sends exactly what the panel shows.
        QCOMPARE(wire::ConfigBlock::fromBytes(reinterpret_cast<const quint8 *>(frame.constData()) + 4), shown);

        // The simulator answers on its own. The dialog closes only after the answer has passed its
        // checks, and by then the simulator holds the block.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        QCOMPARE(f.device.storedBlock(), shown);
        QCOMPARE(form->livePolling(), pollingAfter);
        QCOMPARE(form->pollingTimer().isActive(), pollingAfter);
        // The Autoget button's icon is null exactly when polling is off, so it mirrors
        // livePolling.
        QCOMPARE(ui->SB_Autoget->icon().isNull(), !pollingAfter);

        // The click cleared the log; the command's lines come before any answer line.
        const QStringList lines = form->protocolLines();
        // Ten lines are the command's log: "Config:", eight dump lines and one HEXS line. All of
        // them must be written before the answer adds anything.
        QCOMPARE(beforeAnswer.size(), 10);
        QCOMPARE(lines.mid(0, 10), beforeAnswer);
        QCOMPARE(lines[0], u"Config:"_s);
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(lines[i].size(), 35);
        // The dump starts at byte 2 of the written frame. Two zeros pad it back to 64 bytes, which
        // is why the HEXS line has 5 + 128 characters.
        const QByteArray asReceived = frame.mid(2) + QByteArray(2, '\0');
        QCOMPARE(dumpedBytes(lines.mid(1, 8)), asReceived);
        QCOMPARE(lines[9], u"HEXS:"_s + QString::fromLatin1(asReceived.toHex().toUpper()));
        QCOMPARE(lines[9].size(), 5 + 128);
        QVERIFY2(lines.value(10).startsWith(u" 43 32 00 73"_s), qPrintable(lines.value(10)));
        QCOMPARE(lines.mid(18, 4), (QStringList{u"Config Senden empfangen"_s, u"Länge OK"_s, u"Gerätetyp OK"_s,
                                                u"Version OK"_s}));
    }

    // ---- Configuration read ----------------------------------------------

    void readAppliesTheDevicesConfiguration()
    {
        WindowFixture f;
        f.device.setStoredBlock(deviceBlock());
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        ui->SE_TK_LIN->setValue(5.0);
        ui->CB_analog2_quelle->setCurrentIndex(0);
        ui->CB_Analog2Out->setCurrentIndex(1);
        form->SaveAs(f.dir.filePath(u"probe.qob"_s));
        QVERIFY(!form->currentFileName().isEmpty() && ui->Speichern1->isEnabled());

        ui->BtnLesen->click();
        // The file name and the Save action are cleared at the click, before any answer arrives.
        // The panel no longer matches a file once the device's values start to come in.
        QVERIFY(form->currentFileName().isEmpty());
        QVERIFY(form->statusPanel(TForm1::StatusPanel::File)->text().isEmpty());
        QVERIFY(!ui->Speichern1->isEnabled());
        TForm2 *dialog = f.windows->form2();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->form()->Label1->text(), ReadTitle);
        // Exactly one report, the read command, is written. The simulator answers it with the
        // stored deviceBlock.
        QCOMPARE(f.device.writtenReports(), QList<QByteArray>{commandBuffer("0042015252")});

        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        QVERIFY(ui->RB_Ohm->isChecked());
        QVERIFY(ui->RB_ZK_001->isChecked()); // forced by the range, the block said ZK 1
        QVERIFY(ui->RB_TK_LIN->isChecked());
        QVERIFY(ui->RB_RT_20->isChecked());
        QCOMPARE(ui->CB_Messbereich->currentText(), u"5.000nS"_s);
        // The range "5.000nS" with ZK 001 gives a unit factor of 1 in the derived settings.
        QCOMPARE(form->settings().derived().unitFactor, 1);
        QCOMPARE(ui->SE_TK_LIN->value(), 3.0);
        QCOMPARE(ui->FSE_ZK->value(), -1.0);
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 0.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 5000.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), 250.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 4000.0);
        QCOMPARE(ui->CB_analog1_quelle->currentText(), u"Temperatur"_s);
        QCOMPARE(ui->CB_Analog1Out->currentText(), u"4..20mA"_s);
        QCOMPARE(ui->CB_analog2_quelle->currentText(), u"Temperatur"_s);
        QCOMPARE(ui->CB_Analog2Out->currentText(), u"4..20mA"_s); // mode 2 is not offered
        QVERIFY(logWindowLines(f).contains(u"UpdatePanel von: EasyHID1RecvData"_s));

        const QStringList lines = form->protocolLines();
        // lastIndexOf finds the answer's header line. The eight lines before it must be the dump
        // of that very answer.
        const int at = lines.lastIndexOf(u"Config lesen empfangen"_s);
        QVERIFY(at >= 8);
        QCOMPARE(dumpedBytes(lines.mid(at - 8, 8)), bytesOf(wire::configAnswer('S', deviceBlock())));
        // The LED lines log the raw values from the block, -100 and 9000, not the clamped values
        // the edits now show.
        QCOMPARE(lines.mid(at), (QStringList{u"Config lesen empfangen"_s, u"Länge OK"_s, u"Gerätetyp OK"_s,
                                              u"Version OK"_s, u"CRC OK:"_s, u"LED rot min in 1/10 µS: -100"_s,
                                              u"LED rot max in 1/10 µS: 9000"_s,
                                              u"LED gruen min in 1/10 µS: 250"_s,
                                              u"LED gruen max in 1/10 µS: 4000"_s}));

        // The values came in as edits, and edits stop polling.
        QVERIFY(!form->livePolling());
        // The timer is stopped and the Autoget icon cleared as well, so all three show the same
        // polling state.
        QVERIFY(!form->pollingTimer().isActive());
        QVERIFY(ui->SB_Autoget->icon().isNull());
    }

    void readOfTheShownConfigurationLeavesPollingOn()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        // Unlike most tests, polling is left on before plugIn, so the read click itself has to
        // stop it.
        QVERIFY(form->livePolling());
        QVERIFY(plugIn(f));
        f.ui()->BtnLesen->click();
        QVERIFY(!form->livePolling());
        QVERIFY(f.ui()->SB_Autoget->icon().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        QCOMPARE(wire::configBlockFrom(form->settings().read()), SimulatedTransmitter::startBlock());
        // The device held the start block, so the read changed no edit. With no edit to stop it,
        // the finished read switches polling back on, unlike in
        // readAppliesTheDevicesConfiguration.
        QVERIFY(form->livePolling());
        QVERIFY(form->pollingTimer().isActive());
        QVERIFY(!f.ui()->SB_Autoget->icon().isNull());
    }

    void readCellConstantBits_data()
    {
        // Bit 1 (0x02) selects ZK 01, bit 2 (0x04) selects ZK 001, and neither bit selects ZK 1.
        // Both bits together keep whatever cell constant is shown.
        QTest::addColumn<int>("modeFlags");
        QTest::addColumn<CellConstant>("shownBefore");
        QTest::addColumn<CellConstant>("after");
        QTest::addColumn<double>("redTo"); // 5000 counts, converted with the cell constant read
        // 5000 tenths of µS is 500 µS, which is clamped to 100 for ZK 1. The same counts show as
        // 50 for ZK 01 and 5 for ZK 001, one tenth for each finer cell constant.
        QTest::newRow("neither bit") << 0x00 << CellConstant::ZK01 << CellConstant::ZK1 << 100.0; // 500 clamped
        QTest::newRow("bit 1") << 0x02 << CellConstant::ZK1 << CellConstant::ZK01 << 50.0;
        QTest::newRow("bit 2") << 0x04 << CellConstant::ZK1 << CellConstant::ZK001 << 5.0;
        QTest::newRow("both bits keep the shown one") << 0x06 << CellConstant::ZK001 << CellConstant::ZK001 << 5.0;
        QTest::newRow("both bits keep ZK 01") << 0x06 << CellConstant::ZK01 << CellConstant::ZK01 << 50.0;
    }

    void readCellConstantBits()
    {
        QFETCH(int, modeFlags);
        QFETCH(CellConstant, shownBefore);
        QFETCH(CellConstant, after);
        QFETCH(double, redTo);

        // "100µS" allows every cell constant and forces none.
        wire::ConfigBlock block = deviceBlock();
        block.modeFlags = quint8(modeFlags);
        block.rangeIndex = 10;
        block.redFrom = 0;
        block.redTo = 5000;
        block.greenFrom = 0;
        block.greenTo = 5000;
        WindowFixture f;
        f.device.setStoredBlock(block);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        // Range 10 is chosen before the read so that the shown range forces no cell constant
        // either. The chosen cell constant then comes only from the bits.
        choose(ui->CB_Messbereich, 10);
        // The array is indexed by int(CellConstant), so its order ZK 1, ZK 01, ZK 001 has to match
        // the enum's order.
        QRadioButton *buttons[3] = {ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001};
        buttons[int(shownBefore)]->setChecked(true);

        ui->BtnLesen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        QCOMPARE(form->settings().read().cellConstant, after);
        QVERIFY(buttons[int(after)]->isChecked());
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), redTo);
        // The green maximum is also 5000 counts, so it must convert exactly like the red one.
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), redTo);
    }

    // A switching point between two whole numbers, read into a range without
    // decimals, goes to the even one.
    void readRoundsTiesToEven()
    {
        // The start block's range shows no decimals, so each value in tenths of µS has to be
        // rounded to a whole number.
        wire::ConfigBlock block = SimulatedTransmitter::startBlock(); // "5.000µS", ZK 1
        block.redFrom = 20025; // tenths of µS
        block.redTo = 30075;
        block.greenFrom = 125;
        block.greenTo = 10005;
        WindowFixture f;
        f.device.setStoredBlock(block);
        QVERIFY(startQuietAndConnect(f));
        Ui::TForm1 *ui = f.ui();
        ui->BtnLesen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        // 20025 becomes 2002.5 and goes down to 2002. 30075 becomes 3007.5 and goes up to 3008,
        // 125 gives 12.5 and goes to 12, and 10005 gives 1000.5 and goes to 1000.
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 2002.0);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 3008.0);
        QCOMPARE(ui->FloatSpinEdit_g_min->value(), 12.0);
        QCOMPARE(ui->FloatSpinEdit_g_max->value(), 1000.0);
    }

    // ---- Answers that report or reveal an error ---------------------------

    void errorAnswersLeaveTheSettingsAndShowTheError_data()
    {
        QTest::addColumn<QString>("button");
        // NoAnswer: the simulator keeps quiet and the test queues `answer`;
        // otherwise the simulator's own faulty answer is `answer`.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("logLines");
        QTest::addColumn<QString>("dialogText");

        // Only the three error-answer rows add this request to resend. The rows that fail a check
        // of the answer itself show their own text alone.
        const QString resend = u"\nBitte die Konfiguration erneut senden."_s;
        // The length, device type and version rows each take this valid read answer and change one
        // byte with withByte.
        const wire::Report read = wire::configAnswer('S', deviceBlock());

        QTest::newRow("E") << u"BtnLesen"_s << Fault::ErrorE << bytesOf(wire::errorAnswer("E"))
                           << QStringList{u"Kommunikationsfehler"_s} << u"Kommunikationsfehler"_s + resend;
        QTest::newRow("CRC at the device")
            << u"BtnSchreiben"_s << Fault::NoAnswer << bytesOf(wire::errorAnswer("CRC"))
            << QStringList{u"Übertragungsproblem / CRC Fehler auf der Empfängerseite"_s}
            << u"CRC Fehler bei der Tavix."_s + resend;
        QTest::newRow("unknown C") << u"BtnLesen"_s << Fault::ErrorUnknownC << bytesOf(wire::errorAnswer("C"))
                                   << QStringList{u"Fehler unbekannt"_s} << u"Kommunikationsfehler"_s + resend;
        QTest::newRow("length 25") << u"BtnLesen"_s << Fault::WrongLength << withByte(read, 1, 25)
                                   << QStringList{u"Config lesen empfangen"_s,
                                                  u"Länge NOK: Erwartet 50, empfangen: 25"_s}
                                   << u"Länge NOK: Erwartet 50, empfangen: 25"_s;
        QTest::newRow("device type 3") << u"BtnLesen"_s << Fault::NoAnswer << withByte(read, 4, 3)
                                       << QStringList{u"Config lesen empfangen"_s, u"Länge OK"_s,
                                                      u"Gerätetyp NOK"_s}
                                       << u"Falsche Messzelle."_s;
        QTest::newRow("version 2") << u"BtnLesen"_s << Fault::NoAnswer << withByte(read, 5, 2)
                                   << QStringList{u"Config lesen empfangen"_s, u"Länge OK"_s, u"Gerätetyp OK"_s,
                                                  u"Version NOK"_s}
                                   << u"Versionskonflikt."_s;
        QTest::newRow("CRC of a read") << u"BtnLesen"_s << Fault::CorruptCrc << corrupted('S')
                                       << crcFailureLines(corrupted('S')) << crcFailureText(corrupted('S'));
        QTest::newRow("CRC of a write") << u"BtnSchreiben"_s << Fault::NoAnswer << corrupted('s')
                                        << crcFailureLines(corrupted('s')) << crcFailureText(corrupted('s'));

        // Index 25 still passes the length, type, version and CRC checks. It is rejected only when
        // the range is looked up.
        wire::ConfigBlock unknownRange = deviceBlock();
        unknownRange.rangeIndex = 25;
        QTest::newRow("range index 25")
            << u"BtnLesen"_s << Fault::NoAnswer << bytesOf(wire::configAnswer('S', unknownRange))
            << QStringList{u"Config lesen empfangen"_s, u"Länge OK"_s, u"Gerätetyp OK"_s, u"Version OK"_s,
                           u"CRC OK:"_s, u"Messbereich NOK: 25"_s}
            << u"Unbekannter Messbereich im Gerät: 25"_s;
    }

    void errorAnswersLeaveTheSettingsAndShowTheError()
    {
        QFETCH(QString, button);
        QFETCH(Fault, fault);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, logLines);
        QFETCH(QString, dialogText);
        QCOMPARE(answer.size(), 64);

        WindowFixture f;
        f.device.setStoredBlock(deviceBlock()); // applying it would show
        f.device.setFault(fault);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        const wire::ConfigBlock before = wire::configBlockFrom(form->settings().read());
        // Clearing the log here makes commandLines count only the lines the click itself writes.
        f.ui()->BtnClear->click();

        form->findChild<QPushButton *>(button)->click();
        const int commandLines = int(form->protocolLines().size()); // the write's own lines
        // The answer is queued only after the click, so it arrives while the transfer is waiting
        // for it and is not taken as stale.
        if (fault == Fault::NoAnswer)
            f.device.queueRead(answer);

        TForm2 *dialog = f.windows->form2();
        Ui::TForm2 *d = dialog->form();
        // The Log box appears only on the error path, so this waits for the failure and not for
        // the dialog to close.
        QTRY_VERIFY_WITH_TIMEOUT(!d->Log->isHidden(), 5000);
        QCOMPARE(d->Log->toPlainText(), dialogText);
        QVERIFY(dialog->isVisible());
        QCOMPARE(d->Label1->text(), button == u"BtnLesen"_s ? ReadTitle : WriteTitle);
        // The error stops the progress count, so a later tick cannot replace the error with the
        // timeout text.
        QVERIFY(!dialog->Timer1.isActive());

        const QStringList lines = form->protocolLines();
        QCOMPARE(dumpedBytes(lines.mid(commandLines, 8)), answer);
        // The handler's lines must follow the eight dump lines with nothing after them. Each row's
        // list therefore ends at the check that failed.
        QCOMPARE(lines.mid(commandLines + 8), logLines);

        // The settings are compared field by field with the snapshot from before the click. A
        // rejected answer must apply none of the device block's values.
        QCOMPARE(wire::configBlockFrom(form->settings().read()), before);
        QVERIFY(!form->livePolling());
    }

    // ---- Timeout -----------------------------------------------------------

    void noAnswerTimesOutAndALateAnswerStillFinishes()
    {
        WindowFixture f;
        f.device.setFault(Fault::NoAnswer);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        TForm2 *dialog = f.windows->form2();
        Ui::TForm2 *d = dialog->form();

        f.ui()->BtnLesen->click();
        QCOMPARE(d->Label1->text(), ReadTitle);
        QCOMPARE(d->ProgressBar1->value(), 0);

        // The bar only moves forward, and the timeout text comes only after it is full.
        bool sawRunning = false;
        // The loop samples the bar every 20 ms. With a 100 ms tick and a maximum of 30, it needs
        // about three seconds, well inside the six-second limit.
        int last = 0;
        QElapsedTimer clock;
        clock.start();
        while (d->Label1->text() != TimeoutText && clock.elapsed() < 6000) {
            const int value = d->ProgressBar1->value();
            // A value that moved backwards or went past 30 would mean the count was restarted or
            // ran past its end.
            QVERIFY(value >= last && value <= 30);
            last = value;
            // Seeing a value strictly between 0 and 30 proves the bar moved in steps and did not
            // jump straight to full.
            if (value > 0 && value < 30)
                sawRunning = true;
            QTest::qWait(20);
        }
        QCOMPARE(d->Label1->text(), TimeoutText);
        QVERIFY(sawRunning);
        QCOMPARE(d->ProgressBar1->value(), 30);
        QVERIFY(!dialog->Timer1.isActive());
        QVERIFY(dialog->isVisible());
        // A timeout is shown in the title only. The Log box stays hidden, because no error text
        // was given.
        QVERIFY(d->Log->isHidden());
        QVERIFY(!form->livePolling());
        QVERIFY(!form->pollingTimer().isActive());

        // A late answer of the other kind finishes nothing; one of the
        // pending kind still finishes the read.
        f.device.queueRead(bytesOf(wire::configAnswer('s', SimulatedTransmitter::startBlock())));
        // The pending transfer is a read, so an 's' answer is logged as unexpected and leaves the
        // dialog open and polling off.
        QTRY_COMPARE_WITH_TIMEOUT(form->protocolLines().constLast(), Unexpected.arg(u"Config Senden empfangen"_s), 5000);
        QVERIFY(dialog->isVisible());
        QVERIFY(!form->livePolling());
        f.device.queueRead(bytesOf(wire::configAnswer('S', SimulatedTransmitter::startBlock())));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        QVERIFY(form->livePolling());
    }

    // ---- Answers nothing waits for ------------------------------------------

    void staleAnswersFinishNothing_data()
    {
        // The before text is matched by its start and its end: "timed-out read", "read" or "write"
        // choose the click, and "closed" or "escape" choose how the dialog is left. An empty
        // string sends nothing.
        QTest::addColumn<QString>("before"); // what the user did before the answer arrives
        QTest::addColumn<char>("type");
        QTest::addColumn<QString>("title");  // of the dialog still running; empty: it is closed

        // The reproduced sequence: "Lesen" timed out, the user edited and
        // clicked "Schreiben", whose answer is lost; then the old "S" arrives.
        QTest::newRow("read answer while a write waits") << u"timed-out read, then write"_s << 'S' << WriteTitle;
        QTest::newRow("write answer while a read waits") << u"read"_s << 's' << ReadTitle;
        QTest::newRow("read answer after the dialog was closed") << u"read, closed"_s << 'S' << QString();
        QTest::newRow("write answer after Escape") << u"write, escape"_s << 's' << QString();
        QTest::newRow("write answer, nothing sent") << QString() << 's' << QString();
    }

    void staleAnswersFinishNothing()
    {
        QFETCH(QString, before);
        QFETCH(char, type);
        QFETCH(QString, title);

        WindowFixture f;
        f.device.setFault(Fault::NoAnswer);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        TForm2 *dialog = f.windows->form2();
        Ui::TForm2 *d = dialog->form();

        if (before.startsWith(u"timed-out read"_s)) {
            ui->BtnLesen->click();
            // The real timer is stopped and its slot is called TimeoutTicks + 1 times, which times
            // out without waiting. As progressDialogCountsAndFinishes shows, the call after the
            // last counted tick sets TimeoutText.
            dialog->Timer1.stop();
            for (int tick = 0; tick <= TForm2::TimeoutTicks; ++tick)
                dialog->Timer1Timer();
            QCOMPARE(d->Label1->text(), TimeoutText);
            ui->FloatSpinEdit_r_max->setValue(4000); // the user's unsaved edit
            // The simulator never answers this write, so it is still waiting when the old read's
            // 'S' arrives.
            ui->BtnSchreiben->click();
        } else if (before.startsWith(u"read"_s)) {
            ui->BtnLesen->click();
        } else if (before.startsWith(u"write"_s)) {
            ui->BtnSchreiben->click();
        }
        if (before.endsWith(u"closed"_s))
            d->Button1->click();
        if (before.endsWith(u"escape"_s))
            QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(dialog->isVisible(), !title.isEmpty());
        // A snapshot of everything a stale answer must leave alone: the shown block, polling, the
        // timer and the number of log lines.
        const wire::ConfigBlock shown = wire::configBlockFrom(form->settings().read());
        const bool polling = form->livePolling();
        const bool counting = dialog->Timer1.isActive();
        const int linesBefore = int(form->protocolLines().size());

        // The device's block differs from the one shown in every applied field.
        const QByteArray answer = bytesOf(wire::configAnswer(type, deviceBlock()));
        f.device.queueRead(answer);
        const QString line = Unexpected.arg(type == 'S' ? u"Config lesen empfangen"_s : u"Config Senden empfangen"_s);
        // Exactly nine new lines are expected, the eight dump lines and the "unexpected" line. An
        // applied answer would have added its check lines.
        QTRY_COMPARE_WITH_TIMEOUT(form->protocolLines().size(), linesBefore + 9, 5000);
        const QStringList lines = form->protocolLines();
        QCOMPARE(dumpedBytes(lines.mid(linesBefore, 8)), answer);
        QCOMPARE(lines.constLast(), line);

        QCOMPARE(wire::configBlockFrom(form->settings().read()), shown);
        QCOMPARE(form->livePolling(), polling);
        QCOMPARE(dialog->isVisible(), !title.isEmpty());
        QCOMPARE(dialog->Timer1.isActive(), counting);
        if (!title.isEmpty()) {
            QCOMPARE(d->Label1->text(), title);
            QVERIFY(d->Log->isHidden());
        }
        // Without that log-window line, the panel was not updated from the received report.
        QVERIFY(!logWindowLines(f).contains(u"UpdatePanel von: EasyHID1RecvData"_s));

        // The transfer still waiting takes its own answer.
        if (!title.isEmpty()) {
            // An answer of the other type, which is the one still awaited, closes the dialog. This
            // shows the stale answer had not cleared the pending transfer.
            f.device.queueRead(bytesOf(wire::configAnswer(type == 'S' ? 's' : 'S', SimulatedTransmitter::startBlock())));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        }
    }

    void errorAnswerEndsTheWait()
    {
        WindowFixture f;
        f.device.setFault(Fault::NoAnswer);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        TForm2 *dialog = f.windows->form2();
        f.ui()->BtnLesen->click();
        // The error answer finishes the read with an error, so after it no read is pending any
        // more.
        f.device.queueRead(bytesOf(wire::errorAnswer("E")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->form()->Log->isHidden(), 5000);

        // The read has ended with its error: a good "S" after it is stale.
        const wire::ConfigBlock shown = wire::configBlockFrom(form->settings().read());
        f.device.queueRead(bytesOf(wire::configAnswer('S', deviceBlock())));
        QTRY_COMPARE_WITH_TIMEOUT(form->protocolLines().constLast(), Unexpected.arg(u"Config lesen empfangen"_s), 5000);
        QCOMPARE(wire::configBlockFrom(form->settings().read()), shown);
        // The dialog stays open with the error shown. The later answer changed neither the dialog
        // nor the settings.
        QVERIFY(dialog->isVisible());
    }

    void progressLogKeepsTheNewestLines()
    {
        WindowFixture f;
        f.start();
        TForm2 *dialog = f.windows->form2();
        QPlainTextEdit *log = dialog->form()->Log;
        // Writes 200 more error lines than the log may hold. The oldest ones have to be dropped
        // from the start of the document.
        for (int i = 0; i < TForm2::LogMaxLines + 200; ++i)
            dialog->FinishError(u"Fehler %1"_s.arg(i));
        QCOMPARE(log->document()->blockCount(), TForm2::LogMaxLines);
        // The last block is the final one written, which shows that the newest lines are the ones
        // kept.
        QCOMPARE(log->document()->lastBlock().text(), u"Fehler %1"_s.arg(TForm2::LogMaxLines + 199));
    }

    // ---- What the user sees, reached as the user reaches it ------------------

    void windowsOpenAtTheirFormSize()
    {
        WindowFixture f;
        // The simulator stays silent, so the read below runs to its timeout and the dialog can be
        // measured with the longest title text.
        f.device.setFault(Fault::NoAnswer);
        TForm1 *form = f.start();
        form->StopLivePolling();
        f.device.setStrings(L"QOB", L"Tavix-2xAnalog mit einem sehr langen Produktnamen, der nicht in das Feld passt");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(plugIn(f));
        QCOMPARE(form->clientAreaSize(), QSize(597, 722));

        // Within the frame's width: a window's frame is known only once it is shown.
        const auto centredOverMain = [form](const QWidget *window) {
            const QPoint offset = window->frameGeometry().center() - form->frameGeometry().center();
            const QPoint frame = window->geometry().topLeft() - window->frameGeometry().topLeft();
            // The offset between the centres is allowed to be up to the frame's width and height
            // plus one pixel.
            return std::abs(offset.x()) <= frame.x() + 1 && std::abs(offset.y()) <= frame.y() + 1;
        };

        f.ui()->BtnLesen->click();
        TForm2 *dialog = f.windows->form2();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->size(), QSize(393, 234));
        QVERIFY(centredOverMain(dialog));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->form()->Label1->text(), TimeoutText, 6000);
        QLabel *title = dialog->form()->Label1;
        // The timeout text has to fit the label's contents width on one line. Wrapping it would
        // need a larger dialog.
        QVERIFY2(title->fontMetrics().horizontalAdvance(TimeoutText) <= title->contentsRect().width(),
                 "the timeout text wraps");
        QCOMPARE(dialog->size(), QSize(393, 234));
        dialog->form()->Button1->click();

        // The warning, opened by a measurement the shown settings do not match.
        f.device.setFault(Fault::None);
        choose(f.ui()->CB_Messbereich, 0);
        f.ui()->SB_Autoget->click();
        TForm3 *warning = f.windows->form3();
        QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(warning));
        QCOMPARE(warning->size(), QSize(479, 240));
        QVERIFY(centredOverMain(warning));
        QCOMPARE(form->clientAreaSize(), QSize(597, 722));
    }

    // ---- Connection state --------------------------------------------------

    void connectionShowsInStatusBarAndProtocolLog()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->StopLivePolling();
        const auto panels = [form] {
            // The four panels are read in the order Spare, File, Connection, Device.
            return QStringList{form->statusPanel(TForm1::StatusPanel::Spare)->text(), form->statusPanel(TForm1::StatusPanel::File)->text(),
                               form->statusPanel(TForm1::StatusPanel::Connection)->text(), form->statusPanel(TForm1::StatusPanel::Device)->text()};
        };
        // The reader thread starts with the windows and logs its two lines before any device is
        // plugged in.
        QTRY_VERIFY_WITH_TIMEOUT(form->protocolLines().contains(u"easy HID USB Running... away"_s), 5000);
        QCOMPARE(form->protocolLines().mid(0, 2),
                 (QStringList{u"ReadThread wird nun gestartet"_s, u"easy HID USB Running... away"_s}));
        QCOMPARE(panels(), (QStringList{QString(), QString(), u"USB Getrennt"_s, u"s"_s}));

        QVERIFY(plugIn(f));
        QCOMPARE(panels(), (QStringList{QString(), QString(), u"USB Verbunden"_s, u"Tavix-2xAnalog (simulated)"_s}));
        // Connecting adds the open line and the manufacturer and product lines after the two start
        // lines, and nothing else.
        QCOMPARE(form->protocolLines().mid(2),
                 (QStringList{u"device is open, now going to read data from it"_s, u"Manufacturer: QOB (simulated)"_s,
                              u"Product: Tavix-2xAnalog (simulated)"_s}));

        f.device.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel(TForm1::StatusPanel::Connection)->text(), u"USB Getrennt"_s, 5000);
        QCOMPARE(panels(), (QStringList{QString(), QString(), u"USB Getrennt"_s, QString()}));
        // The unplug is logged as the last protocol line, and the Device panel is cleared.
        QCOMPARE(form->protocolLines().constLast(), u"0, -1 : Device link broken / unpluged"_s);
    }

    // ---- A value typed without Enter -----------------------------------------

    void writeTakesTheValueBeingTyped()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(plugIn(f));
        Ui::TForm1 *ui = f.ui();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        ui->FloatSpinEdit_r_max->setFocus(Qt::TabFocusReason);
        ui->FloatSpinEdit_r_max->selectAll();
        // The text is typed with no Enter, so the spin box's value stays at 5000 until something
        // commits the typed text.
        QTest::keyClicks(ui->FloatSpinEdit_r_max, u"1000"_s); // no Enter
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 5000.0);

        // A keyboard shortcut leaves the focus where it is.
        const qsizetype sentBefore = f.device.writtenReports().size();
        // The write has to commit the text being edited before it builds its block. It sends 1000
        // µS as 10000 tenths.
        ui->BtnSchreiben->click();
        const QList<QByteArray> sent = f.device.writtenReports().mid(sentBefore);
        QCOMPARE(sent.size(), 1);
        const wire::ConfigBlock written =
            wire::ConfigBlock::fromBytes(reinterpret_cast<const quint8 *>(sent.first().constData()) + 4);
        QCOMPARE(written.redTo, 10000);   // 1000 µS
        // Committing the new maximum moves the minimum by the same rule an Enter would apply, here
        // to 990 µS.
        QCOMPARE(written.redFrom, 9900);  // moved by the rule, as for Enter
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), 990.0);
    }

    // ---- Measurements ----------------------------------------------------

    void acceptedMeasurementShowsItsValues_data()
    {
        QTest::addColumn<int>("modeFlags");
        QTest::addColumn<int>("range");
        QTest::addColumn<uint>("resistance");
        QTest::addColumn<int>("temperature");
        QTest::addColumn<uint>("conductivity");
        QTest::addColumn<uint>("compensated");
        // The labels use German number formatting, with a dot for thousands and a comma for
        // decimals. For example, a conductivity of 4000000 shows as "4.000,000 µS" and a
        // temperature of 235 as "23,5 °C".
        QTest::addColumn<QStringList>("labels"); // ZK, range, Ohm, temperature, uncompensated, compensated
        QTest::addColumn<double>("liveConductivity");
        QTest::addColumn<QString>("memoTemperature");

        QTest::newRow("ZK 1") << 0x00 << 5 << 12345u << 235 << 4000000u << 5000000u
                              << QStringList{u"ZK: 1"_s, u"Messbereich: 0..5.000µS"_s, u"1.234,5 Ohm"_s,
                                             u"23,5 °C"_s, u"4.000,000 µS"_s, u"5.000,000 µS"_s}
                              << 5000000.0 << u"23,5"_s;
        // Raw 230 shows as "23 °C" with no decimal. The compensated 5000000 shows as 500,000 µS
        // under ZK 01, one tenth of its ZK 1 value, and liveConductivity is scaled in the same
        // way.
        QTest::newRow("ZK 01") << 0x02 << 14 << 12345u << 230 << 5000u << 5000000u
                               << QStringList{u"ZK: 01"_s, u"Messbereich: 0..5.000nS"_s, u"12.345,0 Ohm"_s,
                                              u"23 °C"_s, u"0,500 µS"_s, u"500,000 µS"_s}
                               << 500000.0 << u"23"_s;
        QTest::newRow("ZK 001") << 0x04 << 19 << 7u << 0 << 123456u << 5000000u
                                << QStringList{u"ZK: 001"_s, u"Messbereich: 0..100nS"_s, u"70,0 Ohm"_s,
                                               u"0 °C"_s, u"1,235 µS"_s, u"50,000 µS"_s}
                                << 50000.0 << u"0"_s;
        // With both cell-constant bits set, the ZK label shows "?" and the conductivities are not
        // scaled: 200000000 shows as 200.000,000 µS.
        QTest::newRow("both cell bits, mS range")
            << 0x06 << 0 << 0u << 1000 << 200000000u << 200000000u
            << QStringList{u"ZK: ?"_s, u"Messbereich: 0..200mS"_s, u"0,0 Ohm"_s, u"100 °C"_s,
                           u"200.000,000 µS"_s, u"200.000,000 µS"_s}
            << 200000000.0 << u"100"_s;
        // Range 25 has no name, so the range label ends at "0..". The measurement is still
        // accepted and its values are shown.
        QTest::newRow("unknown range 25") << 0x00 << 25 << 10u << 5 << 1u << 999u
                                          << QStringList{u"ZK: 1"_s, u"Messbereich: 0.."_s, u"1,0 Ohm"_s,
                                                         u"0,5 °C"_s, u"0,001 µS"_s, u"0,999 µS"_s}
                                          << 999.0 << u"0,5"_s;
    }

    void acceptedMeasurementShowsItsValues()
    {
        QFETCH(int, modeFlags);
        QFETCH(int, range);
        QFETCH(uint, resistance);
        QFETCH(int, temperature);
        QFETCH(uint, conductivity);
        QFETCH(uint, compensated);
        QFETCH(QStringList, labels);
        QFETCH(double, liveConductivity);
        QFETCH(QString, memoTemperature);

        WindowFixture f;
        f.writeSetting(u"intern"_s, tavix::FullServiceCode); // raw-value memo shown, polling off
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        ui->BtnClear->click();

        wire::LiveSample sample;
        sample.resistanceRaw = resistance;
        sample.temperatureRaw = quint16(temperature);
        sample.conductivityRaw = conductivity;
        sample.conductivityCompRaw = compensated;
        sample.shunt = 3;
        // The measurement carries the CRC of the shown configuration, so the handler accepts it as
        // matching and shows its values.
        const quint16 shownCrc = wire::configBlockFrom(form->settings().read()).crc();
        // 0xBEEF is the CRC the answer itself carries. It appears only in the last log line, "CRC
        // Empfangen: BEEF".
        f.device.queueRead(bytesOf(
            wire::measurementAnswer(shownCrc, quint8(modeFlags), quint8(range), sample, 0xBEEF)));

        QTRY_VERIFY_WITH_TIMEOUT(ui->LastRecv->text().startsWith(u"Last Recv. OK: "_s), 5000);
        QCOMPARE(ui->Memo3->toPlainText().split(u'\n'),
                 (QStringList{u"CRC Stimmt mit Konfig überein"_s, u"Ohm: "_s + QString::number(resistance),
                              u"Temp: "_s + memoTemperature, u"LF UK: "_s + QString::number(conductivity),
                              u"LF Komp.: "_s + QString::number(compensated)}));
        const LiveLabels shown = liveLabels(ui);
        QCOMPARE((QStringList{shown.zk, shown.range, shown.ohm, shown.temperature, shown.uncompensated,
                              shown.compensated}),
                 labels);
        QCOMPARE(shown.shunt, u"Int. Shunt: 3"_s);
        QCOMPARE(form->liveTemperature(), temperature / 10.0);
        QCOMPARE(form->liveConductivity(), liveConductivity);

        const QStringList lines = form->protocolLines();
        // Twenty lines in total: eight dump lines, the header, "Config:" with eight dump lines and
        // HEXS, and the received CRC.
        QCOMPARE(lines.size(), 8 + 1 + 10 + 1);
        QCOMPARE(lines[8], u"Messdaten empfangen"_s);
        QCOMPARE(lines[9], u"Config:"_s);
        QVERIFY(lines[18].startsWith(u"HEXS:"_s));
        QCOMPARE(lines[19], u"CRC Empfangen: BEEF"_s);
        QVERIFY(!f.windows->form3()->isVisible());
        QVERIFY(!form->livePolling());
    }

    void pollingShowsTheSimulatorsMeasurements()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        QVERIFY(plugIn(f));
        Ui::TForm1 *ui = f.ui();
        QCOMPARE(ui->TempLabel->text(), u"n/a"_s);
        // The polling timer clicks "Get" once a second.
        QTRY_VERIFY_WITH_TIMEOUT(ui->TempLabel->text() != u"n/a"_s, 5000);
        QVERIFY(f.device.writtenReports().contains(commandBuffer("0042014D")));
        QCOMPARE(ui->Memo3->toPlainText().split(u'\n').first(), u"CRC Stimmt mit Konfig überein"_s);
        QCOMPARE(ui->LabelZKLive->text(), u"ZK: 1"_s);
        QCOMPARE(ui->LabelMWLive->text(), u"Messbereich: 0..5.000µS"_s);
        QVERIFY(ui->TempLabel->text().endsWith(u" °C"_s));
        QVERIFY(ui->LFLabelKomp->text().endsWith(u" µS"_s));
        QVERIFY(form->livePolling());
        QVERIFY(!f.windows->form3()->isVisible());
    }

    void mismatchStopsPollingAndOffersTheRead()
    {
        WindowFixture f;
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        // After this edit the shown block's CRC differs from the start block's CRC that the
        // simulator sends back with each measurement.
        choose(ui->CB_Messbereich, 0); // an edit the device does not know of
        const LiveLabels before = liveLabels(ui);
        const quint16 shownCrc = wire::configBlockFrom(form->settings().read()).crc();

        // "Messen" on again without writing: the next measurement reveals the mismatch.
        ui->SB_Autoget->click();
        QVERIFY(form->livePolling());
        TForm3 *warning = f.windows->form3();
        QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), 5000);
        QVERIFY(!form->livePolling());
        QVERIFY(!form->pollingTimer().isActive());
        QVERIFY(ui->SB_Autoget->icon().isNull());
        QCOMPARE(ui->Memo3->toPlainText(), u"CRC Stimmt NICHT mit Konfig überein"_s);
        QVERIFY(ui->LastRecv->text().startsWith(u"Last Recv. OK: "_s));
        // A mismatched measurement updates LastRecv and the memo but leaves every live label as it
        // was.
        QVERIFY(liveLabels(ui) == before);
        const QStringList lines = form->protocolLines();
        // The last two log lines give the CRC the device sent and the CRC of the shown
        // configuration, so the difference can be read from the log.
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{u"CRC Empfangen: "_s + hex4(SimulatedTransmitter::startBlock().crc()),
                              u"CRC Konfig: "_s + hex4(shownCrc)}));
        QCOMPARE(warning->form()->Label1->text(),
                 u"Achtung,\neine Livedarstellung der Messdaten ist nicht möglich.\n"
                 "Die Konfig der Tavix und die Config auf dem PC stimmen nicht überein.\n\nAbhilfe:\n"
                 "Laden sie die Konfig der Tavix mittels \"Lesen\"\noder\n"
                 "Schreiben sie die Aktuelle konfik vom PC mittels \"Schreiben\""_s);

        // "Konfig Lesen" closes the warning and reads the device's configuration.
        const qsizetype sentBefore = f.device.writtenReports().size();
        warning->form()->Button2->click();
        QVERIFY(!warning->isVisible());
        TForm2 *dialog = f.windows->form2();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->form()->Label1->text(), ReadTitle);
        // Button2 writes exactly one report, the read command. When its answer arrives, the panel
        // takes the device's start block.
        QCOMPARE(f.device.writtenReports().mid(sentBefore), QList<QByteArray>{commandBuffer("0042015252")});
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
        QCOMPARE(wire::configBlockFrom(form->settings().read()), SimulatedTransmitter::startBlock());
    }

    void rejectedMeasurementKeepsTheShownValues_data()
    {
        // The byte column is -1 for the device-fault row, where the simulator builds the bad
        // answer itself and no byte is changed.
        QTest::addColumn<Fault>("fault"); // None: the test queues a good answer with one byte changed
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("length 20") << Fault::None << 1 << 20 << u"Länge NOK: Erwartet 29, empfangen: 20"_s;
        QTest::newRow("length 25 from the device")
            << Fault::WrongLength << -1 << 0 << u"Länge NOK: Erwartet 29, empfangen: 25"_s;
        QTest::newRow("device type 3") << Fault::None << 4 << 3 << u"Gerätetyp NOK"_s;
        QTest::newRow("version 2") << Fault::None << 5 << 2 << u"Version NOK"_s;
    }

    void rejectedMeasurementKeepsTheShownValues()
    {
        QFETCH(Fault, fault);
        QFETCH(int, byte);
        QFETCH(int, value);
        QFETCH(QString, logLine);

        WindowFixture f;
        f.writeSetting(u"intern"_s, tavix::FullServiceCode);
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        const quint16 shownCrc = wire::configBlockFrom(form->settings().read()).crc();
        wire::LiveSample first;
        first.temperatureRaw = 235;
        first.conductivityCompRaw = 5000000;
        // A first, matching measurement fills the labels. The rejected one that follows must then
        // leave these values in place.
        f.device.queueRead(bytesOf(wire::measurementAnswer(shownCrc, 0, 5, first, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(ui->TempLabel->text(), u"23,5 °C"_s, 5000);
        const LiveLabels shown = liveLabels(ui);
        const QString memo = ui->Memo3->toPlainText();
        // A marker text shows whether the rejected report still updates LastRecv. It does, with
        // the "OK" prefix.
        ui->LastRecv->setText(u"LastRecv"_s);
        ui->BtnClear->click();

        if (fault == Fault::None) {
            wire::LiveSample second = first;
            second.temperatureRaw = 300;
            second.conductivityCompRaw = 1000;
            // The second sample differs in mode, range and values, so any part of it that was
            // applied would show in the labels.
            f.device.queueRead(withByte(wire::measurementAnswer(shownCrc, 0x02, 6, second, 0), byte, quint8(value)));
        } else {
            f.device.setFault(fault);
            ui->GetButton->click();
        }

        QTRY_VERIFY_WITH_TIMEOUT(ui->LastRecv->text().startsWith(u"Last Recv. OK: "_s), 5000);
        const QStringList lines = form->protocolLines();
        // A rejected measurement logs only its header and the one check that failed, with nothing
        // after it.
        QCOMPARE(lines.mid(8), (QStringList{u"Messdaten empfangen"_s, logLine}));
        QVERIFY(liveLabels(ui) == shown);
        QCOMPARE(ui->Memo3->toPlainText(), memo);
        QCOMPARE(form->liveTemperature(), 23.5);
        QVERIFY(!f.windows->form3()->isVisible());
    }

    // ---- Reports that are no answer --------------------------------------

    void reportsWithoutAKnownTypeAreOnlyDumped_data()
    {
        QTest::addColumn<QString>("button"); // empty: the test queues `report`
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("echo 42") << QString() << commandBuffer("42315702010000");
        // The first bytes look like those of an answer, but the type is not a known one, so the
        // report must only be dumped.
        QTest::newRow("unknown type X") << QString() << commandBuffer("43320058020100");
        // The version answer comes from the simulator, so its bytes are not known here. It is
        // compared only with lastReportText.
        QTest::newRow("version answer") << u"BtnGetVersion"_s << QByteArray();
    }

    void reportsWithoutAKnownTypeAreOnlyDumped()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, report);
        WindowFixture f;
        QVERIFY(startQuietAndConnect(f));
        TForm1 *form = f.form1();
        Ui::TForm1 *ui = f.ui();
        ui->BtnClear->click();
        if (button.isEmpty())
            f.device.queueRead(report);
        else
            form->findChild<QPushButton *>(button)->click();

        // Exactly eight lines means the dump alone was logged. A handled type would have added its
        // own lines.
        QTRY_COMPARE_WITH_TIMEOUT(form->protocolLines().size(), 8, 5000);
        const QByteArray dumped = dumpedBytes(form->protocolLines());
        if (!report.isEmpty())
            QCOMPARE(dumped, report);
        QCOMPARE(form->lastReportText(), QString::fromLatin1(dumped));
        // "LastRecv" and "Memo3" are the texts these widgets have before any handled answer. A
        // report of unknown type must leave both as they are.
        QCOMPARE(ui->LastRecv->text(), u"LastRecv"_s);
        QCOMPARE(ui->Memo3->toPlainText(), u"Memo3"_s);
        QVERIFY(!f.windows->form2()->isVisible());
        QVERIFY(!f.windows->form3()->isVisible());
    }

    // ---- The progress dialog on its own -----------------------------------

    void progressDialogCountsAndFinishes()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        TForm2 *dialog = f.windows->form2();
        Ui::TForm2 *d = dialog->form();
        QVERIFY(form->livePolling());

        dialog->show();
        dialog->StartProgress(u"Titel"_s);
        // Starting the progress stops polling by itself, so a poll cannot interleave with the
        // transfer.
        QVERIFY(!form->livePolling());
        QVERIFY(dialog->Timer1.isActive());
        QCOMPARE(dialog->Timer1.interval(), 100);
        QCOMPARE(d->ProgressBar1->value(), 0);
        QCOMPARE(d->ProgressBar1->maximum(), 30);
        QVERIFY(d->Log->isHidden());
        QVERIFY(d->Log->toPlainText().isEmpty());

        // Thirty ticks fill the bar from 1 to 30 while the title stays. The timer keeps running
        // until the next tick.
        for (int tick = 1; tick <= 30; ++tick) {
            dialog->Timer1Timer();
            QCOMPARE(d->ProgressBar1->value(), tick);
            QCOMPARE(d->Label1->text(), u"Titel"_s);
        }
        QVERIFY(dialog->Timer1.isActive());
        // The tick after the bar is full replaces the title with TimeoutText and stops the timer.
        // The bar stays at 30.
        dialog->Timer1Timer();
        QCOMPARE(d->Label1->text(), TimeoutText);
        QCOMPARE(d->ProgressBar1->value(), 30);
        QVERIFY(!dialog->Timer1.isActive());

        // An error after the timeout: the timeout text stays, the Log shows the error.
        dialog->FinishError(u"Erste\rZweite"_s);
        QCOMPARE(d->Label1->text(), TimeoutText);
        QVERIFY(!d->Log->isHidden());
        QCOMPARE(d->Log->toPlainText(), u"Erste\nZweite"_s);
        dialog->FinishError(u"Noch eine"_s);
        QCOMPARE(d->Log->toPlainText(), u"Erste\nZweite\nNoch eine"_s);
        QVERIFY(dialog->isVisible());

        // A new transfer starts afresh; an empty error text only stops the count.
        dialog->StartProgress(u"Neu"_s);
        QCOMPARE(d->Label1->text(), u"Neu"_s);
        QCOMPARE(d->ProgressBar1->value(), 0);
        QVERIFY(d->Log->isHidden());
        QVERIFY(d->Log->toPlainText().isEmpty());
        dialog->Timer1Timer();
        dialog->Timer1Timer();
        // An empty text stops the count at its current value, here 2, and does not show the Log.
        dialog->FinishError(QString());
        QVERIFY(!dialog->Timer1.isActive());
        QVERIFY(d->Log->isHidden());
        QCOMPARE(d->ProgressBar1->value(), 2);

        QCOMPARE(d->Button1->text(), u"Schließen"_s);
        d->Button1->click();
        QVERIFY(!dialog->isVisible());

        // FinishOk at service level 0 closes the dialog and switches polling on.
        dialog->show();
        dialog->StartProgress(u"Titel"_s);
        // FinishOk closes the dialog and stops its timer. At the default service level it also
        // restarts polling and its timer.
        dialog->FinishOk();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->Timer1.isActive());
        QVERIFY(form->livePolling());
        QVERIFY(form->pollingTimer().isActive());
    }
};

// QTEST_MAIN creates the application object that the windows need and runs each private slot as a
// test, with the _data slots supplying their rows.
QTEST_MAIN(TestTransfers)
#include "tst_transfers.moc"

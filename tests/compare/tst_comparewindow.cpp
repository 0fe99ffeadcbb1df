// "Vergleichen" end to end: the main window, the real reader thread and the
// simulated transmitter; file questions and confirmations are answered by
// the test.

#include "app/windowfixture.h"
#include "testing/accessibility.h"
#include "../i18n/formtexts.h"

#include "app/rangetable.h"
#include "compare/comparewindow.h"
#include "compare/configfields.h"
#include "configfile/configfile.h"
#include "device/EasyHID.h"
#include "device/devicelink.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "ui_Unit3.h"
#include "ui_comparewindow.h"

#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/poreader.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::compare::Column;
using tavix::compare::Field;
using Fault = tavix::device::SimulatedTransmitter::Fault;
namespace compare = tavix::compare;
namespace wire = tavix::wire;

namespace {

// Unlike showAndConnect, this neither starts nor shows the windows, so callers start them first
// and choose the polling themselves; it waits up to 5 s for the connection.
[[nodiscard]] bool plugIn(WindowFixture &f)
{
    f.device.plugIn();
    return QTest::qWaitFor([&f] { return f.form1()->easyHID()->IsConnected(); }, 5000);
}

// The configuration as the main window's controls hold it now, in the device's wire form, so it
// can be compared with the device and file blocks field by field.
wire::ConfigBlock screenBlock(TForm1 *form)
{
    return wire::configBlockFrom(form->settings().read());
}

// The fields each column differs in from the screen.
QList<Field> differing(const CompareWindow *window, Column column)
{
    QList<Field> fields;
    for (const compare::ComparisonRow &row : window->comparison().rows(true)) {
        // differs is indexed by the Column's integer value; fields are collected in table row
        // order, the order that the tests' expected lists follow.
        if (row.differs[int(column)])
            fields << row.field;
    }
    return fields;
}

// The row's "Übernehmen" of a column; none where the column agrees with the screen.
QToolButton *takeButton(CompareWindow *window, Field field, Column from)
{
    // Buttons are found by object name, for example "Take" + field key + "Device"; every cell is
    // scanned, so the button's column does not matter, and nullptr tells a test that the row now
    // agrees with the screen.
    const QString name = u"Take%1%2"_s.arg(compare::fieldKey(field), from == Column::Device ? u"Device"_s : u"File"_s);
    QTableWidget *table = window->form()->Tabelle;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (auto *button = qobject_cast<QToolButton *>(table->cellWidget(r, c)); button && button->objectName() == name)
                return button;
        }
    }
    return nullptr;
}

// The window opened with a read of the device, answered.
[[nodiscard]] bool compareWithDevice(WindowFixture &f)
{
    // The wait fails after 5 s if the device block never arrives, for example when the read gets
    // no answer.
    f.windows->showComparison(true);
    return QTest::qWaitFor([&f] { return f.windows->compareWindow()->comparison().block(Column::Device).has_value(); },
                           5000);
}

// Notes every form text the window asks to have translated.
} // namespace

// Each test builds its own WindowFixture, so settings, journal and simulated device start fresh;
// dialogs that would block are answered through setPrompts callbacks.
class TstCompareWindow : public QObject
{
    Q_OBJECT

private slots:
    // Screen, device and file each differ in other fields: the window names
    // exactly those, takes two values into the screen, and "Schreiben…"
    // lists exactly what the device will change before it writes.
    void screenDeviceAndFileEndToEnd()
    {
        WindowFixture f;
        wire::ConfigBlock device = tavix::device::SimulatedTransmitter::startBlock();
        device.linearCoefficient = 25;                                     // 2,5 %/K
        device.analog2Flags |= quint8(1 << wire::AnalogFlag::ModeShift);  // 4..20mA
        f.device.setStoredBlock(device);
        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        Ui::TForm1 *ui = f.ui();
        // An upper end of 4000 and a 20 °C reference make the screen differ from the start block,
        // which the write list later shows as 2.000 – 5.000 → 2.000 – 4.000 and 25 °C → 20 °C.
        ui->FloatSpinEdit_r_max->setValue(4000);
        ui->RB_RT_20->setChecked(true);

        tavix::DeviceConfig fileConfig; // the start configuration, adjusted by 1,5 %
        fileConfig.cellConstantAdjust = 1.5;
        const QString file = f.dir.filePath(u"anlage3.qob"_s);
        // Apart from the 1,5 % adjustment, the file holds the defaults, so it differs from the
        // screen in the adjustment and in the screen's own two edits.
        QVERIFY(tavix::configfile::saveConfiguration(file, u"1.0.0.8"_s, fileConfig).ok());

        QVERIFY(compareWithDevice(f));
        CompareWindow *window = f.windows->compareWindow();
        const wire::ConfigBlock shown = screenBlock(form);
        QCOMPARE(window->comparison().block(Column::Screen), shown);
        // Only an open question filtering *.qob gets the file's path; any other question gets an
        // empty string.
        window->setPrompts({.askFilePath = [&](const tavix::FileQuestion &question) {
            return question.kind == tavix::FileQuestion::Kind::Open && question.filter.endsWith(u"(*.qob)"_s) ? file
                                                                                                              : QString();
        }});
        window->form()->BtnDatei->click();

        // Traced: the device differs in coefficient and analog 2 signal by its stored block, and
        // in reference and red range by the screen's edits; the file shares only those two screen
        // edits plus its own adjustment.
        QCOMPARE(differing(window, Column::Device),
                 (QList<Field>{Field::Coefficient, Field::Reference, Field::RedRange, Field::Analog2Signal}));
        QCOMPARE(differing(window, Column::File), (QList<Field>{Field::Adjustment, Field::Reference, Field::RedRange}));
        // The device's read changed nothing on the screen.
        QCOMPARE(screenBlock(form), shown);

        takeButton(window, Field::Coefficient, Column::Device)->click();
        takeButton(window, Field::Adjustment, Column::File)->click();
        // Adjustment is listed first although Coefficient was taken first, because changedFields
        // follows field order, not the order of the takes.
        QCOMPARE(compare::changedFields(shown, screenBlock(form)), (QList<Field>{Field::Adjustment, Field::Coefficient}));
        // The message names only the latest take.
        QCOMPARE(window->message(), u"Übernommen: Zellkonstantenabgleich = 1,5 %"_s);
        QVERIFY(readsAloud(window->form()->LabelMeldung, window->message()));
        QVERIFY(!takeButton(window, Field::Coefficient, Column::Device)); // now equal

        QString question;
        // The question is captured and accepted; its lines that start with the two characters "• "
        // are the changes the write will make.
        window->setPrompts({.confirm = [&](const QString &text, const QString &) {
            question = text;
            return true;
        }});
        window->form()->BtnSchreiben->click();
        QStringList listed;
        for (const QString &line : question.split(u'\n')) {
            if (line.startsWith(u"• "_s))
                listed << line.mid(2);
        }
        // The file's adjustment, now on the screen, is new to the device too.
        QCOMPARE(listed, (QStringList{u"Zellkonstantenabgleich: 0,0 % → 1,5 %"_s,
                                      u"Referenztemperatur: 25 °C → 20 °C"_s,
                                      u"LED rot: 2.000 – 5.000 µS/cm → 2.000 – 4.000 µS/cm"_s,
                                      u"Analog 2 Signal: 4..20mA → 0..20mA"_s}));
        // Up to 5 s for the device to store exactly the screen's block.
        QTRY_COMPARE_WITH_TIMEOUT(f.device.storedBlock(), screenBlock(form), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.windows->form2()->isVisible(), 5000);
        // The window knows what the device now holds.
        QTRY_COMPARE_WITH_TIMEOUT(window->comparison().block(Column::Device), screenBlock(form), 5000);
    }

    // The device's configuration changes behind the program's back: the
    // warning's "Unterschiede zeigen" names the changed field.
    void mismatchShowsWhatTheDeviceChanged()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        // Live polling stays on here at 100 ms, and the first sample must arrive before the
        // device's block is changed underneath.
        form->setPollingInterval(100);
        QVERIFY(plugIn(f));
        QTRY_VERIFY_WITH_TIMEOUT(form->trend().lastSampleIndex().has_value(), 5000);

        wire::ConfigBlock changed = tavix::device::SimulatedTransmitter::startBlock();
        changed.greenTo = 20000; // 2.000 µS/cm instead of 3.000
        f.device.setStoredBlock(changed);
        TForm3 *warning = f.windows->form3();
        QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), 5000);
        const wire::ConfigBlock shown = screenBlock(form);

        // Button3 is the warning's "Unterschiede zeigen"; clicking it hides the warning and opens
        // the comparison, which then reads the device.
        warning->form()->Button3->click();
        QVERIFY(!warning->isVisible());
        CompareWindow *window = f.windows->compareWindow();
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->comparison().block(Column::Device).has_value(), 5000);
        QCOMPARE(differing(window, Column::Device), QList<Field>{Field::GreenRange});
        QCOMPARE(window->comparison().rows(true).at(0).texts[int(Column::Device)], u"0 – 2.000 µS/cm"_s);
        QCOMPARE(screenBlock(form), shown);
        // Opening the comparison from the warning leaves live polling switched off.
        QVERIFY(!form->livePolling());
    }

    // A read for the comparison that gets no block leaves the screen as it
    // was and says why in the device column.
    void aFailedReadSaysWhy_data()
    {
        // how picks the failure: 0 and 1 both set NoAnswer, and 1 also unplugs during the read;
        // only 2 makes the device give an error answer.
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("why");
        QTest::newRow("no answer") << 0 << u"Keine Antwort vom Gerät."_s;
        QTest::newRow("unplugged") << 1 << u"Das Gerät wurde getrennt."_s;
        QTest::newRow("error answer") << 2 << u"Kommunikationsfehler\nBitte die Konfiguration erneut senden."_s;
    }

    void aFailedReadSaysWhy()
    {
        QFETCH(int, how);
        QFETCH(QString, why);
        WindowFixture f;
        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        // A screen edit of its own, so an unchanged screen block at the end shows that the failed
        // read overwrote nothing.
        f.ui()->SE_TK_LIN->setValue(4.5);
        const wire::ConfigBlock shown = screenBlock(form);
        f.device.setFault(how == 2 ? Fault::ErrorE : Fault::NoAnswer);

        f.windows->showComparison(true);
        CompareWindow *window = f.windows->compareWindow();
        // Straight after opening, before the read has failed, the note says the device is being
        // read.
        QCOMPARE(window->comparison().note(Column::Device), u"Lese …"_s);
        if (how == 1)
            f.device.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(window->comparison().note(Column::Device), why, 5000);
        QVERIFY(!window->comparison().block(Column::Device));
        QCOMPARE(screenBlock(form), shown);
        // None here means the failed read leaves no transfer outstanding on the device link.
        QCOMPARE(form->deviceLink().pendingTransfer(), tavix::device::Transfer::None);
        QVERIFY(!f.windows->form2()->isVisible());
    }

    void aRefusedFileSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("another program's")
            << QByteArray("[Prog]\nType=Anderes\n") << u"Nicht unterstütztes Gerät Anderes"_s;
        QTest::newRow("unknown range") << QByteArray("[Prog]\nType=Tavix-2xAnalog\n[Device]\nMessbereich=20\n")
                                       << u"Unbekannter Messbereich in der Datei: 20"_s;
        // The explicit length 8 keeps the NUL and 0x01 bytes; a QByteArray built from a bare char
        // pointer would stop at the NUL.
        QTest::newRow("not text") << QByteArray("[Prog]\0\x01", 8) << u"Die Datei ist keine Textdatei."_s;
    }

    void aRefusedFileSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        WindowFixture f;
        TForm1 *form = f.start();
        const QString path = f.dir.filePath(u"x.qob"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The window opens without a device read, and compareWithFile loads the path directly, so
        // no file question is asked.
        f.windows->showComparison(false);
        f.windows->compareWindow()->compareWithFile(path);
        // The refusal is checked right after the call: the note gives the reason and no file block
        // is kept.
        QCOMPARE(f.windows->compareWindow()->comparison().note(Column::File), why);
        QVERIFY(!f.windows->compareWindow()->comparison().block(Column::File));
    }

    // Taking a value goes through the controls: the range's rules run, and a
    // value the screen cannot hold is named.
    void takingOverRunsTheScreensRules()
    {
        WindowFixture f;
        wire::ConfigBlock device = tavix::device::SimulatedTransmitter::startBlock();
        device.rangeIndex = 17; // "500nS": only ZK 001, at most 500
        f.device.setStoredBlock(device);
        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        QVERIFY(compareWithDevice(f));
        CompareWindow *window = f.windows->compareWindow();
        Ui::TForm1 *ui = f.ui();

        // The take goes through the range combo, so that range's rules run: ZK 001 is chosen and
        // r_max is capped at 500.
        takeButton(window, Field::Range, Column::Device)->click();
        QCOMPARE(ui->CB_Messbereich->currentIndex(), 17);
        QVERIFY(ui->RB_ZK_001->isChecked());
        QCOMPARE(ui->FloatSpinEdit_r_max->maximum(), 500.0);
        QVERIFY(ui->FloatSpinEdit_r_max->value() <= 500.0);
        QVERIFY(!form->livePolling());

        // "2.000µS" by hand: the device's 2.000.000-5.000.000 nS/cm, taken
        // over in µS, do not fit a 2.000 µS range.
        ui->CB_Messbereich->setCurrentIndex(6);
        // The change handler applies the new range's rules, and screenChanged makes the window
        // compare against the changed screen before the next take.
        form->CB_MessbereichChange();
        window->screenChanged();
        takeButton(window, Field::RedRange, Column::Device)->click();
        // The upper end lands at the range's 2000 limit, and the message names the device's value
        // and what the screen made of it.
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), 2000.0);
        QCOMPARE(window->message(),
                 u"LED rot: 2.000.000 – 5.000.000 nS/cm wurde als %1 übernommen (Grenzen und Regeln des Messbereichs auf dem Bildschirm)."_s
                     .arg(compare::fieldText(Field::RedRange, screenBlock(form))));
    }

    // Switching points of a device in another unit arrive in the screen's
    // unit, in ranges wide enough that no limit hides a wrong conversion.
    void switchingPointsInTheScreensUnit_data()
    {
        QTest::addColumn<int>("deviceRange");
        QTest::addColumn<double>("deviceFrom");
        QTest::addColumn<double>("deviceTo");
        QTest::addColumn<int>("screenRange");
        QTest::addColumn<double>("expectedFrom");
        QTest::addColumn<double>("expectedTo");
        // Going by the row names, range 4 is in mS and range 5 in µS: 1,5–2,5 mS arrive as
        // 1500–2500 µS, and 2000–4000 µS arrive as 2–4 mS.
        QTest::newRow("10mS on the device, 5.000µS on the screen") << 4 << 1.5 << 2.5 << 5 << 1500.0 << 2500.0;
        QTest::newRow("5.000µS on the device, 10mS on the screen") << 5 << 2000.0 << 4000.0 << 4 << 2.0 << 4.0;
    }

    void switchingPointsInTheScreensUnit()
    {
        QFETCH(int, deviceRange);
        QFETCH(double, deviceFrom);
        QFETCH(double, deviceTo);
        QFETCH(int, screenRange);
        QFETCH(double, expectedFrom);
        QFETCH(double, expectedTo);
        WindowFixture f;
        tavix::DeviceConfig config;
        config.rangeIndex = deviceRange;
        // derived is taken from the device range's own rules, so the stored block matches the
        // chosen range; the cell constant keeps its default.
        config.derived = tavix::applyRangeRules(deviceRange, config.cellConstant, {}).derived;
        config.redFrom = deviceFrom;
        config.redTo = deviceTo;
        f.device.setStoredBlock(wire::configBlockFrom(config));
        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        Ui::TForm1 *ui = f.ui();
        // The screen's range and its rules are set before the comparison, so the take converts
        // into that range's unit.
        ui->CB_Messbereich->setCurrentIndex(screenRange);
        form->CB_MessbereichChange();
        QVERIFY(compareWithDevice(f));
        takeButton(f.windows->compareWindow(), Field::RedRange, Column::Device)->click();
        QCOMPARE(ui->FloatSpinEdit_r_min->value(), expectedFrom);
        QCOMPARE(ui->FloatSpinEdit_r_max->value(), expectedTo);
    }

    // "Schreiben…" writes only what the technician confirmed.
    void writingWaitsForTheConfirmation()
    {
        WindowFixture f;
        TForm1 *form = f.start();
        form->StopLivePolling();
        QVERIFY(plugIn(f));
        QVERIFY(compareWithDevice(f));
        f.ui()->RB_RT_20->setChecked(true);
        CompareWindow *window = f.windows->compareWindow();
        window->screenChanged();
        // Counted before the click, so any report written after the refusal would show up as a
        // larger count.
        const qsizetype before = f.device.writtenReports().size();
        bool asked = false;
        window->setPrompts({.confirm = [&](const QString &, const QString &) {
            asked = true;
            return false;
        }});
        window->form()->BtnSchreiben->click();
        QVERIFY(asked);
        // Gives any write time to reach the simulated device before the count is checked.
        QTest::qWait(200);
        QCOMPARE(f.device.writtenReports().size(), before);
        QCOMPARE(f.device.storedBlock(), tavix::device::SimulatedTransmitter::startBlock());
        QVERIFY(!f.windows->form2()->isVisible());
    }

    // Every text of the window is in each shipped catalogue, and a switch
    // re-labels it at once, also the texts the window composes.
    void textsInEveryLanguage()
    {
        const wire::ConfigBlock start = tavix::device::SimulatedTransmitter::startBlock();
        // A Host that supplies only a screen block and an empty device name is enough to build the
        // window on its own, without AppWindows.
        CompareWindow::Host host;
        host.screenBlock = [start] { return start; };
        host.deviceName = [] { return QString(); };
        // The recorder is installed only while the window is being built, and it keeps the texts
        // of the CompareWindow context; every catalogue must translate those texts.
        RecordingTranslator recorder([](QByteArrayView context) { return context == "CompareWindow"; });
        QCoreApplication::installTranslator(&recorder);
        CompareWindow window(host);
        QCoreApplication::removeTranslator(&recorder);
        QVERIFY(recorder.texts.contains({u"CompareWindow"_s, u"Nur Unterschiede"_s}));

        // Catalogues are looked up in the folder of the shipped languages, and exactly three are
        // expected.
        const QStringList files = tavix::i18n::findCatalogues(
            QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), u"Tavix-2xAnalog"_s);
        QCOMPARE(files.size(), 3);
        for (const QString &file : files) {
            const QStringList missing = untranslatedFormTexts(tavix::i18n::readPoFile(file), recorder.texts);
            QVERIFY2(missing.isEmpty(), qPrintable(file + u" lacks:\n"_s + missing.join(u"\n\n"_s)));
        }

        window.showComparison(false);
        // Each switch must relabel at once, including the composed note for an unread device and
        // the row names; switching back to de checks that the German texts return.
        tavix::i18n::SetDefaultLang(u"en"_s, files, u"Tavix-2xAnalog"_s);
        QCOMPARE(window.form()->BtnGeraetLesen->text(), u"Read from device"_s);
        QCOMPARE(window.form()->Tabelle->horizontalHeaderItem(1)->text(), u"Screen"_s);
        QCOMPARE(window.form()->Tabelle->item(2, 0)->text(), u"Cell constant"_s);
        QCOMPARE(window.comparison().note(Column::Device), u"Not read"_s);
        tavix::i18n::SetDefaultLang(u"fr"_s, files, u"Tavix-2xAnalog"_s);
        QCOMPARE(window.form()->CB_NurUnterschiede->text(), u"Différences seulement"_s);
        QCOMPARE(window.form()->Tabelle->item(0, 0)->text(), u"Somme de contrôle"_s);
        tavix::i18n::SetDefaultLang(u"de"_s, files, u"Tavix-2xAnalog"_s);
        QCOMPARE(window.form()->BtnDatei->text(), u"Datei wählen…"_s);
        QCOMPARE(window.form()->Tabelle->item(2, 0)->text(), u"Zellkonstante"_s);
    }
};

QTEST_MAIN(TstCompareWindow)
#include "tst_comparewindow.moc"

// "Schleifentest" end to end: the main window's button, the real reader
// thread and the simulated transmitter, whose outputs stand in for the
// technician's meter. What matters most: every way out leaves no current
// forced.

#include "app/windowfixture.h"
#include "testing/accessibility.h"

#include "device/EasyHID.h"
#include "device/reporttesting.h"
#include "journal/journal.h"
#include "loopcheck/loopcheckwindow.h"
#include "ui_loopcheckwindow.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using State = LoopCheckWindow::State;
namespace loop = tavix::loopcheck;
namespace wire = tavix::wire;

namespace {

// The output commands written, in order, as the device received them.
QList<QByteArray> outputCommands(const WindowFixture &f)
{
    // Keeps only reports the device actually received whose command-kind byte marks an output
    // command, in the order written.
    QList<QByteArray> commands;
    // The size test keeps a short report from being read past its end.
    for (const QByteArray &report : f.device.writtenReports()) {
        if (report.size() > qsizetype(wire::CommandKindOffset)
            && quint8(report[qsizetype(wire::CommandKindOffset)]) == wire::OutputCommand)
            commands << report;
    }
    return commands;
}

// One connected main window with the loop check window open on top of it. form, window and ui are
// set only by open().
struct Check
{
    WindowFixture f;
    TForm1 *form = nullptr;
    LoopCheckWindow *window = nullptr;
    Ui::LoopCheckWindow *ui = nullptr;

    // Both outputs "4..20mA", connected, the window open and set up.
    bool open(double settling = 0.0)
    {
        // Any failure along the way returns false, so a test stops at QVERIFY(c.open()).
        if (!showAndConnect(f, true))
            return false;
        form = f.form1();
        // Index 1 of both analog output choices sets both outputs to 4..20 mA.
        choose(f.ui()->CB_Analog1Out, 1);
        choose(f.ui()->CB_Analog2Out, 1);
        form->setLivePolling(true); // the choices stopped it
        // The button stays disabled unless both outputs carry a range the check can use.
        if (!f.ui()->BtnSchleifentest->isEnabled())
            return false;
        f.ui()->BtnSchleifentest->click();
        window = f.windows->loopCheckWindow();
        ui = window->form();
        ui->Techniker->setText(u"Anna Berg"_s);
        // With zero settling a forced point goes straight to Reading.
        ui->Einschwingzeit->setValue(settling);
        return window->isVisible();
    }

    bool waitForReading() const
    {
        // Waits up to 5 s for the run to force the next point and let it settle.
        return QTest::qWaitFor([this] { return window->state() == State::Reading; }, 5000);
    }

    // Reads the simulated meter into the fields and goes on.
    bool readMeterAndGoOn()
    {
        if (!waitForReading())
            return false;
        QLineEdit *const fields[2] = {ui->Messwert1, ui->Messwert2};
        // A field disabled at this point belongs to an output not checked there, so it is left
        // blank.
        for (int o = 0; o < 2; ++o) {
            if (!fields[o]->isEnabled())
                continue;
            // The simulated device numbers its outputs from 1. Its current stands in for the
            // meter, for example 12.0 typed as "12,000".
            const std::optional<double> shown = f.device.outputCurrent(o + 1);
            // No current on an output means the point was not forced, so the step fails.
            if (!shown)
                return false;
            fields[o]->setText(QString::number(*shown, 'f', 3).replace(u'.', u','));
        }
        ui->BtnWeiter->click();
        return true;
    }

    QList<tavix::journal::JournalEntry> loopEntries() const
    {
        QList<tavix::journal::JournalEntry> entries;
        // Only entries of the loop check action are counted, so other journal entries never
        // disturb the counts below.
        for (const tavix::journal::JournalRecord &r : f.windows->journal().journal().entries()) {
            if (r.entry.action == tavix::journal::Action::LoopCheck)
                entries << r.entry;
        }
        return entries;
    }
};

} // namespace

class TstLoopCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    // A sound pair of loops: five points, the commands in order, both
    // outputs pass, the outputs released, polling back as it was, and the
    // record in the journal.
    void aPassingRun()
    {
        Check c;
        QVERIFY(c.open());
        // Polling runs before the check, is stopped while outputs are forced, and must be back
        // afterwards.
        QVERIFY(c.form->livePolling());
        c.ui->BtnStart->click();
        QVERIFY(!c.form->livePolling());
        QTRY_VERIFY_WITH_TIMEOUT(c.form->findChild<QLabel *>(u"StatusForced"_s)->isVisible(), 5000);
        // The main window shows the forced current in tenths turned into mA with a decimal comma:
        // 40 gives "4,0".
        QCOMPARE(c.form->findChild<QLabel *>(u"StatusForced"_s)->text(), u"Ausgänge fest auf 4,0 mA"_s);
        for (int i = 0; i < 5; ++i)
            QVERIFY(c.readMeterAndGoOn());

        QCOMPARE(c.window->state(), State::Done);
        QCOMPARE(c.window->check()->outcome(), loop::Outcome::Passed);
        QCOMPARE(c.ui->LabelErgebnis->text(), u"Ergebnis: Bestanden"_s);
        QVERIFY(readsAloud(c.ui->LabelErgebnis, c.ui->LabelErgebnis->text()));
        QVERIFY(readsAloud(c.ui->LabelStatus, c.ui->LabelStatus->text()));
        // Each point is forced once, in tenths of mA from 40 to 200, and the release is the last
        // command.
        QCOMPARE(outputCommands(c.f),
                 (QList<QByteArray>{bytesOf(wire::outputTest(40)), bytesOf(wire::outputTest(80)),
                                    bytesOf(wire::outputTest(120)), bytesOf(wire::outputTest(160)),
                                    bytesOf(wire::outputTest(200)), bytesOf(wire::outputRelease())}));
        QCOMPARE(c.f.device.outputTestCurrent(), std::nullopt);
        QVERIFY(!c.form->findChild<QLabel *>(u"StatusForced"_s)->isVisible());
        QVERIFY(c.form->livePolling());

        const QList<tavix::journal::JournalEntry> entries = c.loopEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().loopCheck.value(u"outcome"_s).toString(), u"passed"_s);
        QCOMPARE(entries.first().loopCheck.value(u"technician"_s).toString(), u"Anna Berg"_s);
        QCOMPARE(entries.first().product, u"Tavix-2xAnalog (simulated)"_s);
        // The journal notes the CRC of the configuration block built from the settings now read.
        QCOMPARE(entries.first().checksumAfter, std::optional<quint16>(wire::configBlockFrom(c.form->settings().read()).crc()));
        QCOMPARE(c.f.windows->journal().latestLoopCheck(c.form->deviceLink().knowledge().identity())->loopCheck, entries.first().loopCheck);

        // The CSV export: a line per point and output.
        const QString csv = c.f.dir.filePath(u"schleife.csv"_s);
        QVERIFY(c.window->exportCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 byte order mark leads the file.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // a spreadsheet reads it as UTF-8
        // One header line and ten data lines, each ended by CR LF.
        QCOMPARE(bytes.count("\r\n"), 1 + 10);
    }

    // Output 2 reads 0,3 mA high: it fails at every point, and the record
    // says so.
    void anOffsetFailsEveryPoint()
    {
        Check c;
        c.f.device.setOutputFault(2, {0.3, 1.0, std::nullopt});
        QVERIFY(c.open());
        c.ui->BtnStart->click();
        for (int i = 0; i < 5; ++i)
            QVERIFY(c.readMeterAndGoOn());
        QCOMPARE(c.window->check()->outcome(), loop::Outcome::Failed);
        for (const loop::Point &p : c.window->check()->points()) {
            QCOMPARE(p.out[0].verdict, loop::Verdict::Pass);
            QCOMPARE(p.out[1].verdict, loop::Verdict::Fail);
            // The +1.0 on both sides keeps qFuzzyCompare working as in the unit test.
            QCOMPARE(p.out[1].errorPercent + 1.0, 0.3 / 16 * 100 + 1.0);
        }
        const QJsonArray points = c.loopEntries().first().loopCheck.value(u"points"_s).toArray();
        QCOMPARE(points.size(), 5);
        for (const QJsonValue &p : points)
            QCOMPARE(p.toObject().value(u"out2"_s).toObject().value(u"verdict"_s).toString(), u"fail"_s);
        QCOMPARE(c.loopEntries().first().loopCheck.value(u"outcome"_s).toString(), u"failed"_s);
        QCOMPARE(c.f.device.outputTestCurrent(), std::nullopt);
    }

    // Every way out of a forced point leaves no current forced, and an
    // unfinished check is recorded as incomplete.
    void everyWayOutReleases_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Abbrechen") << u"cancel"_s;
        QTest::newRow("closing the window") << u"close window"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("Schließen") << u"schliessen"_s;
        QTest::newRow("reject()") << u"reject"_s;
        QTest::newRow("done()") << u"done"_s;
        QTest::newRow("hide()") << u"hide"_s;
        QTest::newRow("the window destroyed") << u"destroy"_s;
        QTest::newRow("closing the program") << u"close program"_s;
        QTest::newRow("unplugged, device with its own supply") << u"unplug"_s;
        QTest::newRow("a failed write") << u"write fails"_s;
        QTest::newRow("a failed release, then unplugged and back") << u"write fails, unplug"_s;
    }

    void everyWayOutReleases()
    {
        QFETCH(QString, way);
        Check c;
        QVERIFY(c.open());
        // With its own supply the device keeps a forced current through an unplug, so a release is
        // still owed afterwards.
        c.f.device.setPoweredExternally(true);
        c.ui->BtnStart->click();
        QVERIFY(c.readMeterAndGoOn()); // 4 mA recorded
        QVERIFY(c.waitForReading());   // 8 mA forced
        // 80 tenths is 8 mA, the second point, now forced.
        QCOMPARE(c.f.device.outputTestCurrent(), std::optional<int>(80));

        if (way == u"cancel"_s) {
            c.ui->BtnAbbrechen->click();
        } else if (way == u"close window"_s) {
            c.window->close();
        } else if (way == u"escape"_s) {
            // Escape in a reading field closes the dialog like Abbrechen.
            QTest::keyClick(c.ui->Messwert1, Qt::Key_Escape);
            QVERIFY(!c.window->isVisible());
        } else if (way == u"schliessen"_s) {
            c.ui->BtnSchliessen->click();
        } else if (way == u"reject"_s) {
            c.window->reject();
        } else if (way == u"done"_s) {
            c.window->done(QDialog::Accepted);
        } else if (way == u"hide"_s) {
            c.window->hide();
        } else if (way == u"destroy"_s) {
            // The window is gone, so its end is checked here and the test returns before the
            // shared checks that use it.
            delete c.window;
            QCOMPARE(c.f.device.outputTestCurrent(), std::nullopt);
            QCOMPARE(c.loopEntries().size(), 1);
            QCOMPARE(c.loopEntries().first().loopCheck.value(u"outcome"_s).toString(), u"incomplete"_s);
            QVERIFY(!c.form->findChild<QLabel *>(u"StatusForced"_s)->isVisible());
            return;
        } else if (way == u"close program"_s) {
            c.form->close();
            QCOMPARE(c.f.device.outputTestCurrent(), std::nullopt);
            // No journal count is checked on this path.
            return; // the windows are closing; the record went with them
        } else if (way == u"unplug"_s) {
            c.f.device.unplug();
            // The run pauses rather than ending when the device goes away.
            QTRY_COMPARE_WITH_TIMEOUT(c.window->state(), State::Paused, 5000);
            // Nothing typed now counts.
            QVERIFY(!c.ui->Messwert1->isEnabled() && !c.ui->BtnWeiter->isEnabled());
            c.ui->Messwert1->setText(u"8"_s);
            c.ui->BtnWeiter->click();
            QCOMPARE(c.window->check()->current(), 1);
            // The device still holds 8 mA while unplugged, since no release could reach it.
            QCOMPARE(c.f.device.outputTestCurrent(), std::optional<int>(80)); // still forced, unreachable
            c.f.device.plugIn();
            // On return the owed release goes out before anything else. The run stays paused and
            // forces no point until asked.
            QTRY_COMPARE_WITH_TIMEOUT(c.f.device.outputTestCurrent(), std::nullopt, 5000);
            QVERIFY(c.ui->LabelStatus->text().startsWith(u"Gerät wieder verbunden: die Ausgänge wurden freigegeben"_s));
            QCOMPARE(c.window->state(), State::Paused);
            c.ui->BtnAbbrechen->click();
        } else {
            c.f.device.setWriteFails(true);
            // With writes failing, neither the repeated point nor the release reaches the device,
            // which keeps 8 mA.
            c.ui->BtnWiederholen->click(); // 8 mA again: not sent, nor the release
            QCOMPARE(c.window->state(), State::Paused);
            QVERIFY(c.window->releasePending());
            QCOMPARE(c.f.device.outputTestCurrent(), std::optional<int>(80));
            if (way == u"write fails, unplug"_s) {
                // The retry ends with the device; the release is owed to it when it is back.
                c.f.device.unplug();
                // Waits until the connection itself reports the loss, so the owed release is
                // carried over to the device's return.
                QTRY_VERIFY_WITH_TIMEOUT(!c.form->easyHID()->IsConnected(), 5000);
                c.f.device.setWriteFails(false);
                c.f.device.plugIn();
            } else {
                c.f.device.setWriteFails(false);
            }
            // Once writes work again the owed release reaches the device, whichever way it came
            // back.
            QTRY_COMPARE_WITH_TIMEOUT(c.f.device.outputTestCurrent(), std::nullopt, 5000);
            c.ui->BtnAbbrechen->click();
        }
        // Every path that reaches here ends the run with no current forced and a single incomplete
        // journal entry.
        QCOMPARE(c.window->state(), State::Done);
        QTRY_COMPARE_WITH_TIMEOUT(c.f.device.outputTestCurrent(), std::nullopt, 5000);
        QCOMPARE(c.window->check()->outcome(), loop::Outcome::Incomplete);
        QCOMPARE(c.loopEntries().size(), 1);
        QCOMPARE(c.loopEntries().first().loopCheck.value(u"outcome"_s).toString(), u"incomplete"_s);
        QVERIFY(!c.form->findChild<QLabel *>(u"StatusForced"_s)->isVisible());
    }

    // A reading that is no reading is named at its field and not recorded;
    // a skipped point is recorded as skipped.
    void readingsAndSkips()
    {
        Check c;
        // A settling time of 0.3 s keeps the first point in Settling long enough to check the
        // status text.
        QVERIFY(c.open(0.3));
        c.ui->BtnStart->click();
        QCOMPARE(c.window->state(), State::Settling);
        // The remaining settling time is shown in seconds with a decimal comma, so under one
        // second it starts "0,".
        QVERIFY(c.ui->LabelStatus->text().startsWith(u"Ausgänge fest auf 4,0 mA – Einschwingen: noch 0,"_s));
        // No reading can be typed until the point has settled.
        QVERIFY(!c.ui->Messwert1->isEnabled());
        QVERIFY(c.waitForReading());
        // One text that is not a number, one below -0.5 mA and one above 25 mA. Each is refused at
        // field 1 while the check stays at point 0.
        for (const QString &typed : {u"abc"_s, u"-1"_s, u"30"_s}) {
            c.ui->Messwert1->setText(typed);
            c.ui->Messwert2->setText(u"4"_s);
            c.ui->BtnWeiter->click();
            QCOMPARE(c.window->check()->current(), 0);
            QVERIFY2(!c.ui->Hinweis1->text().isEmpty(), qPrintable(typed));
        }
        // The skip marks point 0 skipped and forces 8 mA (80 tenths) next.
        c.ui->BtnUeberspringen->click();
        QCOMPARE(c.window->check()->points().at(0).out[0].verdict, loop::Verdict::Skipped);
        QCOMPARE(c.f.device.outputTestCurrent(), std::optional<int>(80));
        for (int i = 0; i < 4; ++i)
            QVERIFY(c.readMeterAndGoOn());
        // One skipped point makes the run incomplete even though the other four pass.
        QCOMPARE(c.window->check()->outcome(), loop::Outcome::Incomplete);
        QCOMPARE(c.ui->LabelErgebnis->text(), u"Ergebnis: Unvollständig"_s);
    }
};

// QTEST_MAIN creates a QApplication, which the windows here need.
QTEST_MAIN(TstLoopCheckWindow)
#include "tst_loopcheckwindow.moc"

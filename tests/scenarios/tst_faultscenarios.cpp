// Faults a technician meets in the field, end to end: the real windows, the
// real transport with its reader thread, the simulated transmitter. Each row
// says what must hold afterwards; every row also ends with a read that must
// work again, and a shutdown that must not hang.

#include "app/windowfixture.h"

#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/watchdog.h"
#include "device/reporttesting.h"
#include "device/wireformat.h"
#include "ui_Unit2.h"

#include <QEventLoop>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using tavix::device::SimulatedTransmitter;
using Fault = SimulatedTransmitter::Fault;
namespace wire = tavix::wire;

namespace {

constexpr int Patience = 10000; // ms; a guard against hanging, nothing here measures speed

const QString TimeoutText = u"Die Zeit ist abgelaufen. Verbindungsproblem."_s;
const QString Connected = u"USB Verbunden"_s;
const QString Disconnected = u"USB Getrennt"_s;

enum class Scenario { UnplugDuringWrite, UnplugDuringRead, UnplugDuringPolling, GarbageFlood, LateAnswer, SecondRead };
// The settings on screen afterwards: as they were shown, or the device's.
enum class Settings { Shown, Device };
// The progress dialog afterwards: never opened, closed by a good answer,
// open with the timeout text, or open with an error in its Log.
enum class Dialog { NotOpened, Finished, TimedOut, Failed };

// A configuration the screen shows exactly as it is, different from the start.
wire::ConfigBlock deviceBlock()
{
    wire::ConfigBlock block = SimulatedTransmitter::startBlock();
    block.modeFlags |= wire::ModeFlag::CompLinear;
    block.redFrom = 10000; // 1000 µS
    block.redTo = 40000;
    return block;
}

wire::ConfigBlock shownBlock(const WindowFixture &f)
{
    return wire::configBlockFrom(f.form1()->settings().read());
}

// Waits until the status bar shows the connection state.
[[nodiscard]] bool usbShows(WindowFixture &f, const QString &state)
{
    return QTest::qWaitFor([&f, &state] { return f.form1()->statusPanel(TForm1::StatusPanel::Connection)->text() == state; }, Patience);
}

// Runs the event loop as the program does (QTest's waits sleep between
// rounds, which would make each of many reports wait) until the main window
// has handled the report; false when it does not come.
bool runUntilReceived(WindowFixture &f, const QByteArray &report, int milliseconds)
{
    QEventLoop loop;
    bool seen = false;
    QObject::connect(f.form1()->easyHID(), &tavix::device::TEasyHID::OnRecvData, &loop,
                     [&](const quint8 *data, qint64 length) {
                         if (QByteArray(reinterpret_cast<const char *>(data), qsizetype(length)) == report) {
                             seen = true;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

// Reports that are no answer, broken answers of every type, and answers
// whose header passes but whose content does not: what a confused device or
// a noisy cable might deliver.
QList<QByteArray> garbage(int count)
{
    QRandomGenerator random(20261217);
    QList<QByteArray> reports;
    const char types[] = {'E', 'C', 's', 'S', 'M', 'v'};
    for (int i = 0; i < count; ++i) {
        QByteArray report(64, Qt::Uninitialized);
        for (char &byte : report)
            byte = char(random.bounded(256));
        if (i % 2) {
            report[0] = 'C';
            report[3] = types[random.bounded(int(sizeof types))];
        }
        if (i % 8 == 1) {
            report[1] = char(report[3] == 'M' ? 29 : 50);
            report[4] = 2;
            report[5] = 1;
        }
        reports << report;
    }
    return reports;
}

} // namespace

Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(Dialog)

class TestFaultScenarios : public QObject
{
    Q_OBJECT

private slots:
    void faultsLeaveTheTruthOnScreen_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<bool>("polling");

        // A transfer that got no answer ends in the timeout: no success is
        // shown, the settings stay, polling stays off as after every failed
        // transfer; after the replug the status bar is right again.
        QTest::newRow("unplugged during Schreiben, plugged back in")
            << Scenario::UnplugDuringWrite << Settings::Shown << Dialog::TimedOut << false;
        QTest::newRow("unplugged during Lesen, plugged back in")
            << Scenario::UnplugDuringRead << Settings::Shown << Dialog::TimedOut << false;
        // Polling that was on goes on after the replug, with fresh values.
        QTest::newRow("unplugged during polling, plugged back in")
            << Scenario::UnplugDuringPolling << Settings::Shown << Dialog::NotOpened << true;
        // Error answers among the garbage end the read with their error;
        // nothing of it reaches the settings.
        QTest::newRow("10 000 garbage reports during Lesen")
            << Scenario::GarbageFlood << Settings::Shown << Dialog::Failed << false;
        // The late answer is good: it still finishes the read and is applied
        // (the changed values leave polling off, as a user's edit does).
        QTest::newRow("answer after the timeout")
            << Scenario::LateAnswer << Settings::Device << Dialog::Finished << false;
        // The first answer finishes the read, the second one is dropped.
        QTest::newRow("second Lesen while the first runs")
            << Scenario::SecondRead << Settings::Device << Dialog::Finished << false;
    }

    void faultsLeaveTheTruthOnScreen()
    {
        QFETCH(Scenario, scenario);
        QFETCH(Settings, settings);
        QFETCH(Dialog, dialog);
        QFETCH(bool, polling);

        // Polling needs the device to hold what is shown; the transfers start
        // from an edit the device does not know of.
        const bool pollingFirst = scenario == Scenario::UnplugDuringPolling;
        WindowFixture f;
        f.device.setStoredBlock(pollingFirst ? SimulatedTransmitter::startBlock() : deviceBlock());
        TForm1 *form = f.start();
        Ui::TForm1 *ui = f.ui();
        TForm2 *progress = f.windows->form2();
        Ui::TForm2 *d = progress->form();
        if (!pollingFirst)
            form->StopLivePolling();
        f.device.plugIn();
        QVERIFY(usbShows(f, Connected));
        if (!pollingFirst)
            ui->FloatSpinEdit_r_min->setValue(1500);
        const wire::ConfigBlock shown = shownBlock(f);
        QVERIFY(shown != deviceBlock());

        switch (scenario) {
        case Scenario::UnplugDuringWrite:
        case Scenario::UnplugDuringRead:
            // The answer would come later; the cable goes first.
            f.device.setAnswerDelay(std::chrono::milliseconds(1000));
            (scenario == Scenario::UnplugDuringWrite ? ui->BtnSchreiben : ui->BtnLesen)->click();
            f.device.unplug();
            QVERIFY(usbShows(f, Disconnected));
            QVERIFY(progress->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(d->Label1->text(), TimeoutText, Patience);
            f.device.plugIn();
            QVERIFY(usbShows(f, Connected));
            break;
        case Scenario::UnplugDuringPolling:
            QVERIFY(form->livePolling());
            QTRY_VERIFY_WITH_TIMEOUT(ui->TempLabel->text() != u"n/a"_s, Patience);
            f.device.unplug();
            QVERIFY(usbShows(f, Disconnected));
            ui->LastRecv->setText(u"vor dem Einstecken"_s);
            f.device.plugIn();
            QVERIFY(usbShows(f, Connected));
            QTRY_VERIFY_WITH_TIMEOUT(ui->LastRecv->text().startsWith(u"Last Recv. OK: "_s), Patience);
            QVERIFY(!f.windows->form3()->isVisible());
            break;
        case Scenario::GarbageFlood: {
            f.device.setFault(Fault::NoAnswer);
            ui->BtnLesen->click();
            for (const QByteArray &report : garbage(10000))
                f.device.queueRead(report);
            const QByteArray last = bytesOf(wire::errorAnswer("Zuletzt"));
            f.device.queueRead(last);
            QVERIFY(runUntilReceived(f, last, 20 * Patience));
            QCOMPARE(form->lastReportText(), QString::fromLatin1(last));
            QVERIFY(form->easyHID()->IsConnected());
            break;
        }
        case Scenario::LateAnswer:
            f.device.setAnswerDelay(std::chrono::milliseconds(4000));
            ui->BtnLesen->click();
            QTRY_COMPARE_WITH_TIMEOUT(d->Label1->text(), TimeoutText, Patience);
            QVERIFY(progress->isVisible());
            QCOMPARE(shownBlock(f), shown);
            QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), Patience);
            break;
        case Scenario::SecondRead:
            f.device.setAnswerDelay(std::chrono::milliseconds(300));
            ui->BtnLesen->click();
            ui->BtnLesen->click();
            QTRY_VERIFY_WITH_TIMEOUT(
                form->protocolLines().contains(u"Config lesen empfangen: nicht erwartet, verworfen"_s), Patience);
            break;
        }

        // What must hold.
        QCOMPARE(shownBlock(f), settings == Settings::Shown ? shown : deviceBlock());
        switch (dialog) {
        case Dialog::NotOpened:
        case Dialog::Finished:
            QVERIFY(!progress->isVisible());
            break;
        case Dialog::TimedOut:
            QVERIFY(progress->isVisible());
            QCOMPARE(d->Label1->text(), TimeoutText);
            QVERIFY(d->Log->isHidden());
            break;
        case Dialog::Failed:
            QVERIFY(progress->isVisible());
            QVERIFY(!d->Log->isHidden());
            QVERIFY(!d->Log->toPlainText().isEmpty());
            break;
        }
        QCOMPARE(form->livePolling(), polling);
        QCOMPARE(form->pollingTimer().isActive(), polling);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), Connected);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Device)->text(), u"Tavix-2xAnalog (simulated)"_s);

        // The link works again: a read brings the device's configuration.
        d->Button1->click();
        f.device.setFault(Fault::None);
        f.device.setAnswerDelay(std::chrono::milliseconds(0));
        f.device.setStoredBlock(deviceBlock());
        ui->BtnLesen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), Patience);
        QCOMPARE(shownBlock(f), deviceBlock());

        QCOMPARE(f.device.closedHandleCalls(), 0);
        Watchdog watchdog("closing the program");
        f.stop();
        QCOMPARE(f.device.openHandles(), 0);
    }

    // The reader waits for the user-interface thread in the middle of a
    // hand-over when the user closes the program: the program must end, store
    // its language, and leave the device closed.
    void closingWhileTheReaderWaitsInAHandOver_data()
    {
        QTest::addColumn<QString>("waiting"); // the notification the reader waits with
        QTest::newRow("the answer of a read") << u"data"_s;
        QTest::newRow("the status line of a plugged-in device") << u"plug"_s;
        QTest::newRow("the status line of a broken link") << u"unplug"_s;
    }

    void closingWhileTheReaderWaitsInAHandOver()
    {
        QFETCH(QString, waiting);
        WindowFixture f;
        f.writeSetting(u"lang"_s, 2);
        TForm1 *form = f.start();
        form->StopLivePolling();
        if (waiting == u"plug"_s) {
            // The reader has passed its start and searches for the device.
            form->statusPanel(TForm1::StatusPanel::Connection)->clear();
            QVERIFY(usbShows(f, Disconnected));
        } else {
            f.device.plugIn();
            QVERIFY(usbShows(f, Connected));
        }

        // From here on no event is processed: whatever the reader hands over waits.
        const auto untilTrue = [](const std::function<bool()> &condition) {
            for (int i = 0; i < 1000 && !condition(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return condition();
        };
        if (waiting == u"data"_s) {
            f.device.setFault(Fault::NoAnswer);
            f.ui()->BtnLesen->click();
            f.device.queueRead(bytesOf(wire::configAnswer('S', deviceBlock())));
            QVERIFY(untilTrue([&f] { return f.device.unreadAnswers() == 0; }));
        } else if (waiting == u"plug"_s) {
            const int opened = f.device.openCount();
            f.device.plugIn();
            QVERIFY(untilTrue([&f, opened] { return f.device.openCount() > opened; }));
        } else {
            f.device.unplug();
        }
        // Time for the reader to post its hand-over; if it has not yet, it
        // meets the stop request instead, which must end well too.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        {
            Watchdog watchdog("closing the program during a hand-over");
            form->close();
            f.stop();
        }
        QCOMPARE(f.readSetting(u"lang"_s).toInt(), 2);
        QCOMPARE(f.device.openHandles(), 0);
        QCOMPARE(f.device.closedHandleCalls(), 0);
    }
};

QTEST_MAIN(TestFaultScenarios)
#include "tst_faultscenarios.moc"

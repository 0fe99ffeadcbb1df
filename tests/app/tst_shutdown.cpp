// The program ends while a loop check holds the outputs at 5 mA: by a signal
// (logout, shutdown, Ctrl+C, a closed terminal), by the session's end, or by
// a crash. The first ways release the outputs before the program ends; after
// a crash the next start releases them. The signals and the crash run in a
// child process: this test program started again with TAVIX_SHUTDOWN_CHILD.

#include "app/shutdownsignals.h"
#include "app/windowfixture.h"

#include "device/forcedoutputs.h"
#include "journal/journal.h"
#include "loopcheck/loopcheckwindow.h"
#include "ui_loopcheckwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTextStream>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using namespace Qt::Literals::StringLiterals;
using State = LoopCheckWindow::State;

namespace {

constexpr char ChildVariable[] = "TAVIX_SHUTDOWN_CHILD";
constexpr char FolderVariable[] = "TAVIX_SHUTDOWN_DIR";

// A loop check of both outputs (0..20mA) at its second point: 5 mA forced.
bool forceFiveMilliAmp(tavix::AppWindows &windows, tavix::device::SimulatedTransmitter &device)
{
    Ui::TForm1 *ui = windows.form1()->form();
    choose(ui->CB_Analog1Out, 0);
    choose(ui->CB_Analog2Out, 0);
    ui->BtnSchleifentest->click();
    LoopCheckWindow *window = windows.loopCheckWindow();
    window->form()->Techniker->setText(u"Anna Berg"_s);
    window->form()->Einschwingzeit->setValue(0);
    window->form()->BtnStart->click();
    if (!QTest::qWaitFor([window] { return window->state() == State::Reading; }, 5000))
        return false;
    window->form()->Messwert1->setText(u"0"_s);
    window->form()->Messwert2->setText(u"0"_s);
    window->form()->BtnWeiter->click();
    return QTest::qWaitFor([&] { return window->state() == State::Reading; }, 5000)
        && device.outputTestCurrent() == std::optional<int>(50);
}

// The program as main() builds it, on a folder of the parent's choosing;
// it says "forced 50" once the current is on, then runs until it is ended.
int childMain(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const QString mode = qEnvironmentVariable(ChildVariable);
    const QString folder = qEnvironmentVariable(FolderVariable);
    tavix::device::SimulatedTransmitter device(false);
    device.setPoweredExternally(true);
    device.setSerialNumber(L"T2A-0815");
    tavix::AppEnvironment environment;
    environment.openSettings = tavix::iniSettingsOpener(folder + u"/registry.ini"_s);
    environment.port = &device;
    environment.programDir = folder;
    environment.journalPath = folder + u"/journal.jsonl"_s;
    int result = 0;
    {
        tavix::AppWindows windows(environment);
        tavix::ShutdownSignals shutdown;
        windows.endWithTheSession(shutdown);
        TForm1 *form = windows.form1();
        form->StopLivePolling();
        form->show();
        device.plugIn();
        if (!QTest::qWaitFor([form] { return form->easyHID()->IsConnected(); }, 5000)
            || !forceFiveMilliAmp(windows, device)) {
            out << "not forced\n";
            return 2;
        }
        out << "forced " << *device.outputTestCurrent() << '\n';
        out.flush();
        if (mode == u"crash"_s) {
#ifdef Q_OS_WIN
            std::_Exit(3); // without a crash dialog under Wine
#else
            std::abort();
#endif
        }
        result = application.exec();
        const std::optional<int> after = device.outputTestCurrent();
        out << "after " << (after ? QString::number(*after) : u"released"_s) << '\n';
    }
    return result;
}

struct Child
{
    QProcess process;
    QString output;

    // Starts the child and waits until it has forced the current.
    bool startForced(const QString &mode, const QString &folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), mode);
        environment.insert(QString::fromLatin1(FolderVariable), folder);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {});
        return QTest::qWaitFor(
            [this] {
                output += QString::fromUtf8(process.readAllStandardOutput()).remove(u'\r'); // CR LF on Windows
                return output.contains(u"forced 50\n"_s) || process.state() == QProcess::NotRunning;
            },
            30000)
            && output.contains(u"forced 50\n"_s);
    }

    bool finish()
    {
        // Ended already (a crash right after its line) or within the time.
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(30000);
        output += QString::fromUtf8(process.readAllStandardOutput()).remove(u'\r'); // CR LF on Windows
        return ended;
    }
};

tavix::journal::JournalEntry lastEntry(const QString &journalPath)
{
    tavix::journal::Journal journal(journalPath);
    journal.open();
    const QList<tavix::journal::JournalRecord> records = journal.entries();
    return records.isEmpty() ? tavix::journal::JournalEntry{} : records.last().entry;
}

} // namespace

class TstShutdown : public QObject
{
    Q_OBJECT

private slots:
#ifdef Q_OS_UNIX
    // SIGTERM (logout, shutdown), SIGINT (Ctrl+C), SIGHUP (the terminal
    // closed): the check ends with its release and its record, the
    // settings are kept, and the program ends of its own accord.
    void aSignalReleasesTheOutputs_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void aSignalReleasesTheOutputs()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir folder;
        Child child;
        QVERIFY2(child.startForced(u"signal"_s, folder.path()), qPrintable(child.output));
        QVERIFY(QFile::exists(folder.filePath(u"outputs-forced.json"_s)));
        QCOMPARE(::kill(pid_t(child.process.processId()), signalNumber), 0);
        QVERIFY(child.finish());
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QVERIFY2(child.output.endsWith(u"after released\n"_s), qPrintable(child.output));
        QVERIFY(!QFile::exists(folder.filePath(u"outputs-forced.json"_s)));
        const tavix::journal::JournalEntry entry = lastEntry(folder.filePath(u"journal.jsonl"_s));
        QCOMPARE(entry.action, tavix::journal::Action::LoopCheck);
        QCOMPARE(entry.loopCheck.value(u"outcome"_s).toString(), u"incomplete"_s);
        QVERIFY(QSettings(folder.filePath(u"registry.ini"_s), QSettings::IniFormat).contains(u"lang"_s));
    }
#endif

    // A crash leaves the current on a transmitter with its own supply, and
    // the note of it: the next start releases it as soon as the transmitter
    // is connected, and says so in the protocol and the status bar.
    void aCrashIsReleasedAtTheNextStart()
    {
        WindowFixture f;
        Child child;
        QVERIFY2(child.startForced(u"crash"_s, f.dir.path()), qPrintable(child.output));
        QVERIFY(child.finish());
        QVERIFY(child.process.exitStatus() == QProcess::CrashExit || child.process.exitCode() == 3);
        QVERIFY(QFile::exists(f.dir.filePath(u"outputs-forced.json"_s)));

        // The same transmitter, still at 5 mA.
        f.device.setSerialNumber(L"T2A-0815");
        f.device.setForcedByEarlierRun(50);
        QVERIFY(showAndConnect(f));
        QTRY_COMPARE_WITH_TIMEOUT(f.device.outputTestCurrent(), std::nullopt, 5000);
        QVERIFY(!QFile::exists(f.dir.filePath(u"outputs-forced.json"_s)));
        QVERIFY(f.form1()->protocolLines().join(u'\n').contains(
            u"Outputs released: 5,0 mA was left forced on QOB (simulated) Tavix-2xAnalog (simulated) S/N T2A-0815 since "_s));
        const QLabel *panel = f.form1()->findChild<QLabel *>(u"StatusForced"_s);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), u"Ausgänge freigegeben: ein früherer Lauf hatte sie fest auf 5,0 mA gelassen"_s);
    }

    // The session ends (logout, shutdown; on Windows the program is ended
    // right after): the outputs are released and the settings kept before.
    void theSessionsEnd()
    {
        WindowFixture f;
        f.device.setPoweredExternally(true);
        QVERIFY(showAndConnect(f));
        tavix::ShutdownSignals shutdown;
        f.windows->endWithTheSession(shutdown);
        QVERIFY(forceFiveMilliAmp(*f.windows, f.device));
        QVERIFY(f.form1()->findChild<QLabel *>(u"StatusForced"_s)->isVisible());
        f.form1()->endSession();
        QCOMPARE(f.device.outputTestCurrent(), std::nullopt);
        QVERIFY(!f.windows->loopCheckWindow()->isVisible());
        QCOMPARE(lastEntry(f.journalPath()).loopCheck.value(u"outcome"_s).toString(), u"incomplete"_s);
        QVERIFY(f.readSetting(u"lang"_s).isValid());
        QVERIFY(!f.form1()->findChild<QLabel *>(u"StatusForced"_s)->isVisible());
    }

    // The manual output test of "Ausgangstest" is forced like a check's
    // point: shown, noted, and released when the program closes.
    void aManualOutputTestIsReleasedOnClosing()
    {
        WindowFixture f;
        f.device.setPoweredExternally(true);
        QVERIFY(showAndConnect(f));
        f.ui()->BT20mA->click();
        QCOMPARE(f.device.outputTestCurrent(), std::optional<int>(200));
        const QLabel *panel = f.form1()->findChild<QLabel *>(u"StatusForced"_s);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), u"Ausgänge fest auf 20,0 mA"_s);
        QVERIFY(QFile::exists(f.dir.filePath(u"outputs-forced.json"_s)));
        f.form1()->close();
        QCOMPARE(f.device.outputTestCurrent(), std::nullopt);
        QVERIFY(!QFile::exists(f.dir.filePath(u"outputs-forced.json"_s)));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childMain(argc, argv);
    QApplication application(argc, argv);
    TstShutdown suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_shutdown.moc"

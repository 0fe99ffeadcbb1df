// The hidapi Windows backend as the program uses it: with no transmitter
// plugged in the reader searches, the status bar says so and closing does not
// wait on it; TAVIX_SIMULATOR still selects the simulated transmitter.

#include "app/windowfixture.h"
#include "device/hidapiport.h"
#include "device/portselection.h"
#include "device/simulatedtransmitter.h"

#include <QTest>

using namespace tavix;

class TestWinHidapi : public QObject
{
    Q_OBJECT

private slots:
    void noDeviceShowsDisconnected()
    {
        qunsetenv(device::SimulatorVariable);
        const std::unique_ptr<device::HidPort> port = device::createPortFromEnvironment();
        QVERIFY(dynamic_cast<device::HidapiPort *>(port.get()));
        // Wine 8's cfgmgr32 lacks a function hidapi 0.13 looks up, so hid_init
        // fails there; the program goes on searching, says "USB Getrennt" and,
        // in the panel's tooltip, why.
        const bool started = port->init() == 0;
        if (!started)
            qInfo("hid_init failed: %s", qPrintable(port->initError()));
        // No such device on this machine: no handle, and no hang.
        QVERIFY(!port->open(0xE2B7, 9));
        {
            QTemporaryDir dir;
            AppEnvironment environment;
            environment.openSettings = iniSettingsOpener(dir.filePath(QStringLiteral("registry.ini")));
            environment.port = port.get();
            environment.programDir = dir.path();
            AppWindows windows(environment);
            TForm1 *form = windows.form1();
            form->show();
            // Several search passes of the reader (one every 200 ms).
            QTest::qWait(1000);
            QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->text(), QStringLiteral("USB Getrennt"));
            const QString tip = form->statusPanel(TForm1::StatusPanel::Connection)->toolTip();
            const QString prefix = QStringLiteral("Der USB-HID-Dienst konnte nicht starten: ");
            if (started) {
                QCOMPARE(tip, QString());
            } else {
                QVERIFY(!port->initError().isEmpty());
                QCOMPARE(tip, prefix + port->initError());
                QCOMPARE(form->protocolLines().count(tip), 1);
            }
            form->close();
        } // the reader thread is ended here
        port->exit();
    }

    void simulatorByEnvironment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<QString>("status");
        QTest::newRow("plugged in") << QStringLiteral("1") << true << QStringLiteral("USB Verbunden");
        QTest::newRow("unplugged") << QStringLiteral("unplugged") << true << QStringLiteral("USB Getrennt");
        QTest::newRow("off") << QStringLiteral("0") << false << QStringLiteral("USB Getrennt");
    }

    void simulatorByEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(bool, simulated);
        QFETCH(QString, status);
        qputenv(device::SimulatorVariable, value.toUtf8());
        const std::unique_ptr<device::HidPort> port = device::createPortFromEnvironment();
        qunsetenv(device::SimulatorVariable);
        QCOMPARE(dynamic_cast<device::SimulatedTransmitter *>(port.get()) != nullptr, simulated);
        if (port->init() != 0)
            QVERIFY(!simulated);
        {
            QTemporaryDir dir;
            AppEnvironment environment;
            environment.openSettings = iniSettingsOpener(dir.filePath(QStringLiteral("registry.ini")));
            environment.port = port.get();
            environment.programDir = dir.path();
            AppWindows windows(environment);
            TForm1 *form = windows.form1();
            QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel(TForm1::StatusPanel::Connection)->text(), status, 5000);
            form->close();
        }
        port->exit();
    }
};

QTEST_MAIN(TestWinHidapi)
#include "tst_winhidapi.moc"

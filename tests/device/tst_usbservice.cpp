// The USB HID service that did not start (hid_init failed, as under a Windows
// that lacks a function hidapi looks up): the reader searches in vain and the
// status stays "USB Getrennt", so the window says once why, in the protocol
// log and in the tooltip of the USB panel, in the chosen language.

#include "app/windowfixture.h"
#include "device/hidport.h"

#include <QLabel>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using tavix::device::HidHandle;

namespace {

// A backend whose init() failed for `reason` (or started, without one); no
// device is ever found.
class UnstartedPort final : public tavix::device::HidPort
{
public:
    explicit UnstartedPort(QString reason) : m_reason(std::move(reason)) {}

    int init() override { return m_reason.isEmpty() ? 0 : -1; }
    int exit() override { return 0; }
    QString initError() const override { return m_reason; }
    HidHandle *open(unsigned short, unsigned short) override
    {
        ++searches;
        return nullptr;
    }
    int readTimeout(HidHandle *, unsigned char *, std::size_t, int) override { return -1; }
    int write(HidHandle *, const unsigned char *, std::size_t) override { return -1; }
    void close(HidHandle *) override {}
    int getManufacturerString(HidHandle *, wchar_t *, std::size_t) override { return -1; }
    int getProductString(HidHandle *, wchar_t *, std::size_t) override { return -1; }
    int getSerialNumberString(HidHandle *, wchar_t *, std::size_t) override { return -1; }

    std::atomic<int> searches{0};

private:
    QString m_reason;
};

TForm1 *startWith(WindowFixture &f, tavix::device::HidPort &port)
{
    tavix::AppEnvironment environment;
    environment.openSettings = f.opener();
    environment.port = &port;
    environment.programDir = f.dir.path();
    environment.journalPath = f.journalPath();
    f.windows = std::make_unique<tavix::AppWindows>(environment);
    return f.windows->form1();
}

const QString Reason = u"resolve DLL functions: (0x0000007F) Die angegebene Prozedur wurde nicht gefunden."_s;

} // namespace

class TestUsbService : public QObject
{
    Q_OBJECT

private slots:
    void saidOnceWhenItDidNotStart_data()
    {
        QTest::addColumn<int>("language"); // stored index; -1: none stored
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << -1 << u"Der USB-HID-Dienst konnte nicht starten: "_s + Reason;
        QTest::newRow("en") << 1 << u"The USB HID service could not start: "_s + Reason;
        QTest::newRow("fr") << 2 << u"Le service USB HID n'a pas pu démarrer : "_s + Reason;
    }

    void saidOnceWhenItDidNotStart()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        WindowFixture f;
        QVERIFY(f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), u"languages"_s));
        if (language >= 0)
            f.writeSetting(u"lang"_s, language);
        UnstartedPort port(Reason);
        QCOMPARE(port.init(), -1);
        TForm1 *form = startWith(f, port);
        form->show();
        // Several search passes of the reader (one every 200 ms) add nothing.
        QTRY_VERIFY_WITH_TIMEOUT(port.searches >= 3, 5000);
        QCOMPARE(form->protocolLines().count(text), 1);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->toolTip(), text);
        f.stop();
    }

    void nothingSaidWhenItStarted()
    {
        WindowFixture f;
        UnstartedPort port{QString()};
        QCOMPARE(port.init(), 0);
        TForm1 *form = startWith(f, port);
        form->show();
        QTRY_VERIFY_WITH_TIMEOUT(port.searches >= 3, 5000);
        QCOMPARE(form->statusPanel(TForm1::StatusPanel::Connection)->toolTip(), QString());
        for (const QString &line : form->protocolLines())
            QVERIFY2(!line.contains(u"USB-HID-Dienst"_s), qPrintable(line));
        f.stop();
    }
};

QTEST_MAIN(TestUsbService)
#include "tst_usbservice.moc"

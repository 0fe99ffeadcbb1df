// TEasyHID against the simulated transmitter, through the real reader thread:
// status lines and connection events of plugging, unplugging, short reads and
// restarts; stopping from inside handlers and while a hand-over is pending;
// writes racing unplug and restart; the backend selection.

#include "device/EasyHID.h"
#include "device/hidapiport.h"
#include "device/portselection.h"
#include "device/simulatedtransmitter.h"
#include "device/watchdog.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace tavix::device;
using namespace std::chrono_literals;

namespace {

// Every QTRY wait below uses it as its timeout.
constexpr int Patience = 10000; // ms; generous, nothing here measures speed

// Compared verbatim with what the component shows, already carrying the Recorder's "S:" or "C:"
// tag, so any change in wording fails the exact list comparisons.
const QString Started = QStringLiteral("S:ReadThread wird nun gestartet");
const QString Running = QStringLiteral("S:easy HID USB Running... away");
const QString AlreadyRunning = QStringLiteral("S:ReadThread läuft schon und wird erst beendet.");
const QString Killed = QStringLiteral("S:EasyHIDDevice wird erst noch gekillt.");
const QString DeviceOpen = QStringLiteral("S:device is open, now going to read data from it");
const QString Connected = QStringLiteral("C:1");
const QString Disconnected = QStringLiteral("C:0");

// The number is the count of good reports read since the reader started, kept across replugging;
// after five reports it reads "S:5, -1 : ...".
QString broken(int packets)
{
    return QStringLiteral("S:%1, -1 : Device link broken / unpluged").arg(packets);
}

// The lines after the device opens, in this order, ending in the connection event; the defaults
// match the strings most tests give the simulator.
QStringList openLines(const QString &manufacturer = QStringLiteral("QOB test"),
                      const QString &product = QStringLiteral("Tavix bench unit"))
{
    return {DeviceOpen, QStringLiteral("S:Manufacturer: ") + manufacturer,
            QStringLiteral("S:Product: ") + product, Connected};
}

// 64 bytes, with every third byte seed + i and the rest zero: seed 10 gives 10, 0, 0, 13, 0, 0, 16
// and so on, the char wrapping past 255.
QByteArray report(quint8 seed)
{
    QByteArray bytes(64, '\0');
    for (int i = 0; i < bytes.size(); i += 3) // zero bytes in between on purpose
        bytes[i] = char(seed + i);
    return bytes;
}

// Byte 0 stays zero; the simulator answers this request with a report whose byte 3 is 'M', as the
// byRequest rows check.
QByteArray measurementRequest()
{
    QByteArray bytes(64, '\0');
    bytes[1] = 'B';
    bytes[2] = 0x01;
    bytes[3] = 'M';
    return bytes;
}

// Points into the array's own buffer, so it is only valid while that array lives; callers pass
// temporaries that outlive the WriteReport call in the same expression.
const quint8 *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const quint8 *>(bytes.constData());
}

// Everything the component reports, in order, as short tags: "S:<status>",
// "C:1"/"C:0", "D" (data) and "T" (text); payloads are copied during the call.
class Recorder : public QObject
{
public:
    // The connections use the default type, so each lambda runs on whatever thread delivers the
    // signal; note() counts deliveries off the Recorder's thread, which the tests expect to stay
    // zero.
    explicit Recorder(TEasyHID &hid)
    {
        connect(&hid, &TEasyHID::OnShowStatus, this, [this](const QString &status) {
            note(QStringLiteral("S:") + status);
        });
        connect(&hid, &TEasyHID::OnConnectionEvent, this, [this](bool state) {
            note(state ? Connected : Disconnected);
        });
        connect(&hid, &TEasyHID::OnRecvData, this, [this](const quint8 *data, qint64 length) {
            // The data pointer is only guaranteed during the call, so the bytes are copied at
            // once.
            reports << QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
            note(QStringLiteral("D"));
        });
        connect(&hid, &TEasyHID::OnRecvText, this, [this](const QByteArray &text) {
            texts << text;
            note(QStringLiteral("T"));
        });
        // No test expects "E", so an error shows up as a failed exact comparison of events.
        connect(&hid, &TEasyHID::OnError, this, [this](const QString &) { note(QStringLiteral("E")); });
    }

    // Used with a mark taken before an action, to compare only the events that action caused.
    QStringList since(qsizetype from) const { return events.mid(from); }
    qsizetype count(const QString &tag) const { return events.count(tag); }

    QStringList events;
    QList<QByteArray> reports;
    QList<QByteArray> texts;
    int offUiThread = 0;

private:
    void note(const QString &tag)
    {
        // thread() is the thread the Recorder was created on, the test's main thread.
        if (QThread::currentThread() != thread())
            ++offUiThread;
        events << tag;
    }
};

void configure(TEasyHID &hid)
{
    // Without these ids the reader would search for the defaults checked in
    // propertiesAfterConstruction.
    hid.USBSettings().setVID(SimulatedTransmitter::VendorId);
    hid.USBSettings().setPID(SimulatedTransmitter::ProductId);
}

} // namespace

class TstEasyHID : public QObject
{
    Q_OBJECT

private:
    // Starts the reader with the device plugged in and waits for the connection.
    static void startConnected(TEasyHID &hid, Recorder &rec)
    {
        configure(hid);
        hid.StartReadThread();
        // Requires a plugged-in simulator whose strings match openLines' defaults; "C:0" is
        // reported before the device is opened.
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(Connected), Patience);
        QCOMPARE(rec.events, QStringList({Started, Running, Disconnected}) + openLines());
    }

    // Waits for the data and the text notification of one more report.
    static void awaitReports(Recorder &rec, qsizetype count)
    {
        // Text follows data for each report, so once the texts reach count the reports must have
        // reached it as well.
        QTRY_COMPARE_WITH_TIMEOUT(rec.texts.size(), count, Patience);
        QCOMPARE(rec.reports.size(), count);
    }

    static void queueAndAwait(SimulatedTransmitter &sim, Recorder &rec, const QByteArray &bytes)
    {
        // Counts from the reports already recorded, so it can be called after any number of
        // earlier reports.
        const qsizetype before = rec.reports.size();
        sim.queueRead(bytes);
        awaitReports(rec, before + 1);
    }

private slots:
    void init()
    {
        // The variable changes which port createPortFromEnvironment builds, so each test starts
        // without it and cleanup clears it again.
        qunsetenv(SimulatorVariable);
    }

    void propertiesAfterConstruction()
    {
        SimulatedTransmitter sim;
        TEasyHID hid(sim);
        QCOMPARE(hid.OutputReportByteLength(), qint64(64));
        QCOMPARE(hid.USBSettings().VID(), quint16(0x04D8));
        QCOMPARE(hid.USBSettings().PID(), quint16(0x003F));
        QCOMPARE(hid.About(), QString());
        QCOMPARE(hid.Version(), QStringLiteral("0.01b"));
        QVERIFY(!hid.IsConnected());
        QVERIFY(!hid.Active());
        // Without a device nothing reaches the port.
        QCOMPARE(hid.WriteReport(bytesOf(measurementRequest())), qint64(-1));
        QCOMPARE(hid.ProductString(), QString());
        QVERIFY(sim.writtenReports().isEmpty());
        // Stopping a reader that never ran reports nothing.
        Recorder rec(hid);
        // Stopping a reader that was never started emits no status and no connection event.
        hid.SwitchReadThread(false);
        QVERIFY(rec.events.isEmpty());
    }

    void startWithoutDeviceThenPlug_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("product");
        QTest::newRow("strings provided") << QStringLiteral("QOB test") << QStringLiteral("Tavix bench unit");
        QTest::newRow("no strings") << QString() << QString();
    }

    void startWithoutDeviceThenPlug()
    {
        QFETCH(QString, manufacturer);
        QFETCH(QString, product);
        // Constructed unplugged; the default constructor used elsewhere starts plugged in.
        SimulatedTransmitter sim(false);
        sim.setStrings(manufacturer.toStdWString(), product.toStdWString());
        TEasyHID hid(sim);
        Recorder rec(hid);
        configure(hid);

        hid.StartReadThread();
        // Started is emitted inside StartReadThread itself; Running and "C:0" arrive later through
        // the event loop.
        QCOMPARE(rec.events, QStringList({Started})); // said on the calling thread, at once
        QTRY_COMPARE_WITH_TIMEOUT(rec.events, QStringList({Started, Running, Disconnected}), Patience);
        QVERIFY(!hid.IsConnected());
        QCOMPARE(hid.WriteReport(bytesOf(measurementRequest())), qint64(-1));

        // Searching goes on silently.
        QTest::qWait(700);
        // Still the three events of the start after 700 ms: searching for an absent device reports
        // nothing.
        QCOMPARE(rec.events.size(), 3);

        sim.plugIn();
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(Connected), Patience);
        // In the "no strings" row openLines gets null strings, so the expected lines end right
        // after "Manufacturer: " and "Product: ".
        QCOMPARE(rec.since(3), openLines(manufacturer, product));
        QVERIFY(hid.IsConnected());
        QCOMPARE(hid.ProductString(), product);
        // A single open: searching before the plug opened nothing.
        QCOMPARE(sim.openCount(), 1);
        QCOMPARE(rec.offUiThread, 0);
    }

    void unplugAfterReportsAndReplug_data()
    {
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("byRequest");
        QTest::newRow("no report") << 0 << false;
        QTest::newRow("five queued reports") << 5 << false;
        QTest::newRow("three measurement answers") << 3 << true;
    }

    void unplugAfterReportsAndReplug()
    {
        QFETCH(int, reports);
        QFETCH(bool, byRequest);
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        startConnected(hid, rec);

        QList<QByteArray> sent;
        for (int i = 0; i < reports; ++i) {
            // Either the simulator answers written measurement requests, or reports are queued
            // straight into it.
            if (byRequest) {
                QCOMPARE(hid.WriteReport(bytesOf(measurementRequest())), qint64(64));
                awaitReports(rec, i + 1);
            } else {
                sent << report(quint8(10 * i));
                queueAndAwait(sim, rec, sent.last());
            }
        }
        QCOMPARE(rec.reports.size(), reports);
        for (int i = 0; i < reports; ++i) {
            QCOMPARE(rec.reports[i].size(), 64);
            if (byRequest)
                QCOMPARE(rec.reports[i].at(3), 'M'); // answer type
            else
                QCOMPARE(rec.reports[i], sent[i]);
            // The text form carries one character per byte, so it equals the raw bytes, including
            // every zero byte that report() places.
            QCOMPARE(rec.texts[i], rec.reports[i]); // one character per byte, zeros included
        }
        if (byRequest) {
            QCOMPARE(sim.writtenReports().size(), reports);
            QCOMPARE(sim.writtenReports().constFirst(), measurementRequest());
        }

        qsizetype mark = rec.events.size();
        sim.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(broken(reports)), Patience);
        // After the unplug exactly the broken line and "C:0" follow, the number being how many
        // reports were read.
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(mark), QStringList({broken(reports), Disconnected}), Patience);
        QVERIFY(!hid.IsConnected());
        // The handle is released some time after the disconnection, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(sim.openHandles(), 0, Patience);
        QCOMPARE(hid.WriteReport(bytesOf(measurementRequest())), qint64(-1));
        QCOMPARE(hid.ProductString(), QString());

        // Replugged: found again, and the report count goes on from before.
        mark = rec.events.size();
        sim.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(mark), openLines(), Patience);
        QVERIFY(hid.IsConnected());
        queueAndAwait(sim, rec, report(0xC0));
        mark = rec.events.size();
        sim.unplug();
        // One more report after replugging makes the count reports + 1, proving it was not reset
        // by the unplug.
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(mark), QStringList({broken(reports + 1), Disconnected}), Patience);
        QCOMPARE(rec.offUiThread, 0);
    }

    void shortReadIsLoggedAndDropped_data()
    {
        QTest::addColumn<int>("goodBefore");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");
        QTest::newRow("three bytes after two reports")
            << 2 << QByteArray::fromHex("01a2ff") << QStringLiteral("S:2, 3 : Read not ok 01 A2 FF");
        QTest::newRow("one zero byte first") << 0 << QByteArray(1, '\0')
                                             << QStringLiteral("S:0, 1 : Read not ok 00");
        QTest::newRow("one byte short")
            << 1 << QByteArray(63, char(0xab))
            << QStringLiteral("S:1, 63 : Read not ok") + QStringLiteral(" AB").repeated(63);
    }

    void shortReadIsLoggedAndDropped()
    {
        QFETCH(int, goodBefore);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        startConnected(hid, rec);
        for (int i = 0; i < goodBefore; ++i)
            queueAndAwait(sim, rec, report(quint8(i)));

        const qsizetype mark = rec.events.size();
        sim.queueRead(bytes);
        // A short read produces only the status line, with no "D" and no "T".
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(mark), QStringList({status}), Patience);

        // Reading goes on, and the short read did not count as a report.
        queueAndAwait(sim, rec, report(0x77));
        QCOMPARE(rec.since(mark), QStringList({status, "D", "T"}));
        QCOMPARE(rec.reports.size(), goodBefore + 1);
        QCOMPARE(rec.reports.last(), report(0x77));
        QVERIFY(hid.IsConnected());
        const qsizetype unplugMark = rec.events.size();
        sim.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(unplugMark), QStringList({broken(goodBefore + 1), Disconnected}),
                                  Patience);
    }

    void restartWhileRunning_data()
    {
        QTest::addColumn<bool>("plugged");
        QTest::newRow("device open") << true;
        QTest::newRow("searching") << false;
    }

    void restartWhileRunning()
    {
        QFETCH(bool, plugged);
        SimulatedTransmitter sim(plugged);
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        configure(hid);
        hid.StartReadThread();
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(plugged ? Connected : Disconnected), Patience);

        const qsizetype mark = rec.events.size();
        // Restarting a running reader reports AlreadyRunning, Killed only if a device is open,
        // then Started, all before returning, with the handle already closed.
        hid.StartReadThread();
        QStringList restart = {AlreadyRunning};
        if (plugged)
            restart << Killed;
        restart << Started;
        QCOMPARE(rec.since(mark), restart); // all on the calling thread, before it returns
        QCOMPARE(sim.openHandles(), 0);

        QStringList expected = restart + QStringList({Running, Disconnected});
        if (plugged)
            expected += openLines();
        QTRY_COMPARE_WITH_TIMEOUT(rec.since(mark), expected, Patience);
        QCOMPARE(sim.openHandles(), plugged ? 1 : 0);
        // Plugged, the device is opened twice: by the first start and again after the restart.
        QCOMPARE(sim.openCount(), plugged ? 2 : 0);
        QCOMPARE(hid.IsConnected(), plugged);
    }

    void destroyWhileConnected_data()
    {
        QTest::addColumn<bool>("handOverPending");
        QTest::newRow("idle") << false;
        QTest::newRow("report waiting for the UI thread") << true;
    }

    void destroyWhileConnected()
    {
        QFETCH(bool, handOverPending);
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        auto hid = std::make_unique<TEasyHID>(sim);
        Recorder rec(*hid);
        startConnected(*hid, rec);
        if (handOverPending) {
            sim.queueRead(report(1));
            // Sleeping without processing events leaves the read report waiting for delivery on
            // this thread, so the reader is blocked in its hand-over.
            QThread::msleep(300); // no event processing: the reader waits for us
        }

        const qsizetype mark = rec.events.size();
        {
            Watchdog watchdog("destroying the component");
            // The destructor runs inside the Watchdog's scope, so a destruction that never returns
            // does not hang the run silently.
            hid.reset();
        }
        QStringList expected = {Disconnected};
        if (handOverPending) {
            // The pending report is still delivered, ahead of the disconnection.
            expected.prepend(QStringLiteral("D")); // the report already read comes first
            QCOMPARE(rec.reports.constLast(), report(1));
        }
        QCOMPARE(rec.since(mark), expected);
        QCOMPARE(sim.openHandles(), 0);
        // closedHandleCalls counts calls made on an already closed handle; none may happen.
        QCOMPARE(sim.closedHandleCalls(), 0);
        QCOMPARE(rec.offUiThread, 0);
    }

    // The hand-over blocks: while a data handler runs, the reader reads
    // nothing more, so the buffer behind Data stays as it was.
    void readerWaitsWhileAHandlerRuns()
    {
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        startConnected(hid, rec);

        int unreadDuringCall = -1;
        QByteArray seenAtEnd;
        bool first = true;
        connect(&hid, &TEasyHID::OnRecvData, this, [&](const quint8 *data, qint64 length) {
            if (!first)
                return;
            first = false;
            // The second report is made readable while the first is still being handled.
            sim.queueRead(report(0x50)); // readable at once
            QThread::msleep(300);        // several read timeouts of the reader
            unreadDuringCall = sim.unreadAnswers();
            seenAtEnd = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
        });

        sim.queueRead(report(0x20));
        awaitReports(rec, 2);
        // After 300 ms the second report is still unread, so the reader did not read while this
        // handler ran.
        QCOMPARE(unreadDuringCall, 1);
        // The bytes behind data are still the first report at the end of the call, so the buffer
        // was not overwritten.
        QCOMPARE(seenAtEnd, report(0x20));
        QCOMPARE(rec.reports, QList<QByteArray>({report(0x20), report(0x50)}));
        QCOMPARE(sim.unreadAnswers(), 0);
    }

    void stopWhileHandOverPending()
    {
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        startConnected(hid, rec);
        sim.queueRead(report(2));
        QThread::msleep(300); // no event processing: the reader waits for us

        const qsizetype mark = rec.events.size();
        {
            Watchdog watchdog("SwitchReadThread(false) with a pending hand-over");
            // Stopping with a hand-over pending must deliver that report and then disconnect,
            // without blocking.
            hid.SwitchReadThread(false);
        }
        // The report already read is delivered, before the disconnection.
        QCOMPARE(rec.since(mark), QStringList({"D", Disconnected}));
        QCOMPARE(rec.reports.constLast(), report(2));
        QCOMPARE(sim.closedHandleCalls(), 0);
        QVERIFY(!hid.IsConnected());
        QCOMPARE(sim.openHandles(), 0);

        // Stopped for good: nothing more arrives, a second stop is silent.
        const qsizetype stopped = rec.events.size();
        // A second stop emits nothing, and the 400 ms wait shows no late events either.
        hid.SwitchReadThread(false);
        QTest::qWait(400);
        QCOMPARE(rec.events.size(), stopped);
    }

    void switchFromInsideHandler_data()
    {
        // The handler whose recorded tag equals trigger calls SwitchReadThread once; the others
        // only record.
        QTest::addColumn<QString>("trigger"); // tag whose handler switches
        QTest::addColumn<bool>("restart");
        QTest::newRow("stop in data handler") << QStringLiteral("D") << false;
        QTest::newRow("stop in status handler") << QStringLiteral("S:Manufacturer: QOB test") << false;
        QTest::newRow("stop in connected handler") << Connected << false;
        QTest::newRow("restart in status handler") << QStringLiteral("S:Product: Tavix bench unit") << true;
    }

    void switchFromInsideHandler()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, restart);
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        configure(hid);

        bool switched = false;
        QByteArray dataAfterStop;
        auto switchOnce = [&](const QString &tag, const std::function<void()> &afterwards = {}) {
            // The flag limits it to one switch: a restart emits the Product line again, which
            // would otherwise switch again and again.
            if (switched || tag != trigger)
                return;
            switched = true;
            Watchdog watchdog("switching the reader from inside its own hand-over");
            hid.SwitchReadThread(restart);
            if (afterwards)
                afterwards();
        };
        connect(&hid, &TEasyHID::OnShowStatus, this,
                [&](const QString &status) { switchOnce(QStringLiteral("S:") + status); });
        connect(&hid, &TEasyHID::OnConnectionEvent, this,
                [&](bool state) { switchOnce(state ? Connected : Disconnected); });
        connect(&hid, &TEasyHID::OnRecvData, this, [&](const quint8 *data, qint64 length) {
            // The bytes stay readable for the whole call, even after the stop.
            switchOnce(QStringLiteral("D"), [&] {
                dataAfterStop = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
            });
        });

        hid.StartReadThread();
        // The data row needs a report to arrive, queued only once the device is open; the other
        // triggers come from the connection itself.
        if (trigger == QLatin1String("D")) {
            QTRY_VERIFY_WITH_TIMEOUT(hid.IsConnected(), Patience);
            sim.queueRead(report(3));
        }
        QTRY_VERIFY_WITH_TIMEOUT(switched, Patience);

        if (restart) {
            // Expected from the first occurrence of the trigger: the restart's lines come right
            // after it, then a whole new start and open.
            const qsizetype at = rec.events.indexOf(trigger);
            QStringList expected = {trigger, AlreadyRunning, Killed, Started, Running, Disconnected};
            expected += openLines();
            QTRY_COMPARE_WITH_TIMEOUT(rec.since(at), expected, Patience);
            QCOMPARE(sim.openHandles(), 1);
            QVERIFY(hid.IsConnected());
        } else {
            QCOMPARE(rec.events.constLast(), Disconnected);
            QVERIFY(!hid.IsConnected());
            QCOMPARE(sim.openHandles(), 0);
            const qsizetype stopped = rec.events.size();
            QTest::qWait(400);
            // 400 ms later nothing new has arrived, so the reader thread has ended, not merely
            // gone quiet.
            QCOMPARE(rec.events.size(), stopped); // the reader really ended
            if (trigger == QLatin1String("D"))
                QCOMPARE(dataAfterStop, report(3));
        }
        QCOMPARE(rec.offUiThread, 0);
    }

    void writeRacesUnplugAndRestart()
    {
        SimulatedTransmitter sim;
        sim.setStrings(L"QOB test", L"Tavix bench unit");
        TEasyHID hid(sim);
        Recorder rec(hid);
        startConnected(hid, rec);

        // Each write keeps the handle busy for a while, as a USB transfer does,
        // so a close that does not wait for it lands inside it.
        sim.setWriteDuration(2ms);
        // An unanswered command, so the race is about the handle, not about reports.
        const QByteArray idle(64, '\0');
        std::atomic<bool> stop{false};
        std::set<qint64> results;
        // Writes run on their own thread every millisecond; results is only touched by that thread
        // until join, after which the test thread reads it.
        std::thread writer([&] {
            while (!stop.load()) {
                results.insert(hid.WriteReport(bytesOf(idle)));
                std::this_thread::sleep_for(1ms);
            }
        });

        // Even cycles unplug and replug, odd ones restart the reader, each while writes keep
        // running.
        for (int cycle = 0; cycle < 4; ++cycle) {
            const qsizetype disconnects = rec.count(Disconnected);
            const qsizetype connects = rec.count(Connected);
            if (cycle % 2 == 0) {
                sim.unplug();
                QTRY_COMPARE_WITH_TIMEOUT(rec.count(Disconnected), disconnects + 1, Patience);
                sim.plugIn();
            } else {
                hid.StartReadThread(); // closes the device on this thread
            }
            QTRY_COMPARE_WITH_TIMEOUT(rec.count(Connected), connects + 1, Patience);
            // After each reconnection exactly one handle is open: the previous one was closed and
            // none leaked.
            QCOMPARE(sim.openHandles(), 1);
        }
        stop = true;
        writer.join();

        for (qint64 result : results)
            QVERIFY2(result == -1 || result == 64, qPrintable(QString::number(result)));
        // No write ran on a handle closed before or during it.
        QCOMPARE(sim.closedHandleCalls(), 0);
        // Both outcomes must have occurred, so writes really did meet both an open and a missing
        // device during the cycles.
        QVERIFY(results.count(64) && results.count(-1));
        QCOMPARE(hid.WriteReport(bytesOf(idle)), qint64(64));

        // Only the configured number of bytes goes out.
        hid.setOutputReportByteLength(8);
        QCOMPARE(hid.WriteReport(bytesOf(measurementRequest())), qint64(8));
        QCOMPARE(sim.writtenReports().constLast(), measurementRequest().left(8));
    }

    void portFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("plugged");
        // With the fault, outputTest(120) reads 12.3 on output 2 instead of 12.0.
        QTest::addColumn<bool>("loopFault"); // output 2 reads 0,3 mA high
        QTest::newRow("unset") << QByteArray() << false << false << false;
        QTest::newRow("zero") << QByteArray("0") << false << false << false;
        // Any value other than unset or "0" selects the simulator; "absent" and "unplugged" start
        // it unplugged, "loopfault" adds the fault, and options combine by comma, with spaces and
        // case ignored.
        QTest::newRow("one") << QByteArray("1") << true << true << false;
        QTest::newRow("any word") << QByteArray("demo") << true << true << false;
        QTest::newRow("absent") << QByteArray("absent") << true << false << false;
        QTest::newRow("unplugged") << QByteArray("unplugged") << true << false << false;
        QTest::newRow("loop fault") << QByteArray("loopfault") << true << true << true;
        QTest::newRow("options combined") << QByteArray(" Unplugged , loopfault") << true << false << true;
    }

    void portFromEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, simulated);
        QFETCH(bool, plugged);
        QFETCH(bool, loopFault);
        // A null value means the variable stays unset, as init left it.
        if (!value.isNull())
            qputenv(SimulatorVariable, value);

        QCOMPARE(simulatorSelected(), simulated);
        const std::unique_ptr<HidPort> port = createPortFromEnvironment();
        QVERIFY(port);
        auto *sim = dynamic_cast<SimulatedTransmitter *>(port.get());
        QCOMPARE(sim != nullptr, simulated);
        // Without the simulator the real hidapi port is built; it is not started here.
        if (!simulated) {
            QVERIFY(dynamic_cast<HidapiPort *>(port.get()));
            return;
        }
        QCOMPARE(sim->isPluggedIn(), plugged);
        // Plugged in regardless of the option, so the rest can connect in every simulated row.
        sim->plugIn();

        // The simulator never passes for the real device.
        TEasyHID hid(*port);
        Recorder rec(hid);
        configure(hid);
        hid.StartReadThread();
        QTRY_VERIFY_WITH_TIMEOUT(hid.IsConnected(), Patience);
        // The simulator names itself "simulated" in its product string, whatever the option.
        QVERIFY2(hid.ProductString().contains(QLatin1String("simulated"), Qt::CaseInsensitive),
                 qPrintable(hid.ProductString()));
        // outputTest(120) builds a complete report, so its data goes to WriteReport directly.
        QVERIFY(hid.WriteReport(tavix::wire::outputTest(120).data()) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(sim->outputCurrent(2).has_value(), Patience);
        QCOMPARE(*sim->outputCurrent(2), loopFault ? 12.3 : 12.0);
    }

    void cleanup()
    {
        qunsetenv(SimulatorVariable);
    }
};

QTEST_GUILESS_MAIN(TstEasyHID)
#include "tst_easyhid.moc"

// The loop check's run and its release rules alone: no window, no transport,
// QCoreApplication only. The device is a line that notes the commands it
// receives and refuses them while it is "failing".

#include "device/forcedoutputs.h"
#include "loopcheck/loopcheckrun.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::DeviceIdentity;
using tavix::device::ForcedOutputs;
using tavix::loopcheck::LoopCheckRun;
using State = LoopCheckRun::State;
using Pause = LoopCheckRun::Pause;
namespace loop = tavix::loopcheck;
namespace wire = tavix::wire;

namespace {

const DeviceIdentity Device{u"QOB"_s, u"Tavix-2xAnalog"_s, u"T2A-0815"_s};

struct Bench
{
    QStringList received; // "4,0", "frei"
    bool failing = false;
    ForcedOutputs outputs{QString(), [this](const wire::Report &command) {
                              if (failing)
                                  return false;
                              if (command == wire::outputRelease()) {
                                  received << u"frei"_s;
                                  return true;
                              }
                              for (int tenths = 0; tenths <= 255; ++tenths) {
                                  if (command == wire::outputTest(quint8(tenths)))
                                      received << QString::number(tenths / 10.0, 'f', 1).replace(u'.', u',');
                              }
                              return true;
                          }};
    std::unique_ptr<LoopCheckRun> run = std::make_unique<LoopCheckRun>(outputs);

    Bench() { outputs.deviceConnected(Device); }

    bool start(double settling = 0)
    {
        LoopCheckRun::Setup setup;
        setup.outputSignals = {loop::Signal::FourTo20, loop::Signal::FourTo20};
        setup.device = Device;
        return run->start(setup, u"Anna Berg"_s, settling, 0.5);
    }

    // Both outputs read exactly the point's current.
    bool enterExact() { return run->enter({run->pointMilliAmp(), run->pointMilliAmp()}); }
};

} // namespace

class TstLoopCheckRun : public QObject
{
    Q_OBJECT

private slots:
    // Five points forced in order, settling counted down, readings judged,
    // and the release after the last.
    void aPassingRun()
    {
        Bench b;
        QSignalSpy started(b.run.get(), &LoopCheckRun::started);
        QSignalSpy ended(b.run.get(), &LoopCheckRun::ended);
        QVERIFY(b.start(0.2));
        QCOMPARE(started.size(), 1);
        QCOMPARE(b.run->state(), State::Settling);
        QVERIFY(!b.enterExact()); // not yet
        QTRY_COMPARE_WITH_TIMEOUT(b.run->state(), State::Reading, 2000);
        QVERIFY(b.enterExact());
        for (int i = 0; i < 4; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(b.run->state(), State::Reading, 2000);
            QVERIFY(b.enterExact());
        }
        QCOMPARE(b.run->state(), State::Done);
        QCOMPARE(b.received, (QStringList{u"4,0"_s, u"8,0"_s, u"12,0"_s, u"16,0"_s, u"20,0"_s, u"frei"_s}));
        QCOMPARE(b.run->check()->outcome(), loop::Outcome::Passed);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!b.outputs.forcing());
        QCOMPARE(b.run->record().technician, u"Anna Berg"_s);
    }

    // However the run ends, the release is the last command, and a run that
    // did not get through is recorded as incomplete.
    void everyEndReleases_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("abandoned while reading") << u"abandon reading"_s;
        QTest::newRow("abandoned while settling") << u"abandon settling"_s;
        QTest::newRow("every point skipped") << u"skip all"_s;
        QTest::newRow("the run destroyed") << u"destroy"_s;
    }

    void everyEndReleases()
    {
        QFETCH(QString, how);
        Bench b;
        QVERIFY(b.start(how == u"abandon settling"_s ? 5 : 0));
        if (how == u"abandon reading"_s || how == u"abandon settling"_s) {
            b.run->abandon();
        } else if (how == u"skip all"_s) {
            for (int i = 0; i < 5; ++i)
                b.run->skip();
        } else {
            b.run.reset();
        }
        QCOMPARE(b.received.last(), u"frei"_s);
        QVERIFY(!b.outputs.forcing());
        if (b.run) {
            QCOMPARE(b.run->state(), State::Done);
            QCOMPARE(b.run->check()->outcome(), loop::Outcome::Incomplete);
        }
    }

    // A point that cannot be forced pauses the run; the release of the point
    // before goes out as soon as the line works again.
    void aPointThatCannotBeForced()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.enterExact()); // 8 mA forced now
        b.failing = true;
        b.run->repeat();
        QCOMPARE(b.run->state(), State::Paused);
        QCOMPARE(b.run->pause(), Pause::NotSent);
        QVERIFY(b.outputs.releaseOwed());
        QVERIFY(!b.enterExact());
        b.failing = false;
        QTRY_COMPARE_WITH_TIMEOUT(b.received.last(), u"frei"_s, 3000);
        b.run->repeat();
        QCOMPARE(b.run->state(), State::Reading);
        QCOMPARE(b.received.last(), u"8,0"_s);
    }

    // Unplugged while forced: the run waits and takes no reading; the device
    // back is released first, and the point forced again only on "Wiederholen".
    void unpluggedAndBack()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.enterExact()); // 8 mA
        b.outputs.deviceDisconnected();
        b.run->deviceDisconnected();
        QCOMPARE(b.run->pause(), Pause::Unplugged);
        QVERIFY(!b.enterExact());
        b.outputs.deviceConnected(Device);
        QCOMPARE(b.received.last(), u"frei"_s);
        QCOMPARE(b.run->pause(), Pause::Returned);
        QCOMPARE(b.run->check()->current(), 1);
        b.run->repeat();
        QCOMPARE(b.received.last(), u"8,0"_s);
        QCOMPARE(b.run->state(), State::Reading);
    }

    // A run that ended while the device was away: its release goes out when
    // the device is back, and the run says so afterwards.
    void aReleaseAfterTheEnd()
    {
        Bench b;
        QVERIFY(b.start());
        b.outputs.deviceDisconnected();
        b.run->deviceDisconnected();
        b.run->abandon();
        QCOMPARE(b.received, QStringList{u"4,0"_s});
        QSignalSpy afterwards(b.run.get(), &LoopCheckRun::releasedAfterwards);
        b.outputs.deviceConnected(Device);
        QCOMPARE(b.received.last(), u"frei"_s);
        QCOMPARE(afterwards.size(), 1);
        QCOMPARE(afterwards.first().first().value<ForcedOutputs::Release>(), ForcedOutputs::Release::OnReturn);
    }
};

QTEST_GUILESS_MAIN(TstLoopCheckRun)
#include "tst_loopcheckrun.moc"

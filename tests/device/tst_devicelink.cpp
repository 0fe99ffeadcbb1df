// The link without a single widget: the real reader thread, the simulated
// transmitter, and the typed signals every command and answer ends in. The
// binary has no QApplication, only QCoreApplication.

#include "device/EasyHID.h"
#include "device/devicelink.h"
#include "device/reporttesting.h"
#include "device/simulatedtransmitter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using tavix::device::DeviceLink;
using tavix::device::ForcedOutputs;
using tavix::device::SimulatedTransmitter;
using tavix::device::Transfer;
namespace wire = tavix::wire;

namespace {

struct Link
{
    QTemporaryDir dir;
    SimulatedTransmitter device{false};
    std::unique_ptr<DeviceLink> link;
    tavix::DeviceConfig screen = startConfig();

    bool connect()
    {
        link = std::make_unique<DeviceLink>(device, dir.filePath(u"outputs-forced.json"_s));
        link->setScreenCommand([this] { return wire::BuildConfigFrame(screen); });
        link->start();
        device.plugIn();
        return QTest::qWaitFor([this] { return link->isConnected(); }, 5000);
    }
};

} // namespace

class TstDeviceLink : public QObject
{
    Q_OBJECT

private slots:
    void noWidgetsHere()
    {
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    }

    // "Lesen", "Schreiben" and a read for the comparison each end in their
    // own signal, and the knowledge follows.
    void transfers()
    {
        Link l;
        wire::ConfigBlock stored = SimulatedTransmitter::startBlock();
        stored.linearCoefficient = 25;
        l.device.setStoredBlock(stored);
        l.device.setSerialNumber(L"T2A-0815");
        QVERIFY(l.connect());
        QCOMPARE(l.link->knowledge().identity().serial, u"T2A-0815"_s);
        QCOMPARE(l.link->knowledge().block(), std::nullopt);

        QSignalSpy finished(l.link.get(), &DeviceLink::transferFinished);
        QSignalSpy read(l.link.get(), &DeviceLink::configurationRead);
        QVERIFY(l.link->read());
        QCOMPARE(l.link->pendingTransfer(), Transfer::Read);
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 5000);
        QCOMPARE(read.first().first().value<wire::ConfigBlock>(), stored);
        QCOMPARE(finished.first().first().value<Transfer>(), Transfer::Read);
        QCOMPARE(l.link->knowledge().block(), std::optional(stored));

        QSignalSpy confirmed(l.link.get(), &DeviceLink::writeConfirmed);
        const wire::Report command = wire::BuildConfigFrame(l.screen);
        QVERIFY(l.link->write(command));
        QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 5000);
        const wire::ConfigBlock written = wire::ConfigBlock::fromBytes(command.data() + wire::ConfigBlockOffset);
        QCOMPARE(confirmed.first().at(0).value<wire::ConfigBlock>(), written);
        QCOMPARE(confirmed.first().at(1).value<std::optional<wire::ConfigBlock>>(), std::optional(stored));
        QCOMPARE(l.device.storedBlock(), written);
        QCOMPARE(finished.size(), 2);
        QCOMPARE(l.link->pendingTransfer(), Transfer::None);

        QSignalSpy compared(l.link.get(), &DeviceLink::comparisonRead);
        QCOMPARE(l.link->readForComparison(), DeviceLink::CompareRead::Started);
        QCOMPARE(l.link->readForComparison(), DeviceLink::CompareRead::Busy);
        QTRY_COMPARE_WITH_TIMEOUT(compared.size(), 1, 5000);
        QCOMPARE(compared.first().first().value<wire::ConfigBlock>(), written);
        QCOMPARE(finished.size(), 2); // the progress dialog has nothing to do with it
        QCOMPARE(read.size(), 1);     // nor the settings
    }

    // An error answer fails the transfer; an answer after the user gave the
    // transfer up finishes nothing.
    void failedAndAbandonedTransfers()
    {
        Link l;
        QVERIFY(l.connect());
        QSignalSpy failed(l.link.get(), &DeviceLink::transferFailed);
        QSignalSpy finished(l.link.get(), &DeviceLink::transferFinished);
        QSignalSpy reports(l.link.get(), &DeviceLink::reportReceived);
        l.device.setFault(SimulatedTransmitter::Fault::ErrorE);
        QVERIFY(l.link->write(wire::BuildConfigFrame(l.screen)));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QCOMPARE(failed.first().first().value<Transfer>(), Transfer::Write);
        QVERIFY(!failed.first().at(1).toString().isEmpty());

        l.device.setFault(SimulatedTransmitter::Fault::None);
        l.device.setAnswerDelay(std::chrono::milliseconds(300));
        reports.clear();
        QVERIFY(l.link->read());
        l.link->abandonTransfer();
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 5000);
        QVERIFY(reports.first().first().value<tavix::device::Reception>().lines.join(u'\n').contains(u"nicht erwartet"_s));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(l.link->knowledge().block(), std::nullopt);
    }

    // A measurement with the checksum of the settings shown is a sample;
    // one with another checksum tells that the device holds another
    // configuration, and what was known of it is forgotten.
    void measurements()
    {
        Link l;
        QVERIFY(l.connect());
        QSignalSpy accepted(l.link.get(), &DeviceLink::sampleAccepted);
        QSignalSpy mismatch(l.link.get(), &DeviceLink::mismatch);
        QSignalSpy blockChanged(l.link.get(), &DeviceLink::deviceBlockChanged);
        QVERIFY(l.link->read());
        QTRY_VERIFY_WITH_TIMEOUT(l.link->knowledge().block().has_value(), 5000);
        QVERIFY(l.link->requestMeasurement());
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 5000);
        QCOMPARE(accepted.first().first().value<wire::MeasurementAnswer>().configCrc,
                 SimulatedTransmitter::startBlock().crc());

        // Someone changed the device's configuration.
        wire::ConfigBlock changed = SimulatedTransmitter::startBlock();
        changed.greenTo -= 1000;
        l.device.setStoredBlock(changed);
        blockChanged.clear();
        QVERIFY(l.link->requestMeasurement());
        QTRY_COMPARE_WITH_TIMEOUT(mismatch.size(), 1, 5000);
        QCOMPARE(mismatch.first().first().value<wire::MeasurementAnswer>().configCrc, changed.crc());
        QCOMPARE(l.link->knowledge().block(), std::nullopt);
        QCOMPARE(l.link->knowledge().whyUnknown(), tavix::device::DeviceKnowledge::Unknown::Changed);
        QCOMPARE(blockChanged.size(), 1);
        QCOMPARE(accepted.size(), 1);
    }

    // Unplugged: a read for the comparison is lost, the knowledge forgets,
    // and a current forced on a device with its own supply is released
    // when it is back.
    void unplugged()
    {
        Link l;
        QVERIFY(l.connect());
        l.device.setPoweredExternally(true);
        QVERIFY(l.link->outputs().force(120));
        QCOMPARE(l.device.outputTestCurrent(), std::optional<int>(120));
        QSignalSpy lost(l.link.get(), &DeviceLink::transferLost);
        QSignalSpy released(&l.link->outputs(), &ForcedOutputs::released);
        l.device.setAnswerDelay(std::chrono::seconds(5));
        QCOMPARE(l.link->readForComparison(), DeviceLink::CompareRead::Started);
        l.device.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 5000);
        QCOMPARE(lost.first().first().value<Transfer>(), Transfer::Compare);
        QCOMPARE(l.link->pendingTransfer(), Transfer::None);
        QCOMPARE(l.link->knowledge().whyUnknown(), tavix::device::DeviceKnowledge::Unknown::Unplugged);
        QCOMPARE(l.device.outputTestCurrent(), std::optional<int>(120));

        l.device.setAnswerDelay(std::chrono::milliseconds(0));
        l.device.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(l.device.outputTestCurrent(), std::nullopt, 5000);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().first().value<ForcedOutputs::Release>(), ForcedOutputs::Release::OnReturn);
    }

    // The link's end releases a forced current before the transport stops.
    void theEndReleases()
    {
        Link l;
        QVERIFY(l.connect());
        l.device.setPoweredExternally(true);
        QVERIFY(l.link->outputs().force(200));
        l.link.reset();
        QCOMPARE(l.device.outputTestCurrent(), std::nullopt);
        QVERIFY(!QFile::exists(l.dir.filePath(u"outputs-forced.json"_s)));
    }
};

QTEST_GUILESS_MAIN(TstDeviceLink)
#include "tst_devicelink.moc"

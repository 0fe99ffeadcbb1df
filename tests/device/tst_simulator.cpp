/*
 * Exercises SimulatedTransmitter the way the transport uses it: each test builds a Device, sends
 * command reports through write, and reads the answers that write queued back through readTimeout.
 * It then checks answer types, raw bytes, CRCs and the stored configuration block. Faults, answer
 * delays, write failures, unplug and replug, and closed or stale handles are switched on through
 * the simulator's own setters and observed through the same write and read calls. BlockedRead
 * holds a read without deadline on a second thread to show that a due answer, an unplug or a close
 * each wake it. Every test builds its own simulator, so no state carries between tests.
 */
#include "device/crc16.h"
#include "device/reporttesting.h"
#include "device/simulatedtransmitter.h"
#include "device/wireformat.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <thread>

using namespace tavix::wire;
using tavix::device::HidHandle;
using tavix::device::SimulatedTransmitter;
using Fault = SimulatedTransmitter::Fault;

// Registering Fault lets it serve as a QTest data column, which configurationFaults_data and
// measurementFaults_data need for addColumn and QFETCH.
Q_DECLARE_METATYPE(tavix::wire::Report)
Q_DECLARE_METATYPE(tavix::device::SimulatedTransmitter::Fault)

namespace {

// A simulator with one open handle, as the transport holds it.
struct Device
{
    // pluggedIn is passed straight to the simulator; when it is false, open fails and handle stays
    // null, so every later call sees a null handle.
    explicit Device(bool pluggedIn = true) : sim(pluggedIn)
    {
        // These are the vendor and product ids that openMatchesOnlyTheTransmitter shows to be the
        // only pair that opens.
        handle = sim.open(0xE2B7, 9);
    }

    // Returns write's own count: 64 for a whole report and -1 when the write is refused.
    int send(const Report &command) { return sim.write(handle, command.data(), command.size()); }

    // Answers are queued during write, so a zero timeout finds them.
    int read(Report &out, int milliseconds = 0)
    {
        // Zeroing first keeps bytes from an earlier answer from passing for part of a shorter or
        // missing one.
        out.fill(0);
        // Returns the byte count read, 0 when nothing is queued within the timeout, and -1 on a
        // dead, closed or null handle, as the tests below expect.
        return sim.readTimeout(handle, out.data(), out.size(), milliseconds);
    }

    SimulatedTransmitter sim;
    // May be reassigned by a test after a replug; BlockedRead reads it at construction time.
    HidHandle *handle = nullptr;
};

// A read without deadline on a second thread, as the transport's reader does
// it. Only a wake-up by the simulator can end it; should that never come,
// the destructor closes and unplugs so the thread can be joined.
class BlockedRead
{
public:
    explicit BlockedRead(Device &device) : m_device(device)
    {
        // The lambda captures this, so the object must not move while the thread runs; the
        // destructor joins before the members go.
        m_thread = std::thread([this] {
            // Released before the read starts, so the constructor knows the thread runs, but not
            // that it has reached the blocking wait; the 50 ms pause below covers that gap.
            m_started.release();
            // A timeout of -1 waits without deadline, so only the simulator can end this call.
            m_result = m_device.sim.readTimeout(m_device.handle, m_buffer.data(), m_buffer.size(), -1);
            m_done = true;
        });
        // Waits for the thread to start before the test acts on the device.
        m_started.acquire();
        QTest::qWait(50); // let it block
    }
    ~BlockedRead()
    {
        // When the read already ended, close and unplug are skipped, so a test's own count of
        // closed-handle calls is not disturbed.
        if (!m_done) {
            m_device.sim.close(m_device.handle);
            m_device.sim.unplug();
        }
        // Joining is always needed, whether the read ended on its own or was woken by the close
        // and unplug above.
        m_thread.join();
    }
    bool done() const { return m_done; }
    int result() const { return m_result; }
    const Report &buffer() const { return m_buffer; }

private:
    Device &m_device;
    QSemaphore m_started;
    std::thread m_thread;
    Report m_buffer{};
    // Starts at -2, a value readTimeout is not expected to return, so a result read before the
    // thread finishes cannot pass for 64, 0 or -1.
    std::atomic<int> m_result{-2};
    // Atomic because the test thread polls it while the reader thread sets it.
    std::atomic<bool> m_done{false};
};

} // namespace

// QtTest runs these private slots in declaration order; each slot named with _data supplies the
// rows for the slot of the same name without that suffix.
class TstSimulator : public QObject
{
    Q_OBJECT

private slots:
    void openMatchesOnlyTheTransmitter_data();
    void openMatchesOnlyTheTransmitter();
    void readRequestAnswersStartBlock();
    void writeStoresBlockAndAnswersWritten();
    void writeWithWrongCrcKeepsOldBlock_data();
    void writeWithWrongCrcKeepsOldBlock();
    void measurementFollowsStoredBlock_data();
    void measurementFollowsStoredBlock();
    void versionAndOutputCommands();
    void outputsAsAMeterReadsThem_data();
    void outputsAsAMeterReadsThem();
    void blockChangesOnItsOwn();
    void configurationFaults_data();
    void configurationFaults();
    void measurementFaults_data();
    void measurementFaults();
    void answerDelay();
    void writeFailures();
    void queuedReads();
    void strings();
    void unplugWakesBlockedRead();
    void closeWakesBlockedRead();
    void replugNeedsNewHandle();
    void nullAndStaleHandles();
    void concurrentReaderAndWriter();
    void writtenRecordKeepsTheNewest();
    void closedHandleUseIsCounted();
};

void TstSimulator::openMatchesOnlyTheTransmitter_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("pluggedIn");
    QTest::addColumn<bool>("opens");

    // Only this row has both the right ids and a plugged-in device; each other row changes exactly
    // one of the three.
    QTest::newRow("transmitter") << 0xE2B7 << 9 << true << true;
    QTest::newRow("other product") << 0xE2B7 << 8 << true << false;
    QTest::newRow("other vendor") << 0x1234 << 9 << true << false;
    QTest::newRow("not plugged in") << 0xE2B7 << 9 << false << false;
}

void TstSimulator::openMatchesOnlyTheTransmitter()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(bool, pluggedIn);
    QFETCH(bool, opens);

    SimulatedTransmitter sim(pluggedIn);
    QCOMPARE(sim.init(), 0);
    QCOMPARE(sim.isPluggedIn(), pluggedIn);
    // A failed open yields nullptr, which close below must accept without effect.
    HidHandle *h = sim.open(quint16(vendorId), quint16(productId));
    QCOMPARE(h != nullptr, opens);
    // openCount counts opens ever made, and openHandles counts those not yet closed; both are 1
    // only on the transmitter row.
    QCOMPARE(sim.openCount(), opens ? 1 : 0);
    QCOMPARE(sim.openHandles(), opens ? 1 : 0);
    sim.close(h);
    QCOMPARE(sim.openHandles(), 0);
    QCOMPARE(sim.exit(), 0);
}

void TstSimulator::readRequestAnswersStartBlock()
{
    Device d;
    QCOMPARE(d.send(configReadRequest()), 64);
    Report answer;
    QCOMPARE(d.read(answer), 64);
    // The answer is queued by write itself, so the zero-timeout read already finds it.
    QCOMPARE(answerType(answer.data()), AnswerType::ConfigRead);

    // The block the program writes for its own start settings, CRC 0x5084.
    const Report startFrame = BuildConfigFrame(startConfig());
    // Bytes 4 to 50 hold the block and its CRC, so the simulator's start block must equal what
    // BuildConfigFrame makes from startConfig().
    QCOMPARE(bytesOf(answer).mid(4, 47), bytesOf(startFrame).mid(4, 47));
    // The first four bytes form the answer's own header, which differs from the request frame's,
    // so they are compared to fixed bytes instead.
    QCOMPARE(bytesOf(answer).left(4), QByteArray::fromHex("43320053"));
    const ConfigAnswer a = parseConfigAnswer(answer.data());
    QVERIFY(a.crcOk);
    QCOMPARE(int(a.receivedCrc), 0x5084);
    // The parsed block must match what the simulator reports as stored, closing the loop between
    // wire bytes and model state.
    QCOMPARE(a.block, d.sim.storedBlock());
    QCOMPARE(d.sim.storedBlock(), SimulatedTransmitter::startBlock());

    // Exactly one answer per request.
    QCOMPARE(d.read(answer), 0);
}

void TstSimulator::writeStoresBlockAndAnswersWritten()
{
    Device d;
    // Each field is moved away from the start settings, so a block that was not stored could not
    // pass the storedBlock compare.
    tavix::DeviceConfig c = startConfig();
    c.rangeIndex = 14;
    c.derived = tavix::RangeDerived{5000, 0, 1, QStringLiteral("nS"), 5};
    c.cellConstant = tavix::CellConstantChoice::ZK001;
    c.compLinear = true;
    c.compNatural = false;
    c.linearCoefficient = 2.5;
    c.cellConstantAdjust = -1.0;
    c.redFrom = 100;
    c.redTo = 4000;
    c.analog1Signal = 1;
    const Report frame = BuildConfigFrame(c);

    QCOMPARE(d.send(frame), 64);
    // writtenReports records each accepted report as raw bytes, here exactly the one frame sent.
    QCOMPARE(d.sim.writtenReports(), QList<QByteArray>{bytesOf(frame)});
    // The block is stored during write, before any answer is read.
    QCOMPARE(d.sim.storedBlock(), configBlockFrom(c));

    Report answer;
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(answerType(answer.data()), AnswerType::ConfigWritten);
    // A written answer echoes the block and CRC it received in bytes 4 to 50.
    QCOMPARE(bytesOf(answer).mid(4, 47), bytesOf(frame).mid(4, 47));
    QVERIFY(parseConfigAnswer(answer.data()).crcOk);

    // A later read returns the same block, and measurements carry its CRC.
    d.send(configReadRequest());
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(bytesOf(answer).mid(4, 47), bytesOf(frame).mid(4, 47));
    d.send(measurementRequest());
    QCOMPARE(d.read(answer), 64);
    // Measurement answers carry the CRC of the stored block, so the new frame's CRC shows the
    // write took effect.
    QCOMPARE(parseMeasurementAnswer(answer.data()).configCrc, frameCrc(frame));
}

void TstSimulator::writeWithWrongCrcKeepsOldBlock_data()
{
    QTest::addColumn<int>("byte");
    // One row spoils a block byte and two spoil a CRC byte; each must make the received CRC
    // disagree with the data.
    QTest::newRow("block byte") << 20;
    QTest::newRow("CRC low byte") << 49;
    QTest::newRow("CRC high byte") << 50;
}

void TstSimulator::writeWithWrongCrcKeepsOldBlock()
{
    QFETCH(int, byte);
    Device d;
    tavix::DeviceConfig c = startConfig();
    // redFrom is changed from the start settings, so a wrongly stored block would differ from
    // startBlock.
    c.redFrom = 1000;
    Report frame = BuildConfigFrame(c);
    // Flipping a single bit keeps the frame's length and layout but breaks its CRC.
    frame[std::size_t(byte)] ^= 0x10;

    QCOMPARE(d.send(frame), 64);
    Report answer;
    QCOMPARE(d.read(answer), 64);
    // The CRC error answer is a fixed short report padded with zeros to 64 bytes.
    QCOMPARE(bytesOf(answer), QByteArray::fromHex("430000435243").leftJustified(64, '\0'));
    QCOMPARE(answerType(answer.data()), AnswerType::ReceiverCrcError);
    QCOMPARE(d.sim.storedBlock(), SimulatedTransmitter::startBlock());
}

void TstSimulator::measurementFollowsStoredBlock_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("modeFlags");
    QTest::addColumn<double>("fullScaleNs"); // per cm
    QTest::addColumn<int>("cellDivisor");

    // Each row gives the range index, the mode flags to store, that range's full scale in nS per
    // cm, and the divisor its cell constant applies to the raw values.
    QTest::newRow("5.000µS, ZK 1") << 5 << 0x10 << 5e6 << 1;
    QTest::newRow("200mS, ZK 1") << 0 << 0x00 << 200e6 << 1;
    QTest::newRow("500µS, ZK 01, linear") << 8 << 0x0A << 500e3 << 10;
    QTest::newRow("20µS, ZK 001") << 12 << 0x14 << 20e3 << 100;
    QTest::newRow("100nS, ZK 001, linear, 20°") << 19 << 0x0C << 100.0 << 100;
    // With both cell bits set, the expected divisor is 1, the same as the ZK 1 rows.
    QTest::newRow("both cell bits") << 10 << 0x06 << 100e3 << 1;
}

void TstSimulator::measurementFollowsStoredBlock()
{
    QFETCH(int, range);
    QFETCH(int, modeFlags);
    QFETCH(double, fullScaleNs);
    QFETCH(int, cellDivisor);

    Device d;
    ConfigBlock block = SimulatedTransmitter::startBlock();
    block.rangeIndex = quint8(range);
    block.modeFlags = quint8(modeFlags);
    // Sets the steepest compensation so the compensated value still has to stay within range under
    // the strongest slope.
    block.linearCoefficient = 60; // the steepest allowed compensation
    // The block is set directly, skipping a config write, so only the measurement path is under
    // test.
    d.sim.setStoredBlock(block);

    QCOMPARE(d.send(measurementRequest()), 64);
    Report answer;
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(answerType(answer.data()), AnswerType::Measurement);
    const MeasurementAnswer m = parseMeasurementAnswer(answer.data());
    QCOMPARE(int(m.lengthByte), 29);
    QCOMPARE(int(m.deviceType), 2);
    QCOMPARE(int(m.formatVersion), 1);
    // The measurement names the stored block by its CRC, which is recomputed from the changed
    // block.
    QCOMPARE(m.configCrc, block.crc());
    QCOMPARE(int(m.modeFlags), modeFlags);
    QCOMPARE(int(m.sample.rangeIndex), range);
    QCOMPARE(m.sample.cellConstant, liveCellConstantFromFlags(quint8(modeFlags)));

    const LiveSample &s = m.sample;
    QVERIFY2(s.temperatureRaw >= 200 && s.temperatureRaw <= 300, qPrintable(QString::number(s.temperatureRaw)));
    // Divides out the cell divisor and full scale to give a fraction of full scale; for the 500µS
    // row, a raw 2,500,000 gives 2,500,000 / 10 / 500e3 = 0.5.
    const double comp = double(s.conductivityCompRaw) / cellDivisor / fullScaleNs;
    const double uncomp = double(s.conductivityRaw) / cellDivisor / fullScaleNs;
    QVERIFY2(comp >= 0.3 && comp <= 0.7, qPrintable(QString::number(comp)));
    QVERIFY2(uncomp > 0 && uncomp <= 1.0, qPrintable(QString::number(uncomp)));
    // Resistance in 0.1 ohm is the reciprocal of the uncompensated conductance in nS.
    QVERIFY(qAbs(double(s.resistanceRaw) * s.conductivityRaw - 1e10) <= s.conductivityRaw);
}

// The configuration someone changes at the device: stored from the first
// command after the delay, not before.
void TstSimulator::blockChangesOnItsOwn()
{
    Device d;
    ConfigBlock changed = SimulatedTransmitter::startBlock();
    changed.greenTo = 20000;
    // The change is only scheduled; the simulator applies it at the first command that comes once
    // the 300 ms have passed.
    d.sim.changeStoredBlockAfter(std::chrono::milliseconds(300), changed);
    Report answer;
    d.send(measurementRequest());
    QCOMPARE(d.read(answer), 64);
    // Sent at once, this request still sees the start block.
    QCOMPARE(parseMeasurementAnswer(answer.data()).configCrc, SimulatedTransmitter::startBlock().crc());
    // Waiting 350 ms leaves a 50 ms margin past the scheduled change.
    QTest::qWait(350);
    d.send(measurementRequest());
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(parseMeasurementAnswer(answer.data()).configCrc, changed.crc());
    QCOMPARE(d.sim.storedBlock(), changed);
}

// Both outputs carry the forced current, each changed by its own fault;
// without a forced current nothing is modelled.
void TstSimulator::outputsAsAMeterReadsThem_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("stuck"); // < 0: not stuck
    QTest::addColumn<double>("second");
    // With outputTest(120), output 1 reads 12.0; output 2 becomes 12.0 + 0.3 = 12.3 with offset,
    // 12.0 × 1.02 = 12.24 with gain, and 3.6 when stuck, whatever its offset and gain.
    QTest::newRow("sound") << 0.0 << 1.0 << -1.0 << 12.0;
    QTest::newRow("offset") << 0.3 << 1.0 << -1.0 << 12.3;
    QTest::newRow("gain") << 0.0 << 1.02 << -1.0 << 12.24;
    QTest::newRow("stuck") << 0.3 << 1.5 << 3.6 << 3.6;
}

void TstSimulator::outputsAsAMeterReadsThem()
{
    QFETCH(double, offset);
    QFETCH(double, gain);
    QFETCH(double, stuck);
    QFETCH(double, second);
    Device d;
    SimulatedTransmitter::OutputFault fault;
    fault.offset = offset;
    fault.gain = gain;
    if (stuck >= 0)
        fault.stuckAt = stuck;
    // The fault is set on output 2 only, so output 1 shows the undisturbed current.
    d.sim.setOutputFault(2, fault);
    // A fault alone produces no current; until an output test is forced, both outputs read
    // nullopt.
    QCOMPARE(d.sim.outputCurrent(2), std::nullopt);
    d.send(outputTest(120));
    QCOMPARE(d.sim.outputCurrent(1), std::optional<double>(12.0));
    // value_or(-1) turns a missing current into a value that fails the compare instead of
    // throwing.
    QCOMPARE(d.sim.outputCurrent(2).value_or(-1) + 1, second + 1);
    d.send(outputRelease());
    QCOMPARE(d.sim.outputCurrent(1), std::nullopt);

    // A device with its own supply keeps the current while unplugged.
    d.send(outputTest(40));
    // With external power the forced current outlives an unplug; without it, the unplug below
    // clears it.
    d.sim.setPoweredExternally(true);
    d.sim.unplug();
    QCOMPARE(d.sim.outputTestCurrent(), std::optional<int>(40));
    d.sim.setPoweredExternally(false);
    // Plugged in again only so the next unplug happens without external power.
    d.sim.plugIn();
    d.sim.unplug();
    QCOMPARE(d.sim.outputTestCurrent(), std::nullopt);
}

void TstSimulator::versionAndOutputCommands()
{
    Device d;
    Report answer;
    d.send(versionRequest());
    QCOMPARE(d.read(answer), 64);
    // The version answer is not a known answer type, so the test checks its text prefix instead.
    QCOMPARE(answerType(answer.data()), AnswerType::UnknownType);
    QVERIFY(bytesOf(answer).startsWith("CTavix-2xAnalog"));

    QCOMPARE(d.sim.outputTestCurrent(), std::nullopt);
    QCOMPARE(d.send(outputTest(40)), 64);
    QCOMPARE(d.sim.outputTestCurrent(), std::optional<int>(40));
    // A second output test replaces the first current rather than adding to it.
    QCOMPARE(d.send(outputTest(200)), 64);
    QCOMPARE(d.sim.outputTestCurrent(), std::optional<int>(200));
    QCOMPARE(d.send(outputRelease()), 64);
    QCOMPARE(d.sim.outputTestCurrent(), std::nullopt);
    // Neither output command queued an answer, so the read finds nothing.
    QCOMPARE(d.read(answer), 0); // output commands are not answered
}

void TstSimulator::configurationFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QByteArray>("answerStart"); // empty: no answer
    QTest::addColumn<bool>("crcOk");
    QTest::addColumn<bool>("stored");

    const QByteArray none;
    // Read rows never store anything; write rows store the block under NoAnswer, CorruptCrc and
    // WrongLength, but not under the E or unknown C errors.
    QTest::newRow("read, no answer") << Fault::NoAnswer << false << none << false << false;
    QTest::newRow("read, corrupt CRC") << Fault::CorruptCrc << false << QByteArray("C2\0S", 4) << false << false;
    // WrongLength changes the length byte but keeps a valid CRC, so crcOk stays true.
    QTest::newRow("read, wrong length") << Fault::WrongLength << false << QByteArray("C\x19\0S", 4) << true << false;
    QTest::newRow("read, E") << Fault::ErrorE << false << QByteArray("C\0\0E\0", 5) << false << false;
    QTest::newRow("read, unknown C") << Fault::ErrorUnknownC << false << QByteArray("C\0\0C\0\0", 6) << false << false;
    QTest::newRow("write, no answer") << Fault::NoAnswer << true << none << false << true;
    QTest::newRow("write, corrupt CRC") << Fault::CorruptCrc << true << QByteArray("C2\0s", 4) << false << true;
    QTest::newRow("write, wrong length") << Fault::WrongLength << true << QByteArray("C\x19\0s", 4) << true << true;
    QTest::newRow("write, E") << Fault::ErrorE << true << QByteArray("C\0\0E\0", 5) << false << false;
    QTest::newRow("write, unknown C") << Fault::ErrorUnknownC << true << QByteArray("C\0\0C\0\0", 6) << false << false;
}

void TstSimulator::configurationFaults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, write);
    QFETCH(QByteArray, answerStart);
    QFETCH(bool, crcOk);
    QFETCH(bool, stored);

    Device d;
    d.sim.setFault(fault);
    tavix::DeviceConfig c = startConfig();
    // greenTo differs from the start settings, so a stored write can be told apart from the start
    // block.
    c.greenTo = 2500;
    QCOMPARE(d.send(write ? BuildConfigFrame(c) : configReadRequest()), 64);

    Report answer;
    if (answerStart.isEmpty()) {
        QCOMPARE(d.read(answer), 0);
    } else {
        QCOMPARE(d.read(answer), 64);
        QVERIFY2(bytesOf(answer).startsWith(answerStart), bytesOf(answer).left(8).toHex(' ').constData());
        // Only the four-byte starts are configuration answers for parseConfigAnswer; the E and
        // unknown C answers are longer and are checked by their prefix alone.
        if (answerStart.size() == 4)
            QCOMPARE(parseConfigAnswer(answer.data()).crcOk, crcOk);
    }
    // Whether or not an answer came, the stored block shows whether the write took effect.
    QCOMPARE(d.sim.storedBlock(), stored ? configBlockFrom(c) : SimulatedTransmitter::startBlock());

    // Clearing the fault restores normal answers.
    d.sim.setFault(Fault::None);
    d.send(configReadRequest());
    QCOMPARE(d.read(answer), 64);
    QVERIFY(parseConfigAnswer(answer.data()).crcOk);
    // Byte 1, the byte the measurement tests treat as the length byte, is 50 again once the fault
    // is gone.
    QCOMPARE(int(answer[1]), 50);
}

void TstSimulator::measurementFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("lengthByte"); // -1: no answer

    // Only NoAnswer and WrongLength touch measurement answers; the other three rows expect the
    // normal length byte of 29.
    QTest::newRow("no answer") << Fault::NoAnswer << -1;
    QTest::newRow("wrong length") << Fault::WrongLength << 25;
    QTest::newRow("corrupt CRC is for configurations only") << Fault::CorruptCrc << 29;
    QTest::newRow("E is for configurations only") << Fault::ErrorE << 29;
    QTest::newRow("unknown C is for configurations only") << Fault::ErrorUnknownC << 29;
}

void TstSimulator::measurementFaults()
{
    QFETCH(Fault, fault);
    QFETCH(int, lengthByte);

    Device d;
    d.sim.setFault(fault);
    d.send(measurementRequest());
    Report answer;
    if (lengthByte < 0) {
        QCOMPARE(d.read(answer), 0);
        return;
    }
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(answerType(answer.data()), AnswerType::Measurement);
    QCOMPARE(int(answer[1]), lengthByte);
    // Even a measurement with a wrong length byte still carries the stored block's CRC.
    QCOMPARE(parseMeasurementAnswer(answer.data()).configCrc, d.sim.storedBlock().crc());
}

void TstSimulator::answerDelay()
{
    Device d;
    // The answer is queued at write but becomes readable only once the 500 ms delay has passed.
    d.sim.setAnswerDelay(std::chrono::milliseconds(500));
    d.send(configReadRequest());
    Report answer;
    QCOMPARE(d.read(answer, 0), 0); // not readable yet

    // A read waiting without deadline wakes when the answer becomes due.
    BlockedRead read(d);
    QTRY_VERIFY_WITH_TIMEOUT(read.done(), 10000);
    QCOMPARE(read.result(), 64);
    QCOMPARE(answerType(read.buffer().data()), AnswerType::ConfigRead);
}

void TstSimulator::writeFailures()
{
    Device d;
    // A failed write is neither recorded nor answered, as the next two checks show.
    d.sim.setWriteFails(true);
    QCOMPARE(d.send(configReadRequest()), -1);
    QVERIFY(d.sim.writtenReports().isEmpty());
    Report answer;
    QCOMPARE(d.read(answer), 0);

    d.sim.setWriteFails(false);
    // The device uses no numbered reports.
    Report numbered = configReadRequest();
    // A nonzero first byte marks a numbered report, and the simulator refuses it.
    numbered[0] = 1;
    QCOMPARE(d.send(numbered), -1);
    // Too long for one report.
    QByteArray tooLong(66, '\0');
    // 66 bytes exceed one report, so the write is refused as a whole.
    QCOMPARE(d.sim.write(d.handle, reinterpret_cast<const unsigned char *>(tooLong.constData()), 66), -1);

    // A short buffer is padded with zeros, as the HID layer does.
    const Report request = configReadRequest();
    // The write returns the 5 bytes given, and the record keeps those 5; the zero padding still
    // makes the request a configuration read that is answered.
    QCOMPARE(d.sim.write(d.handle, request.data(), 5), 5);
    QCOMPARE(d.sim.writtenReports(), QList<QByteArray>{bytesOf(request).left(5)});
    QCOMPARE(d.read(answer), 64);
    QCOMPARE(answerType(answer.data()), AnswerType::ConfigRead);
}

void TstSimulator::queuedReads()
{
    Device d;
    const QByteArray shortReport("C\x01\x02", 3);
    QByteArray arbitrary(64, '\0');
    for (int i = 0; i < 64; ++i)
        arbitrary[i] = char(0xA0 + i);
    // queueRead places raw reports, of any content, in the read queue; they come back in the order
    // queued.
    d.sim.queueRead(shortReport);
    d.sim.queueRead(arbitrary);
    d.sim.queueRead(arbitrary);

    Report buffer;
    // A queued report's own length is returned, here 3, not the buffer size.
    QCOMPARE(d.read(buffer), 3);
    QCOMPARE(bytesOf(buffer).left(3), shortReport);
    QCOMPARE(d.read(buffer), 64);
    QCOMPARE(bytesOf(buffer), arbitrary);
    // A smaller buffer gets the beginning only.
    unsigned char small[10] = {};
    // The second arbitrary report is cut to 10 bytes; the rest is dropped, as the empty read after
    // it shows.
    QCOMPARE(d.sim.readTimeout(d.handle, small, sizeof small, 0), 10);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(small), 10), arbitrary.left(10));
    QCOMPARE(d.read(buffer), 0);
}

void TstSimulator::strings()
{
    Device d;
    wchar_t text[64];
    // The string calls return 0 on success and fill a wide character buffer.
    QCOMPARE(d.sim.getManufacturerString(d.handle, text, 64), 0);
    QVERIFY(QString::fromWCharArray(text).contains(QLatin1String("simulated")));
    QCOMPARE(d.sim.getProductString(d.handle, text, 64), 0);
    QCOMPARE(QString::fromWCharArray(text), QStringLiteral("Tavix-2xAnalog (simulated)"));

    d.sim.setStrings(L"ACME", L"Demo unit");
    wchar_t shortText[5];
    QCOMPARE(d.sim.getProductString(d.handle, shortText, 5), 0);
    // A buffer of 5 holds four characters and the terminator, so the product string is cut to its
    // first four.
    QCOMPARE(QString::fromWCharArray(shortText), QStringLiteral("Demo")); // 4 + terminator
    QCOMPARE(d.sim.getManufacturerString(d.handle, text, 64), 0);
    QCOMPARE(QString::fromWCharArray(text), QStringLiteral("ACME"));
    // Both a zero length and a null buffer are refused with -1.
    QCOMPARE(d.sim.getProductString(d.handle, text, 0), -1);
    QCOMPARE(d.sim.getProductString(d.handle, nullptr, 64), -1);
}

void TstSimulator::unplugWakesBlockedRead()
{
    Device d;
    {
        BlockedRead read(d);
        d.sim.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(read.done(), 10000);
        // An unplug wakes the read without deadline with -1.
        QCOMPARE(read.result(), -1);
    }

    QVERIFY(!d.sim.isPluggedIn());
    QCOMPARE(d.send(measurementRequest()), -1);
    Report answer;
    // Even with a 1000 ms timeout, a read on an unplugged handle returns -1.
    QCOMPARE(d.read(answer, 1000), -1);
    wchar_t text[16];
    QCOMPARE(d.sim.getProductString(d.handle, text, 16), -1);
    // No new handle opens while the device is unplugged.
    QCOMPARE(d.sim.open(0xE2B7, 9), nullptr);
    // The dead handle stays counted until it is closed.
    QCOMPARE(d.sim.openHandles(), 1); // dead until the transport closes it
    d.sim.close(d.handle);
    QCOMPARE(d.sim.openHandles(), 0);
}

void TstSimulator::closeWakesBlockedRead()
{
    Device d;
    BlockedRead read(d);
    // Closing the handle alone wakes the waiting read, so BlockedRead's destructor finds it done
    // and only joins.
    d.sim.close(d.handle);
    QTRY_VERIFY_WITH_TIMEOUT(read.done(), 10000);
    QCOMPARE(read.result(), -1);
}

void TstSimulator::replugNeedsNewHandle()
{
    Device d;
    tavix::DeviceConfig c = startConfig();
    c.redTo = 4500;
    // The config write also queued an answer, which the replug must discard.
    d.send(BuildConfigFrame(c));
    d.send(outputTest(100));
    d.sim.unplug();
    d.sim.plugIn();
    QVERIFY(d.sim.isPluggedIn());

    Report answer;
    // A handle from before the unplug stays dead after plugIn; the transport must close it and
    // open a new one.
    QCOMPARE(d.read(answer), -1); // the old handle stays dead
    QCOMPARE(d.send(configReadRequest()), -1);
    d.sim.close(d.handle);

    d.handle = d.sim.open(0xE2B7, 9);
    QVERIFY(d.handle);
    // openCount counts both opens, the first made by Device.
    QCOMPARE(d.sim.openCount(), 2);
    QCOMPARE(d.read(answer), 0); // nothing left over from before the unplug
    // The output test current set before the unplug is cleared by it.
    QCOMPARE(d.sim.outputTestCurrent(), std::nullopt);
    QCOMPARE(d.send(configReadRequest()), 64);
    QCOMPARE(d.read(answer), 64);
    // The configuration survives the power cycle.
    QCOMPARE(parseConfigAnswer(answer.data()).block, configBlockFrom(c));
}

void TstSimulator::nullAndStaleHandles()
{
    SimulatedTransmitter sim;
    unsigned char buffer[64] = {};
    wchar_t text[16];
    QCOMPARE(sim.readTimeout(nullptr, buffer, 64, 0), -1);
    QCOMPARE(sim.write(nullptr, buffer, 64), -1);
    QCOMPARE(sim.getManufacturerString(nullptr, text, 16), -1);
    // Closing nullptr has no effect and is not an error.
    sim.close(nullptr);

    HidHandle *first = sim.open(0xE2B7, 9);
    // This leaves an unread measurement answer queued on the first handle.
    QCOMPARE(sim.write(first, measurementRequest().data(), 64), 64);
    sim.close(first);
    HidHandle *second = sim.open(0xE2B7, 9);
    // Each open yields a fresh handle, so a stale pointer cannot reach a newer one.
    QVERIFY(second != first); // a stale handle never aliases a newer one
    QCOMPARE(sim.readTimeout(second, buffer, 64, 0), 0); // the unread answer went with it
    QCOMPARE(sim.readTimeout(first, buffer, 64, 0), -1);
    QCOMPARE(sim.write(first, configReadRequest().data(), 64), -1);
    // Closing a handle a second time leaves the count of open handles unchanged.
    sim.close(first);
    QCOMPARE(sim.openHandles(), 1);
    // A null buffer is refused even on a valid handle.
    QCOMPARE(sim.readTimeout(second, nullptr, 64, 0), -1);
    QCOMPARE(sim.write(second, nullptr, 64), -1);
    sim.close(second);
    // A second close of the same handle is accepted; the count still reaches 0.
    sim.close(second);
    QCOMPARE(sim.openHandles(), 0);
}

void TstSimulator::concurrentReaderAndWriter()
{
    // The transport's pattern: one thread reads while another writes.
    Device d;
    constexpr int requests = 300;
    std::atomic<int> measurements{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        Report answer;
        while (!stop) {
            // The 100 ms timeout lets the loop see stop between reads; a negative result ends it
            // at once.
            const int n = d.sim.readTimeout(d.handle, answer.data(), answer.size(), 100);
            if (n == 64 && answerType(answer.data()) == AnswerType::Measurement)
                ++measurements;
            if (n < 0)
                break;
        }
    });
    // At i = 0, 100 and 200 the fault becomes CorruptCrc, and at 50, 150 and 250 it is cleared;
    // CorruptCrc does not alter measurement answers, so all 300 must still arrive.
    for (int i = 0; i < requests; ++i) {
        QCOMPARE(d.send(measurementRequest()), 64);
        if (i % 50 == 0)
            d.sim.setFault(i % 100 == 0 ? Fault::CorruptCrc : Fault::None);
    }
    // The reader may lag behind the writes, so the count is polled for up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(measurements.load(), requests, 30000);
    stop = true;
    reader.join();
    // The record of written reports holds every request, so it must keep at least 300.
    QCOMPARE(d.sim.writtenReports().size(), requests);
}

void TstSimulator::writtenRecordKeepsTheNewest()
{
    // A day of polling writes a request a second; the record must not grow with it.
    Device d;
    // Fifty writes beyond the limit force the oldest fifty out of the record.
    const int writes = SimulatedTransmitter::WrittenReportsKept + 50;
    for (int i = 0; i < writes; ++i)
        QCOMPARE(d.send(outputTest(quint8(i))), 64);
    const QList<QByteArray> written = d.sim.writtenReports();
    QCOMPARE(written.size(), SimulatedTransmitter::WrittenReportsKept);
    // Byte 8 of an output test report carries its argument, so it identifies each write; quint8
    // wraps both sides the same way.
    QCOMPARE(quint8(written.constLast().at(8)), quint8(writes - 1));
    // The oldest report kept is number writes - WrittenReportsKept, which is 50.
    QCOMPARE(quint8(written.constFirst().at(8)), quint8(writes - SimulatedTransmitter::WrittenReportsKept));
}

void TstSimulator::closedHandleUseIsCounted()
{
    Device d;
    unsigned char buffer[64] = {};
    wchar_t text[16];
    HidHandle *open = d.handle;
    QCOMPARE(d.sim.closedHandleCalls(), 0);
    QCOMPARE(d.send(measurementRequest()), 64);
    // A null handle was never issued, so it does not count as a closed handle.
    QCOMPARE(d.sim.readTimeout(nullptr, buffer, 64, 0), -1); // never issued: not a closed handle
    d.sim.unplug();                                           // dead, but still open
    QCOMPARE(d.send(measurementRequest()), -1);
    // The handle is dead after the unplug but still open, so the refused write is not counted
    // either.
    QCOMPARE(d.sim.closedHandleCalls(), 0);

    d.sim.close(open);
    // The close of an open handle is itself not counted.
    QCOMPARE(d.sim.closedHandleCalls(), 0);
    d.sim.write(open, measurementRequest().data(), 64);
    d.sim.readTimeout(open, buffer, 64, 0);
    d.sim.getProductString(open, text, 16);
    d.sim.getManufacturerString(open, text, 16);
    d.sim.close(open);
    // Write, read, both string calls and the repeated close each used the closed handle, giving 5.
    QCOMPARE(d.sim.closedHandleCalls(), 5);

    // A close while a write is still transferring on the handle.
    d.sim.plugIn();
    HidHandle *second = d.sim.open(0xE2B7, 9);
    // Each write now lasts 200 ms, so the close 50 ms later lands during the transfer.
    d.sim.setWriteDuration(std::chrono::milliseconds(200));
    std::thread writer([&] { d.sim.write(second, outputRelease().data(), 64); });
    QTest::qWait(50);
    d.sim.close(second);
    writer.join();
    // The close itself is not counted, so the one added use is the write that was still running on
    // the closed handle.
    QCOMPARE(d.sim.closedHandleCalls(), 6);

    // A close while a read waits on the handle.
    d.handle = d.sim.open(0xE2B7, 9);
    {
        BlockedRead read(d);
        d.sim.close(d.handle);
        // Woken by the close, the read adds the seventh use; BlockedRead's destructor finds it
        // done and closes nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(read.done(), 10000);
    }
    QCOMPARE(d.sim.closedHandleCalls(), 7);
}

QTEST_MAIN(TstSimulator)
#include "tst_simulator.moc"

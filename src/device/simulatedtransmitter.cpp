/*
 * Plays the device side of the wire format behind the HID seam. write copies each command into a
 * zero-padded report and dispatches it in handleCommand. Answers go to a pending queue with a
 * release time, and readTimeout hands them out in order, waking on the condition variable. Handles
 * are counting tokens in a map, so calls through stale handles can be detected and counted. One
 * mutex guards all state; faults, series devices, replay and a scheduled block change alter how
 * commands are answered.
 */
#include "device/simulatedtransmitter.h"

#include "app/rangetable.h"

#include "app/deviceconfig.h"
#include "device/crc16.h"
#include "device/livevalues.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>

namespace tavix::device {

using namespace tavix::wire;

namespace {

// Largest output buffer: report number plus a 64-byte report.
constexpr std::size_t kMaxWrite = ReportSize + 1;

// The device's own range table: full scale of each range in nS per cm.
constexpr double kFullScaleNs[20] = {
    200e6, 100e6, 50e6, 20e6, 10e6,                           // mS ranges
    5e6, 2e6, 1e6, 500e3, 200e3, 100e3, 50e3, 20e3, 10e3,     // µS ranges
    5000, 2000, 1000, 500, 200, 100};                          // nS ranges

constexpr char kVersionText[] = "CTavix-2xAnalog simulator 1.0";
static_assert(kVersionText[3] == 'v', "byte 3 must not read as a known answer type");

// `!(v > 0)` sends negatives, zero and NaN to 0; anything at or above 2^32-1, such as 5e9, clamps
// to the maximum.
quint32 clampedU32(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(std::lround(v));
}

// Fails instead of reading past the report when the text would run beyond its end.
bool hasText(const Report &r, std::size_t at, const char *text)
{
    const std::size_t n = std::strlen(text);
    return at + n <= r.size() && std::memcmp(r.data() + at, text, n) == 0;
}

} // namespace

ConfigBlock SimulatedTransmitter::startBlock()
{
    // The program's start configuration, so a fresh start matches the device.
    tavix::DeviceConfig config;
    // Fills the derived values from the range rules, so the block matches what the program itself
    // computes for its defaults.
    config.derived = tavix::applyRangeRules(config.rangeIndex, config.cellConstant, {}).derived;
    return configBlockFrom(config);
}

SimulatedTransmitter::SimulatedTransmitter(bool pluggedIn)
    : m_plugged(pluggedIn), m_block(startBlock().toBytes())
{
}

SimulatedTransmitter::~SimulatedTransmitter() = default;

int SimulatedTransmitter::init()
{
    return 0;
}

int SimulatedTransmitter::exit()
{
    return 0;
}

HidHandle *SimulatedTransmitter::open(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard lock(m_mutex);
    if (!m_plugged || vendorId != VendorId || productId != ProductId)
        return nullptr;
    // Aligned-looking tokens; they are only compared, never dereferenced.
    auto *handle = reinterpret_cast<HidHandle *>(m_nextToken++ * 16);
    m_handles.emplace(handle, true);
    ++m_openCount;
    return handle;
}

bool SimulatedTransmitter::usable(HidHandle *handle) const
{
    const auto it = m_handles.find(handle);
    // A handle counts as usable only if it is still open, was not marked dead by unplugging, and
    // the device is plugged in now.
    return it != m_handles.end() && it->second && m_plugged;
}

bool SimulatedTransmitter::wasClosed(HidHandle *handle) const
{
    // Issued tokens are multiples of 16 below the next one; an issued token
    // that is no longer open has been closed.
    const auto token = reinterpret_cast<std::uintptr_t>(handle);
    // Example: with m_nextToken at 3, tokens 16 and 32 have been issued. If 32 is missing from the
    // map it was closed, while 48 or a null handle never count.
    return token != 0 && token % 16 == 0 && token / 16 < m_nextToken && m_handles.count(handle) == 0;
}

void SimulatedTransmitter::noteUse(HidHandle *handle)
{
    if (wasClosed(handle))
        ++m_closedHandleCalls;
}

int SimulatedTransmitter::readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                                      int milliseconds)
{
    std::unique_lock lock(m_mutex);
    noteUse(handle);
    if (!data)
        return -1;
    // A negative timeout waits forever; zero makes the deadline now, so a single check is made
    // before returning 0.
    const bool waitsForever = milliseconds < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (bool waited = false;; waited = true) {
        if (!usable(handle)) {
            // The second noteUse counts a close that happened while this read slept, since the
            // first call ran before the wait.
            if (waited)
                noteUse(handle); // closed while this read was waiting on it
            return -1;
        }
        const Clock::time_point now = Clock::now();
        // Only the queue's front is checked: answers are released in the order they were queued,
        // even if a later one is due sooner.
        if (!m_pending.empty() && m_pending.front().readyAt <= now) {
            const QByteArray bytes = m_pending.front().bytes;
            m_pending.pop_front();
            // A buffer shorter than the answer receives only its first length bytes, and the rest
            // of that answer is discarded.
            const std::size_t n = std::min(length, static_cast<std::size_t>(bytes.size()));
            std::memcpy(data, bytes.constData(), n);
            return static_cast<int>(n);
        }
        if (!waitsForever && now >= deadline)
            return 0;
        // Sleep until the earlier of the deadline and the next answer's
        // release; writes, closes and unplugging notify.
        std::optional<Clock::time_point> wakeAt;
        if (!waitsForever)
            wakeAt = deadline;
        if (!m_pending.empty())
            wakeAt = wakeAt ? std::min(*wakeAt, m_pending.front().readyAt) : m_pending.front().readyAt;
        // Waiting only until the front answer's release time lets a delayed answer be returned
        // without any further notification.
        if (wakeAt)
            m_readable.wait_until(lock, *wakeAt);
        else
            m_readable.wait(lock);
    }
}

int SimulatedTransmitter::write(HidHandle *handle, const unsigned char *data, std::size_t length)
{
    std::unique_lock lock(m_mutex);
    noteUse(handle);
    // length counts the report number byte, so at most 65 bytes are accepted.
    if (!usable(handle) || m_writeFails || !data || length == 0 || length > kMaxWrite)
        return -1;
    // The device has no numbered reports; a report number other than 0 is refused.
    if (data[0] != 0)
        return -1;
    m_written.append(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length)));
    if (m_written.size() > WrittenReportsKept)
        m_written.removeFirst();
    // The HID layer pads a short report with zeros.
    Report command{};
    // The report number stays at byte 0 of the copy, which is why handleCommand reads the command
    // from byte 1.
    std::memcpy(command.data(), data, std::min(length, command.size()));
    handleCommand(command);
    if (m_writeDuration.count() > 0) {
        const std::chrono::microseconds duration = m_writeDuration;
        // The lock is released during the simulated transfer so another thread can close the
        // handle meanwhile; the noteUse after relocking counts that close.
        lock.unlock();
        std::this_thread::sleep_for(duration);
        lock.lock();
        noteUse(handle); // closed while the transfer was still running
    }
    return static_cast<int>(length);
}

void SimulatedTransmitter::close(HidHandle *handle)
{
    std::lock_guard lock(m_mutex);
    noteUse(handle);
    // Closing an unknown or already closed handle changes nothing beyond the count made by
    // noteUse.
    if (m_handles.erase(handle) == 0)
        return;
    // Answers nobody reads any more must not reach the next opener.
    if (m_handles.empty())
        m_pending.clear();
    m_readable.notify_all();
}

int SimulatedTransmitter::copyString(HidHandle *handle, const std::wstring &text, wchar_t *string,
                                     std::size_t maxLength) const
{
    if (!usable(handle) || !string || maxLength == 0)
        return -1;
    // Truncates to leave room for the terminator: with maxLength 5, "SIM-0001" becomes "SIM-".
    const std::size_t n = std::min(text.size(), maxLength - 1);
    std::copy_n(text.data(), n, string);
    string[n] = L'\0';
    return 0;
}

int SimulatedTransmitter::getManufacturerString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    noteUse(handle);
    return copyString(handle, m_manufacturer, string, maxLength);
}

int SimulatedTransmitter::getProductString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    noteUse(handle);
    return copyString(handle, m_product, string, maxLength);
}

int SimulatedTransmitter::getSerialNumberString(HidHandle *handle, wchar_t *string, std::size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    noteUse(handle);
    return copyString(handle, m_serial, string, maxLength);
}

std::string SimulatedTransmitter::protocolNote(HidHandle *handle)
{
    std::lock_guard lock(m_mutex);
    noteUse(handle);
    return usable(handle) ? m_protocolNote : std::string();
}

// A new replay, or none, restarts the one-time end log line.
void SimulatedTransmitter::setReplay(std::unique_ptr<MeasurementReplay> replay, std::string protocolNote)
{
    std::lock_guard lock(m_mutex);
    m_replay = std::move(replay);
    m_protocolNote = std::move(protocolNote);
    m_replayEndLogged = false;
}

bool SimulatedTransmitter::replayEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_replay && m_replay->ended();
}

qint64 SimulatedTransmitter::replayedRows() const
{
    std::lock_guard lock(m_mutex);
    // Rows overtaken count as replayed together with those answered.
    return m_replay ? m_replay->answered() + m_replay->skipped() : 0;
}

void SimulatedTransmitter::unplug()
{
    std::lock_guard lock(m_mutex);
    unplugLocked();
}

void SimulatedTransmitter::unplugLocked()
{
    m_plugged = false;
    // Dead handles stay in the map, so later calls with them fail as unusable without being
    // counted as closed-handle use; they still have to be closed.
    for (auto &entry : m_handles)
        entry.second = false;
    m_pending.clear();
    if (!m_externalPower)
        m_outputTest.reset(); // without power the outputs leave the test current
    m_readable.notify_all();
}

void SimulatedTransmitter::setSeries(std::vector<SeriesDevice> devices)
{
    std::lock_guard lock(m_mutex);
    m_series = std::move(devices);
    // Position 1 means the first device is current; its plug state is left as the simulator had
    // it.
    m_seriesPosition = m_series.empty() ? 0 : 1;
    if (!m_series.empty()) {
        m_serial = m_series.front().serial;
        m_block = startBlock().toBytes();
    }
}

bool SimulatedTransmitter::presentNextDevice()
{
    std::lock_guard lock(m_mutex);
    if (m_plugged)
        unplugLocked();
    // At the end of the series the device has already been unplugged, so false leaves nothing
    // plugged in.
    if (m_seriesPosition >= int(m_series.size()))
        return false;
    ++m_seriesPosition;
    m_serial = m_series[m_seriesPosition - 1].serial;
    m_block = startBlock().toBytes();
    m_outputTest.reset();
    m_plugged = true;
    return true;
}

int SimulatedTransmitter::seriesLength() const
{
    std::lock_guard lock(m_mutex);
    return int(m_series.size());
}

int SimulatedTransmitter::seriesPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_seriesPosition;
}

const SimulatedTransmitter::SeriesDevice *SimulatedTransmitter::seriesDevice() const
{
    // Null without a series, so handleWrite then behaves as a plain device.
    if (m_seriesPosition < 1 || m_seriesPosition > int(m_series.size()))
        return nullptr;
    return &m_series[m_seriesPosition - 1];
}

void SimulatedTransmitter::plugIn()
{
    std::lock_guard lock(m_mutex);
    m_plugged = true;
}

bool SimulatedTransmitter::isPluggedIn() const
{
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

void SimulatedTransmitter::setFault(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
}

void SimulatedTransmitter::setAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    // Negative delays are clamped to zero.
    m_answerDelay = std::max(delay, std::chrono::milliseconds(0));
}

void SimulatedTransmitter::setWriteFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_writeFails = fails;
}

void SimulatedTransmitter::setWriteDuration(std::chrono::microseconds duration)
{
    std::lock_guard lock(m_mutex);
    m_writeDuration = std::max(duration, std::chrono::microseconds(0));
}

void SimulatedTransmitter::queueRead(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    enqueue(bytes, std::chrono::milliseconds(0));
}

void SimulatedTransmitter::setStrings(std::wstring manufacturer, std::wstring product)
{
    std::lock_guard lock(m_mutex);
    m_manufacturer = std::move(manufacturer);
    m_product = std::move(product);
}

void SimulatedTransmitter::setSerialNumber(std::wstring serial)
{
    std::lock_guard lock(m_mutex);
    m_serial = std::move(serial);
}

QList<QByteArray> SimulatedTransmitter::writtenReports() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

ConfigBlock SimulatedTransmitter::storedBlock() const
{
    std::lock_guard lock(m_mutex);
    return ConfigBlock::fromBytes(m_block.data());
}

void SimulatedTransmitter::setStoredBlock(const ConfigBlock &block)
{
    std::lock_guard lock(m_mutex);
    m_block = block.toBytes();
}

void SimulatedTransmitter::setOutputFault(int output, const OutputFault &fault)
{
    std::lock_guard lock(m_mutex);
    // Any output number other than 1 or 2 is ignored.
    if (output == 1 || output == 2)
        m_outputFaults[output - 1] = fault;
}

void SimulatedTransmitter::setPoweredExternally(bool external)
{
    std::lock_guard lock(m_mutex);
    m_externalPower = external;
}

void SimulatedTransmitter::setForcedByEarlierRun(int tenths)
{
    std::lock_guard lock(m_mutex);
    // Implies external power, so a later unplug keeps this forced current.
    m_externalPower = true;
    m_outputTest = tenths;
}

std::optional<double> SimulatedTransmitter::outputCurrent(int output) const
{
    std::lock_guard lock(m_mutex);
    if ((output != 1 && output != 2) || !m_outputTest)
        return std::nullopt;
    const OutputFault &fault = m_outputFaults[output - 1];
    // A stuck output ignores the forced current. Otherwise, for example, 120 tenths with the loop
    // fault's offset of 0.3 reads 12.3 mA.
    if (fault.stuckAt)
        return fault.stuckAt;
    return *m_outputTest / 10.0 * fault.gain + fault.offset;
}

std::optional<int> SimulatedTransmitter::outputTestCurrent() const
{
    std::lock_guard lock(m_mutex);
    return m_outputTest;
}

int SimulatedTransmitter::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int SimulatedTransmitter::openHandles() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_handles.size());
}

int SimulatedTransmitter::unreadAnswers() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pending.size());
}

int SimulatedTransmitter::closedHandleCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_closedHandleCalls;
}

// The notify wakes a waiting read, which then recomputes its wake time from the new queue front.
void SimulatedTransmitter::enqueue(const QByteArray &bytes, std::chrono::milliseconds delay)
{
    m_pending.push_back({bytes, Clock::now() + delay});
    m_readable.notify_all();
}

void SimulatedTransmitter::enqueueAnswer(const Report &report)
{
    enqueue(QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size())),
            m_answerDelay);
}

void SimulatedTransmitter::changeStoredBlockAfter(std::chrono::milliseconds delay, const ConfigBlock &block)
{
    std::lock_guard lock(m_mutex);
    // Replaces any change still pending; only one change is ever scheduled.
    m_blockChange.emplace(Clock::now() + delay, block.toBytes());
}

void SimulatedTransmitter::handleCommand(const Report &c)
{
    // Applied before dispatch and for any command, even one left unanswered, so the command that
    // finds the deadline passed already sees the new block.
    if (m_blockChange && Clock::now() >= m_blockChange->first) {
        m_block = m_blockChange->second;
        m_blockChange.reset();
    }
    // Byte 0 is the report number; the command starts at byte 1.
    if (c[1] != 'B')
        return;
    switch (c[2]) {
    case 0x01:
        if (c[3] == 'v')
            answerVersion();
        else if (c[3] == 'M')
            answerMeasurement();
        else if (c[3] == 'R' && c[4] == 'R')
            answerConfiguration('S');
        break;
    case 0x31:
        if (c[3] == 'W')
            handleWrite(c);
        break;
    case 0x07:
        if (hasText(c, 3, "QOBTA"))
            m_outputTest = c[8];
        else if (hasText(c, 3, "QOBM"))
            m_outputTest.reset();
        break;
    default:
        break; // unknown commands go unanswered
    }
}

void SimulatedTransmitter::handleWrite(const Report &c)
{
    // These faults answer without storing the block, in contrast to NoAnswer, where the block is
    // stored.
    if (m_fault == Fault::ErrorE || m_fault == Fault::ErrorUnknownC) {
        answerConfiguration('s');
        return;
    }
    // A non-zero CRC over the block plus its two trailing bytes rejects the write; under NoAnswer
    // even the CRC error goes unanswered.
    if (Crc16(c.data() + ConfigBlockOffset, ConfigBlockSize + 2) != 0) {
        if (m_fault != Fault::NoAnswer)
            enqueueAnswer(errorAnswer("CRC"));
        return; // the old block stays
    }
    const SeriesDevice *device = seriesDevice();
    // The device vanishes before it stores or answers anything, and the write itself still returns
    // success.
    if (device && device->unplugOnWrite) {
        unplugLocked();
        return;
    }
    std::copy_n(c.begin() + ConfigBlockOffset, ConfigBlockSize, m_block.begin());
    if (device && device->readBackFault) {
        // The answer echoes what came in; the memory kept the red LED's
        // lower switching point one count off.
        const BlockBytes received = m_block;
        m_block[11] ^= 0x01;
        // With any other fault set, the answer falls through to answerConfiguration and shows the
        // altered memory rather than the echo.
        if (m_fault == Fault::None) {
            enqueueAnswer(configAnswer('s', received));
            return;
        }
    }
    answerConfiguration('s');
}

void SimulatedTransmitter::answerConfiguration(char type)
{
    switch (m_fault) {
    case Fault::NoAnswer:
        return;
    case Fault::ErrorE:
        enqueueAnswer(errorAnswer("E"));
        return;
    case Fault::ErrorUnknownC:
        enqueueAnswer(errorAnswer("C"));
        return;
    default:
        break;
    }
    // Answers with whatever block is held now, so a write answer reflects what was stored.
    Report r = configAnswer(type, m_block);
    if (m_fault == Fault::CorruptCrc)
        r[20] ^= 0x01;
    else if (m_fault == Fault::WrongLength)
        r[1] = 25;
    enqueueAnswer(r);
}

void SimulatedTransmitter::answerMeasurement()
{
    if (m_fault == Fault::NoAnswer)
        return;
    if (m_replay) {
        answerFromReplay();
        return;
    }

    const ConfigBlock block = ConfigBlock::fromBytes(m_block.data());
    const double t = std::chrono::duration<double>(Clock::now() - m_start).count();
    constexpr double twoPi = 2 * std::numbers::pi;

    // A slowly drifting solution: 22-28 °C, compensated value 40-60 % of the
    // range, uncompensated value following the temperature.
    const double celsius = 25.0 + 3.0 * std::sin(twoPi * t / 300.0);
    // Range indexes above 19 use the last entry, which keeps the table lookup in bounds.
    const double fullScaleNs = kFullScaleNs[std::min<int>(block.rangeIndex, 19)];
    // Example at t = 0 with range 5: the full scale is 5e6 nS/cm and the sine is 0, so compPerCm
    // is 2.5e6, half the range.
    const double compPerCm = fullScaleNs * (0.5 + 0.1 * std::sin(twoPi * t / 90.0));
    const bool linear = block.modeFlags & ModeFlag::CompLinear;
    const double alpha = linear ? block.linearCoefficient / 1000.0 : 0.02;
    const double reference = (block.modeFlags & ModeFlag::Ref25) ? 25.0 : 20.0;
    // At 25 °C with the 25 °C reference the factor is 1; at 28 °C with the 20 °C reference and
    // alpha 0.02 it is 1.16.
    const double uncompPerCm = compPerCm * (1.0 + alpha * (celsius - reference));

    // Raw conductances are those of the cell, before the cell constant.
    const int divisor = cellDivisor(liveCellConstantFromFlags(block.modeFlags));

    LiveSample s;
    s.temperatureRaw = static_cast<quint16>(std::lround(celsius * 10));
    s.conductivityCompRaw = clampedU32(compPerCm * divisor);
    s.conductivityRaw = clampedU32(uncompPerCm * divisor);
    // A zero conductance gives the largest resistance instead of dividing by zero.
    s.resistanceRaw = s.conductivityRaw ? clampedU32(1e10 / s.conductivityRaw)
                                        : std::numeric_limits<quint32>::max();
    // For example, range 5 gives shunt 1 + 5/4 = 2, and ranges 16 to 19 give 5.
    s.shunt = static_cast<quint8>(1 + std::min<int>(block.rangeIndex, 19) / 4);

    // The checksum covers the whole held block, so any change to the configuration changes what
    // the program receives.
    const quint16 configCrc = Crc16(m_block.data(), m_block.size());
    Report r = measurementAnswer(configCrc, block.modeFlags, block.rangeIndex, s, 0);
    // The device's own check value over the payload; the tool only logs it.
    const quint16 check = Crc16(r.data() + 4, 26);
    r[30] = static_cast<quint8>(check & 0xFF);
    r[31] = static_cast<quint8>(check >> 8);
    if (m_fault == Fault::WrongLength)
        r[1] = 25;
    enqueueAnswer(r);
}

void SimulatedTransmitter::answerFromReplay()
{
    const Clock::time_point now = Clock::now();
    const std::optional<MeasurementReplay::Answer> answer = m_replay->answer(now);
    if (!answer) {
        // Busy with the answer before, or the recording is over: then the
        // transmitter falls silent.
        if (m_replay->ended() && !m_replayEndLogged) {
            m_replayEndLogged = true;
            const recording::Refusal &stopped = m_replay->refusal();
            qInfo().noquote() << QStringLiteral("the replay has ended: %1 rows answered, %2 overtaken%3")
                                     .arg(m_replay->answered())
                                     .arg(m_replay->skipped())
                                     .arg(stopped.ok() ? QString()
                                                       : QStringLiteral(", the file changed at line %1").arg(stopped.line));
        }
        return;
    }
    // The row's own range, cell constant and checksum; the other mode flags
    // are those of the configuration held.
    const ConfigBlock block = ConfigBlock::fromBytes(m_block.data());
    LiveSample s = answer->row.sample;
    // Both cell constant bits are cleared before the row's own bits are set; an invalid row sets
    // both.
    quint8 flags = block.modeFlags & quint8(~(ModeFlag::CellConstant01 | ModeFlag::CellConstant001));
    switch (s.cellConstant) {
    case LiveCellConstant::ZK01:
        flags |= ModeFlag::CellConstant01;
        break;
    case LiveCellConstant::ZK001:
        flags |= ModeFlag::CellConstant001;
        break;
    case LiveCellConstant::Invalid:
        flags |= ModeFlag::CellConstant01 | ModeFlag::CellConstant001;
        break;
    case LiveCellConstant::ZK1:
        break;
    }
    s.shunt = static_cast<quint8>(1 + std::min<int>(s.rangeIndex, 19) / 4);
    Report r = measurementAnswer(answer->row.configChecksum, flags, s.rangeIndex, s, 0);
    const quint16 check = Crc16(r.data() + 4, 26);
    r[30] = static_cast<quint8>(check & 0xFF);
    r[31] = static_cast<quint8>(check >> 8);
    if (m_fault == Fault::WrongLength)
        r[1] = 25;
    // Rounding up keeps an answer from being released before its due time: 1.2 ms ahead becomes 2
    // ms. The answer delay comes on top.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(answer->due - now);
    enqueue(QByteArray(reinterpret_cast<const char *>(r.data()), int(r.size())), wait + m_answerDelay);
}

void SimulatedTransmitter::answerVersion()
{
    if (m_fault == Fault::NoAnswer)
        return;
    Report r{};
    // The terminator is not copied; the rest of the report stays zero.
    std::memcpy(r.data(), kVersionText, sizeof kVersionText - 1);
    enqueueAnswer(r);
}

} // namespace tavix::device

#pragma once

// A transmitter without hardware: the device side of the wire format behind
// the HID seam. It keeps a configuration block, answers every command as the
// device does, and lets tests and demonstrations inject faults, delays and
// disconnects.
//
// Thread use: readTimeout runs on the reader thread, everything else on the
// user-interface or test thread. One mutex guards the state; a blocked read
// wakes on a condition variable as soon as an answer becomes readable, its
// handle is closed or the device is unplugged. The transport must stop its
// reader before the simulator is destroyed.

#include "device/hidport.h"
#include "device/measurementreplay.h"
#include "device/wireformat.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavix::device {

class SimulatedTransmitter final : public HidPort
{
public:
    static constexpr unsigned short VendorId = wire::VendorId;
    static constexpr unsigned short ProductId = wire::ProductId;

    // Answers to configuration commands can be disturbed; measurement answers
    // honour only NoAnswer and WrongLength, version answers only NoAnswer.
    enum class Fault {
        None,
        NoAnswer,      // the answer is lost (a written block is still stored)
        CorruptCrc,    // one bit of the returned block flipped (report byte 20)
        WrongLength,   // byte 1 of the answer is 25
        ErrorE,        // answers "E"; a written block is not stored
        ErrorUnknownC  // answers 43 00 00 43 00; a written block is not stored
    };

    explicit SimulatedTransmitter(bool pluggedIn = true);
    ~SimulatedTransmitter() override;
    SimulatedTransmitter(const SimulatedTransmitter &) = delete;
    SimulatedTransmitter &operator=(const SimulatedTransmitter &) = delete;

    // HidPort
    int init() override;
    int exit() override;
    HidHandle *open(unsigned short vendorId, unsigned short productId) override;
    int readTimeout(HidHandle *handle, unsigned char *data, std::size_t length,
                    int milliseconds) override;
    int write(HidHandle *handle, const unsigned char *data, std::size_t length) override;
    void close(HidHandle *handle) override;
    int getManufacturerString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;
    int getProductString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;
    int getSerialNumberString(HidHandle *handle, wchar_t *string, std::size_t maxLength) override;
    std::string protocolNote(HidHandle *handle) override;

    // Connection. Unplugging kills every open handle for good (reads and
    // writes fail with -1 until it is closed) and drops unread answers;
    // after plugIn the device has to be opened again.
    void unplug();
    void plugIn();
    bool isPluggedIn() const;

    // Fault injection.
    void setFault(Fault fault);
    void setAnswerDelay(std::chrono::milliseconds delay);
    void setWriteFails(bool fails);
    // How long a write keeps its handle busy, as a USB transfer does; the
    // handle must not be closed meanwhile (see closedHandleCalls).
    void setWriteDuration(std::chrono::microseconds duration);
    // The next read (after earlier queued answers) returns exactly these bytes.
    void queueRead(const QByteArray &bytes);
    void setStrings(std::wstring manufacturer, std::wstring product);
    // The USB serial number; empty: the device reports none (the default).
    // Changed while unplugged, the next plug-in is another device.
    void setSerialNumber(std::wstring serial);

    // A series of transmitters on one cable, one after the other: each has
    // its own serial number and holds the factory block when it arrives.
    // A device with a read-back fault keeps a written block with one byte
    // changed (its write answer still echoes what it received, as a flaky
    // memory would); one unplugged on write goes away the moment the write
    // command arrives, before it is stored or answered. The first device is
    // plugged in as the simulator was.
    struct SeriesDevice
    {
        std::wstring serial; // empty: reports none
        bool readBackFault = false;
        bool unplugOnWrite = false;
    };
    void setSeries(std::vector<SeriesDevice> devices);
    // Unplugs the device connected (if any) and plugs in the next; false,
    // and nothing plugged in, when the series has no more.
    bool presentNextDevice();
    int seriesLength() const;
    // 1-based; 0 before the first or without a series.
    int seriesPosition() const;

    // Observers.
    // The newest buffers written, report number included; older ones are
    // dropped, as the program polls once a second for as long as it runs.
    static constexpr int WrittenReportsKept = 1000;
    QList<QByteArray> writtenReports() const;
    wire::ConfigBlock storedBlock() const;
    void setStoredBlock(const wire::ConfigBlock &block);
    // The device changes its configuration on its own, as someone at the
    // device would: the first command after the delay finds `block` stored.
    void changeStoredBlockAfter(std::chrono::milliseconds delay, const wire::ConfigBlock &block);
    // Measurement answers from a recording instead of the drifting solution
    // (see MeasurementReplay); the faults NoAnswer and WrongLength still
    // apply. The protocol note is the line protocolNote() gives.
    void setReplay(std::unique_ptr<MeasurementReplay> replay, std::string protocolNote);
    bool replayEnded() const;
    qint64 replayedRows() const;

    // Last output test current in 0.1 mA; empty before a test and after a release.
    std::optional<int> outputTestCurrent() const;

    // The analog outputs as a meter in their loops reads them while a test
    // current is forced: the current, changed by the output's fault. Both
    // outputs carry the one forced current. Without a forced current they
    // follow the measurement, which the simulation does not model: empty.
    struct OutputFault
    {
        double offset = 0.0;              // mA added
        double gain = 1.0;                // factor on the forced current
        std::optional<double> stuckAt;    // mA, whatever is forced
    };
    void setOutputFault(int output, const OutputFault &fault); // output 1 or 2
    // A transmitter with its own supply keeps a forced current while its USB
    // cable is out; one powered by USB loses it.
    void setPoweredExternally(bool external);
    // A transmitter with its own supply that a program left forced at this
    // current (in 0.1 mA) before it ended.
    void setForcedByEarlierRun(int tenths);
    std::optional<double> outputCurrent(int output) const;
    int openCount() const;   // successful opens so far
    int openHandles() const; // handles opened and not yet closed
    int unreadAnswers() const; // answers and queued reads not read yet
    // Calls made with a handle that was already closed, and closes during a
    // read or write on the handle. With hidapi each is a use of freed memory,
    // so the transport must keep this at zero.
    int closedHandleCalls() const;

    // The block the device holds when it leaves the factory: the program's
    // start settings for range 5 ("5.000µS").
    static wire::ConfigBlock startBlock();

private:
    using Clock = std::chrono::steady_clock;

    struct Pending
    {
        QByteArray bytes;
        Clock::time_point readyAt;
    };

    // All private members below expect m_mutex to be held.
    bool usable(HidHandle *handle) const;
    bool wasClosed(HidHandle *handle) const;
    void noteUse(HidHandle *handle);
    int copyString(HidHandle *handle, const std::wstring &text, wchar_t *string,
                   std::size_t maxLength) const;
    void handleCommand(const wire::Report &command);
    void handleWrite(const wire::Report &command);
    void answerConfiguration(char type);
    void answerMeasurement();
    void answerFromReplay();
    void answerVersion();
    void enqueue(const QByteArray &bytes, std::chrono::milliseconds delay);
    void enqueueAnswer(const wire::Report &report);
    void unplugLocked();
    const SeriesDevice *seriesDevice() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_readable;

    bool m_plugged;
    Fault m_fault = Fault::None;
    std::chrono::milliseconds m_answerDelay{0};
    bool m_writeFails = false;
    std::chrono::microseconds m_writeDuration{0};
    std::wstring m_manufacturer = L"QOB (simulated)";
    std::wstring m_product = L"Tavix-2xAnalog (simulated)";
    std::wstring m_serial;

    wire::BlockBytes m_block;
    std::optional<std::pair<Clock::time_point, wire::BlockBytes>> m_blockChange;
    std::optional<int> m_outputTest;
    OutputFault m_outputFaults[2];
    bool m_externalPower = false;
    QList<QByteArray> m_written;
    std::deque<Pending> m_pending;
    std::unique_ptr<MeasurementReplay> m_replay;
    std::string m_protocolNote;
    bool m_replayEndLogged = false;
    std::vector<SeriesDevice> m_series;
    int m_seriesPosition = 0;

    // Handles are opaque tokens, never addresses, so a stale handle can
    // neither crash nor alias a newer one. Value: still alive (not unplugged).
    std::map<HidHandle *, bool> m_handles;
    std::uintptr_t m_nextToken = 1;
    int m_openCount = 0;
    int m_closedHandleCalls = 0;

    const Clock::time_point m_start = Clock::now();
};

} // namespace tavix::device

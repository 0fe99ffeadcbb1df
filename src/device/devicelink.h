#pragma once

// The link to the transmitter: the one owner of the transport (TEasyHID and
// its reader thread), the configuration transfer waiting for its answer, the
// write sent, what is known of the device (DeviceKnowledge) and the forced
// test current (ForcedOutputs). Every command goes through it; every report
// comes out of it as typed signals, on the thread that made it, one handler
// at a time. No widgets: windows listen and apply. Plain module: QtCore only.

#include "device/deviceknowledge.h"
#include "device/forcedoutputs.h"
#include "device/transfersession.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace tavix::device {

class HidPort;
class TEasyHID;

class DeviceLink : public QObject
{
    Q_OBJECT

public:
    // forcedNotePath: where the note of a forced current is kept (see
    // ForcedOutputs); empty: nowhere.
    DeviceLink(HidPort &port, const QString &forcedNotePath, QObject *parent = nullptr);
    // Releases a forced current, then stops the transport.
    ~DeviceLink() override;

    // The transport, under the name the program has always given it.
    TEasyHID &transport() const { return *m_hid; }
    // The backend under it: hidapi, or the simulated transmitter.
    HidPort &port() const { return m_port; }
    // Starts the reader thread.
    void start();

    // The command the configuration shown would send: a measurement is
    // accepted only with its checksum.
    void setScreenCommand(std::function<wire::Report()> command) { m_screenCommand = std::move(command); }

    bool isConnected() const;
    const DeviceKnowledge &knowledge() const { return m_knowledge; }
    ForcedOutputs &outputs() const { return *m_outputs; }
    Transfer pendingTransfer() const { return m_session.pending(); }

    // "Lesen" and "Schreiben": the command goes out and its transfer waits
    // for the answer. False without a device.
    bool read();
    bool write(const wire::Report &command);
    // A read whose answer goes to comparisonRead and never into the
    // settings, given up after ComparisonTimeoutMs without one.
    static constexpr int ComparisonTimeoutMs = 3100;
    enum class CompareRead { Started, NoDevice, Busy };
    CompareRead readForComparison();
    // The progress dialog was closed, or a read for the comparison gave up:
    // a late answer finishes nothing.
    void abandonTransfer();
    bool requestMeasurement();
    bool requestVersion();
    // Fuzz targets and tests: the transfer waits as if its command had gone
    // out, without sending anything.
    void awaitAnswer(Transfer transfer) { m_session.begin(transfer); }

    // One report of 64 bytes from the device (the transport hands them
    // over; tests and fuzz targets may too).
    void receive(const quint8 *report);

signals:
    // The reader's status texts, for the protocol.
    void statusText(const QString &text);
    // After the knowledge and the forced outputs have taken the event.
    void connectionChanged(bool connected);
    // Every report, before what it means: its protocol lines, and the
    // report as text.
    void reportReceived(const tavix::device::Reception &reception, const QString &reportText);
    // The device confirmed the write: it holds `written`; before it held
    // `before` as far as known, else its measurement reported `reportedBefore`.
    void writeConfirmed(const tavix::wire::ConfigBlock &written, const std::optional<tavix::wire::ConfigBlock> &before,
                        std::optional<quint16> reportedBefore);
    // "Lesen" or "Schreiben" ended well (the progress dialog closes).
    void transferFinished(tavix::device::Transfer transfer);
    void configurationRead(const tavix::wire::ConfigBlock &block);
    void comparisonRead(const tavix::wire::ConfigBlock &block);
    // A transfer ended with an error answer: its text, lines split by CR.
    void transferFailed(tavix::device::Transfer transfer, const QString &text);
    // The device went away while the transfer waited for its answer.
    void transferLost(tavix::device::Transfer transfer);
    // A read for the comparison got no answer within ComparisonTimeoutMs.
    void transferTimedOut(tavix::device::Transfer transfer);
    void sampleAccepted(const tavix::wire::MeasurementAnswer &answer);
    void sampleRejected(const tavix::wire::MeasurementAnswer &answer);
    // The device holds another configuration than the one shown.
    void mismatch(const tavix::wire::MeasurementAnswer &answer);
    // knowledge().block() became known or unknown.
    void deviceBlockChanged();

private:
    void connectionEvent(bool connected);
    bool send(const wire::Report &command);

    HidPort &m_port;
    std::unique_ptr<TEasyHID> m_hid;
    TransferSession m_session;
    std::optional<wire::ConfigBlock> m_sentBlock; // the write waiting for its answer
    DeviceKnowledge m_knowledge;
    ForcedOutputs *m_outputs = nullptr;
    std::function<wire::Report()> m_screenCommand;
    QTimer m_comparisonTimeout;
};

} // namespace tavix::device

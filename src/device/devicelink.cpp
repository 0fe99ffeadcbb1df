/*
 * Sits between the HID transport and the rest of the program. Commands go out through send;
 * reports come back in receive, where TransferSession decides what each one means. The switch then
 * updates DeviceKnowledge before emitting typed signals. read and write begin a transfer without
 * checking for one already pending; readForComparison begins one only when idle, with its own
 * timer. m_sentBlock holds the written block until the confirming answer records it.
 */
#include "device/devicelink.h"

#include "device/EasyHID.h"

#include <QDateTime>

namespace tavix::device {

DeviceLink::DeviceLink(HidPort &port, const QString &forcedNotePath, QObject *parent)
    : QObject(parent), m_port(port), m_hid(std::make_unique<TEasyHID>(port))
{
    m_hid->setObjectName(QStringLiteral("EasyHID1"));
    m_hid->USBSettings().setVID(wire::VendorId);
    m_hid->USBSettings().setPID(wire::ProductId);
    m_hid->setOutputReportByteLength(qint64(wire::ReportSize));
    // ForcedOutputs sends through send, so its commands also fail without a connected transport.
    m_outputs = new ForcedOutputs(forcedNotePath, [this](const wire::Report &command) { return send(command); }, this);

    connect(m_hid.get(), &TEasyHID::OnShowStatus, this, &DeviceLink::statusText);
    connect(m_hid.get(), &TEasyHID::OnConnectionEvent, this, &DeviceLink::connectionEvent);
    connect(m_hid.get(), &TEasyHID::OnRecvData, this, [this](const quint8 *data, qint64) { receive(data); });
    m_comparisonTimeout.setSingleShot(true);
    m_comparisonTimeout.setInterval(ComparisonTimeoutMs);
    connect(&m_comparisonTimeout, &QTimer::timeout, this, [this] {
        // A late answer must not end whatever transfer comes next.
        if (m_session.pending() != Transfer::Compare)
            return;
        m_session.abandon();
        emit transferTimedOut(Transfer::Compare);
    });
}

DeviceLink::~DeviceLink()
{
    // The release goes out while the transport still runs.
    m_outputs->releaseBeforeExit();
    // The transport goes here, after the release. ForcedOutputs, as a QObject child, is deleted
    // only later by the base destructor.
    m_hid.reset();
}

void DeviceLink::start()
{
    m_hid->StartReadThread();
}

bool DeviceLink::isConnected() const
{
    return m_hid->IsConnected();
}

bool DeviceLink::send(const wire::Report &command)
{
    return m_hid->IsConnected() && m_hid->WriteReport(command.data()) > 0;
}

void DeviceLink::connectionEvent(bool connected)
{
    if (connected) {
        // Knowledge and outputs take the event before the signals, so connectionChanged listeners
        // see the new identity.
        m_knowledge.connected({m_hid->ManufacturerString(), m_hid->ProductString(), m_hid->SerialNumberString()});
        // A current still forced on this device is released first.
        m_outputs->deviceConnected(m_knowledge.identity());
    } else {
        m_knowledge.disconnected();
        m_outputs->deviceDisconnected();
    }
    emit deviceBlockChanged();
    emit connectionChanged(connected);
    // A read for the comparison gets no answer any more; "Lesen" and
    // "Schreiben" end in the progress dialog's timeout, as they always have.
    if (!connected && m_session.pending() == Transfer::Compare) {
        m_session.abandon();
        emit transferLost(Transfer::Compare);
    }
}

bool DeviceLink::read()
{
    if (!isConnected())
        return false;
    // A command that cannot be delivered is lost; the transfer then times out.
    send(wire::configReadRequest());
    m_session.begin(Transfer::Read);
    return true;
}

bool DeviceLink::write(const wire::Report &command)
{
    if (!isConnected())
        return false;
    send(command);
    m_session.begin(Transfer::Write);
    // The block is cut from the command at ConfigBlockOffset and kept until a FinishOk answer
    // records it as written.
    m_sentBlock = wire::ConfigBlock::fromBytes(command.data() + wire::ConfigBlockOffset);
    return true;
}

DeviceLink::CompareRead DeviceLink::readForComparison()
{
    if (!isConnected())
        return CompareRead::NoDevice;
    // One transfer at a time: its answer must find the transfer it belongs to.
    if (m_session.pending() != Transfer::None)
        return CompareRead::Busy;
    send(wire::configReadRequest());
    m_session.begin(Transfer::Compare);
    m_comparisonTimeout.start();
    return CompareRead::Started;
}

void DeviceLink::abandonTransfer()
{
    m_session.abandon();
}

bool DeviceLink::requestMeasurement()
{
    return send(wire::measurementRequest());
}

bool DeviceLink::requestVersion()
{
    return send(wire::versionRequest());
}

void DeviceLink::receive(const quint8 *report)
{
    using Action = Reception::Action;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(report), qsizetype(wire::ReportSize));
    // The screen command goes in as a callback the session can call. Without setScreenCommand it
    // yields an empty Report.
    const Reception reception = m_session.receive(report, [this] {
        return m_screenCommand ? m_screenCommand() : wire::Report{};
    });
    // Emitted before any state changes, so the protocol line comes before the signals below.
    emit reportReceived(reception, text);

    const QDateTime now = QDateTime::currentDateTime();
    switch (reception.action) {
    case Action::None:
        break;
    case Action::FinishOk:
        // The device now holds what was sent.
        if (m_sentBlock) {
            // Taken before written() replaces them, so writeConfirmed can tell what the device
            // held.
            const std::optional<wire::ConfigBlock> before = m_knowledge.block();
            const std::optional<quint16> reportedBefore = m_knowledge.reportedCrc();
            m_knowledge.written(*m_sentBlock, now);
            emit deviceBlockChanged();
            emit writeConfirmed(*m_sentBlock, before, reportedBefore);
        }
        // Also emitted without a sent block, as after awaitAnswer(Transfer::Write).
        emit transferFinished(Transfer::Write);
        break;
    case Action::FailTransfer:
        emit transferFailed(reception.transfer, reception.text);
        break;
    case Action::ApplyBlock:
        m_knowledge.read(reception.block, now);
        emit deviceBlockChanged();
        emit transferFinished(Transfer::Read);
        emit configurationRead(reception.block);
        break;
    case Action::CompareBlock:
        // Neither transferFinished nor configurationRead is emitted here, so the settings on
        // screen stay as they are.
        m_knowledge.readForComparison(reception.block, now);
        emit deviceBlockChanged();
        emit comparisonRead(reception.block);
        break;
    case Action::Rejected:
        emit sampleRejected(reception.measurement);
        break;
    case Action::Mismatch: {
        // deviceBlockChanged fires only when reported() forgot a known block. For example, a block
        // with checksum 0x1234 and a measurement of 0x5678 turns known from true to false.
        const bool known = m_knowledge.block().has_value();
        m_knowledge.reported(reception.measurement.configCrc, now);
        if (known != m_knowledge.block().has_value())
            emit deviceBlockChanged();
        emit mismatch(reception.measurement);
        break;
    }
    case Action::Sample: {
        const bool known = m_knowledge.block().has_value();
        m_knowledge.reported(reception.measurement.configCrc, now);
        if (known != m_knowledge.block().has_value())
            emit deviceBlockChanged();
        emit sampleAccepted(reception.measurement);
        break;
    }
    }
}

} // namespace tavix::device

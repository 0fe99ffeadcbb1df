// The main window's side of the loop check: the button in "Ausgangstest",
// the commands to the device, the forced current in the status bar, live
// polling off while the check runs, and the record in the journal.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/settingspages.h"
#include "device/devicelink.h"
#include "device/forcedoutputs.h"
#include "device/simulatedtransmitter.h"
#include "device/wireformat.h"
#include "journal/journal.h"
#include "loopcheck/loopcheckwindow.h"

#include <QLabel>
#include <QStatusBar>

namespace loop = tavix::loopcheck;
namespace wire = tavix::wire;

void TForm1::wireLoopCheckControls()
{
    LoopCheckWindow::Host host;
    host.setup = [this] {
        LoopCheckWindow::Setup setup;
        const tavix::DeviceConfig config = m_settings->read();
        const tavix::SettingsPages::Shown shown = m_settings->shown();
        const auto signal = [](int index) {
            return index == tavix::AnalogSignal::FourTo20mA ? loop::Signal::FourTo20 : loop::Signal::ZeroTo20;
        };
        setup.outputSignals = {signal(config.analog1Signal), signal(config.analog2Signal)};
        setup.sources = {shown.analog1Source, shown.analog2Source};
        setup.device = m_link->knowledge().identity();
        setup.configChecksum = m_settings->block().crc();
        return setup;
    };
    host.force = [this](quint8 tenths) { return m_link->outputs().force(tenths); };
    host.release = [this] { return m_link->outputs().release(); };
    host.releasePending = [this] { return m_link->outputs().releaseOwed(); };
    host.started = [this] {
        m_pollingBeforeLoopCheck = LivePolling;
        StopLivePolling();
    };
    host.ended = [this](const loop::LoopCheck &check, const loop::Record &record) {
        setLivePolling(m_pollingBeforeLoopCheck);
        m_lastTechnician = record.technician;
        const QJsonObject json = loop::recordJson(check, record);
        tavix::journal::JournalEntry entry = journalEntry(tavix::journal::Action::LoopCheck);
        entry.time = record.time;
        entry.manufacturer = record.device.manufacturer;
        entry.product = record.device.product;
        entry.serial = record.device.serial;
        entry.checksumBefore = record.configChecksum;
        entry.checksumAfter = record.configChecksum;
        entry.loopCheck = json;
        if (record.device == m_link->knowledge().identity())
            m_connectionLoopCheck = entry;
        appendToJournal(std::move(entry));
    };
    host.lastTechnician = [this] {
        if (!m_lastTechnician.isEmpty())
            return m_lastTechnician;
        // The last check of an earlier session.
        const QList<tavix::journal::JournalRecord> records = m_journal->entries();
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->entry.action == tavix::journal::Action::LoopCheck)
                return it->entry.loopCheck.value(QStringLiteral("technician")).toString();
        }
        return QString();
    };
    // The simulated transmitter's outputs stand in for the technician's meter.
    if (auto *simulator = dynamic_cast<tavix::device::SimulatedTransmitter *>(m_environment.port))
        host.simulatedMeter = [simulator](int output) { return simulator->outputCurrent(output); };

    m_loopCheck = new LoopCheckWindow(std::move(host), this);
    m_loopCheck->setObjectName(QStringLiteral("LoopCheckWindow"));
    connect(ui->BtnSchleifentest, &QPushButton::clicked, this, &TForm1::BtnSchleifentestClick);
}

void TForm1::BtnSchleifentestClick()
{
    if (m_link->isConnected())
        m_loopCheck->showCheck();
}

std::optional<tavix::journal::JournalEntry> TForm1::latestLoopCheckEntry() const
{
    if (!m_link->isConnected())
        return std::nullopt;
    const tavix::device::DeviceIdentity &device = m_link->knowledge().identity();
    // Another device of the same type has the same strings: without a serial
    // number only a check of this connection is surely this device's.
    if (!device.hasSerial())
        return m_connectionLoopCheck;
    // With one, also a check of an earlier session, as the journal keeps it.
    const QList<tavix::journal::JournalRecord> records = m_journal->entries();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (it->entry.action == tavix::journal::Action::LoopCheck && it->entry.device().isSameDevice(device))
            return it->entry;
    }
    return std::nullopt;
}

QJsonObject TForm1::latestLoopCheck() const
{
    const std::optional<tavix::journal::JournalEntry> entry = latestLoopCheckEntry();
    return entry ? entry->loopCheck : QJsonObject();
}

LoopCheckWindow *TForm1::loopCheckWindow() const
{
    return m_loopCheck;
}

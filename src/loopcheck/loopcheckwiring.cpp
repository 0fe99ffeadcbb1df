// "Schleifentest" wired to the program: the button in "Ausgangstest", the run
// on the device link's forced outputs, live polling off while it runs, and
// its record in the journal.

#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/settingspages.h"
#include "device/devicelink.h"
#include "device/simulatedtransmitter.h"
#include "journal/journalrecorder.h"
#include "i18n/messages.h"
#include "loopcheck/loopcheckwindow.h"
#include "series/serieswindow.h"
#include "ui_Unit1.h"

#include <memory>

namespace loop = tavix::loopcheck;
using tavix::i18n::rs;

namespace tavix {

void AppWindows::wireLoopCheck()
{
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    QObject::connect(form->form()->BtnSchleifentest, &QPushButton::clicked, form, [this, &link] {
        if (link.isConnected())
            loopCheckWindow()->showCheck();
    });
    QObject::connect(&link, &device::DeviceLink::connectionChanged, form, [this, form](bool connected) {
        form->form()->BtnSchleifentest->setEnabled(connected);
        if (!connected && m_loopCheck)
            m_loopCheck->run().deviceDisconnected();
    });
    // A check ends with its release while the device is still reachable.
    QObject::connect(form, &TForm1::closing, form, [this] {
        if (m_loopCheck)
            m_loopCheck->close();
    });
}

LoopCheckWindow *AppWindows::loopCheckWindow()
{
    if (m_loopCheck)
        return m_loopCheck;
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    SettingsPages &settings = form->settings();
    journal::JournalRecorder *recorder = m_journal.get();

    LoopCheckWindow::Host host;
    host.setup = [this, &settings, &link] {
        DeviceConfig config = settings.read();
        const SettingsPages::Shown shown = settings.shown();
        std::array<QString, 2> sources{shown.analog1Source, shown.analog2Source};
        std::optional<quint16> checksum = settings.block().crc();
        // In a series the device holds the series' configuration, which may be a file's.
        if (m_series && m_series->run().stage() == series::SeriesRun::Stage::LoopCheck) {
            config = m_series->run().setup().config;
            const auto source = [](int index) {
                return index == AnalogSource::Temperature ? rs("unit1.rsquelletemp") : rs("unit1.rsquellelf");
            };
            sources = {source(config.analog1Source), source(config.analog2Source)};
            checksum = wire::configBlockFrom(config).crc();
        }
        const auto signal = [](int index) {
            return index == AnalogSignal::FourTo20mA ? loop::Signal::FourTo20 : loop::Signal::ZeroTo20;
        };
        LoopCheckWindow::Setup setup;
        setup.outputSignals = {signal(config.analog1Signal), signal(config.analog2Signal)};
        setup.sources = sources;
        setup.device = link.knowledge().identity();
        setup.configChecksum = checksum;
        return setup;
    };
    host.lastTechnician = [recorder] { return recorder->lastTechnician(); };
    // The simulated transmitter's outputs stand in for the technician's meter.
    if (auto *simulator = dynamic_cast<device::SimulatedTransmitter *>(&link.port()))
        host.simulatedMeter = [simulator](int output) { return simulator->outputCurrent(output); };

    m_loopCheck = new LoopCheckWindow(link.outputs(), std::move(host), form);
    m_loopCheck->setObjectName(QStringLiteral("LoopCheckWindow"));
    loop::LoopCheckRun *run = &m_loopCheck->run();
    // Live polling stays off while the outputs are forced, and comes back as it was.
    auto pollingBefore = std::make_shared<bool>(false);
    QObject::connect(run, &loop::LoopCheckRun::started, form, [form, pollingBefore] {
        *pollingBefore = form->livePolling();
        form->StopLivePolling();
    });
    QObject::connect(run, &loop::LoopCheckRun::ended, form, [form, run, recorder, &link, pollingBefore] {
        form->setLivePolling(*pollingBefore);
        recorder->recordLoopCheck(*run->check(), run->record(), link.knowledge().identity());
    });
    return m_loopCheck;
}

} // namespace tavix

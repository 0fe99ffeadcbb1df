// "Serie" wired to the program: the run on the device link and the journal,
// the configuration from the settings pages, the loop check in its window,
// each device's record from the shipped template, live polling off while a
// series runs, and the simulated transmitter's next device.

#include "app/appwindows.h"

#include "app/Unit1.h"
#include "app/settingspages.h"
#include "app/windowplacement.h"
#include "device/devicelink.h"
#include "device/simulatedtransmitter.h"
#include "i18n/messages.h"
#include "journal/journalrecorder.h"
#include "loopcheck/loopcheckwindow.h"
#include "report/frreport.h"
#include "report/reportpainter.h"
#include "report/templatefile.h"
#include "series/seriesrecord.h"
#include "series/serieswindow.h"
#include "ui_Unit1.h"

#include <QBuffer>
#include <QDir>

#include <memory>
#include <optional>

using tavix::i18n::rs;
using tavix::series::SeriesRun;

namespace tavix {

void AppWindows::wireSeries()
{
    TForm1 *form = m_form1.get();
    QObject::connect(form->form()->Serie1, &QAction::triggered, form,
                     [this] { showOver(seriesWindow(), m_form1.get()); });
    // A series still going ends with its summary before the program does.
    QObject::connect(form, &TForm1::closing, form, [this] {
        if (m_series)
            m_series->run().finish();
    });
}

SeriesWindow *AppWindows::seriesWindow()
{
    if (m_series)
        return m_series;
    TForm1 *form = m_form1.get();
    device::DeviceLink &link = form->deviceLink();
    SettingsPages &settings = form->settings();
    journal::JournalRecorder *recorder = m_journal.get();

    SeriesRun::Hooks hooks;
    hooks.confirm = [this](const QString &question, const QString &yes) {
        return m_series && m_series->prompts().confirm(question, yes);
    };
    hooks.startLoopCheck = [this, &link] {
        if (!link.isConnected() || !m_series)
            return false;
        LoopCheckWindow *check = loopCheckWindow();
        if (check->running())
            return false;
        if (const QString technician = m_series->run().setup().technician; !technician.isEmpty())
            check->setTechnician(technician);
        check->showCheck();
        return true;
    };
    hooks.abandonLoopCheck = [this] {
        if (m_loopCheck)
            m_loopCheck->run().abandon();
    };
    hooks.makeRecord = [this, form, &link](const series::DeviceRow &row, const device::DeviceIdentity &device,
                                           QString *reason) -> QByteArray {
        const SeriesRun &run = m_series->run();
        const SeriesRun::Setup &setup = run.setup();
        const QString templatePath = form->reportTemplatePath();
        const report::LoadResult layout = report::loadTemplate(templatePath);
        if (!layout.ok()) {
            *reason = report::loadMessage(templatePath, layout);
            return {};
        }
        const quint16 crc = wire::configBlockFrom(setup.config).crc();
        report::ReportControls controls =
            series::recordControls(form->reportControls(), setup.config, device, link.knowledge().standingOf(crc));
        if (!setup.configFile.isEmpty()) {
            controls.currentFileName = QDir::toNativeSeparators(setup.configFile);
            controls.fileSha256 = QString::fromLatin1(setup.configFileSha256);
            controls.fileMatchesScreen = true; // the record shows the file's values
        }
        const report::ReportTemplate page = series::recordPage(layout.report, controls, row, setup.technician,
                                                               run.progressText());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!report::writePdf(page, &buffer, row.tag)) {
            *reason = rs("unit1.rsdruckfehler");
            return {};
        }
        return buffer.data();
    };

    auto *run = new SeriesRun(link, recorder, std::move(hooks));
    SeriesWindow::Host host;
    host.screenConfig = [&settings] { return settings.read(); };
    host.showPage = [form](const report::ReportTemplate &page, const QString &title) {
        form->reportComponent()->showPrepared(page, title);
    };
    // A clearly marked control of the simulation only, never a real port's.
    if (auto *simulator = dynamic_cast<device::SimulatedTransmitter *>(&link.port()); simulator && simulator->seriesLength() > 0)
        host.simulateNextDevice = [simulator] { return simulator->presentNextDevice(); };
    m_series = new SeriesWindow(run, std::move(host), form);
    m_series->setObjectName(QStringLiteral("SeriesWindow"));

    // Live polling stays off while a series runs (a device holding the
    // series' configuration is no mismatch), and comes back as it was.
    auto pollingBefore = std::make_shared<std::optional<bool>>();
    QObject::connect(run, &SeriesRun::changed, form, [form, run, pollingBefore] {
        if (run->running()) {
            if (!*pollingBefore)
                *pollingBefore = form->livePolling();
            form->StopLivePolling();
        } else if (*pollingBefore) {
            form->setLivePolling(**pollingBefore);
            pollingBefore->reset();
        }
    });
    // A confirmed write switches polling on in the main window; not during a series.
    QObject::connect(&link, &device::DeviceLink::transferFinished, form, [form, run] {
        if (run->running())
            form->StopLivePolling();
    });
    // The loop check's end, or its window closed before it started.
    LoopCheckWindow *check = loopCheckWindow();
    QObject::connect(&check->run(), &loopcheck::LoopCheckRun::ended, run, [run, check] {
        if (check->check())
            run->loopCheckEnded(check->check()->outcome());
    });
    QObject::connect(check, &QDialog::finished, run, [run, check] {
        if (run->stage() == SeriesRun::Stage::LoopCheck && !check->running())
            run->loopCheckEnded(loopcheck::Outcome::Incomplete);
    });
    return m_series;
}

} // namespace tavix

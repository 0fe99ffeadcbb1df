#pragma once

// The window "Serie": the set-up of a series (the configuration, the folder
// for the records, the loop check, the technician, how many devices), the
// tag field a barcode scanner types into, the instruction in large text, the
// progress and the table of devices. It shows a SeriesRun and hands it what
// the technician gives; anything else comes through its Host.

#include "app/deviceconfig.h"
#include "app/prompts.h"
#include "report/reporttemplate.h"
#include "series/seriesrun.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui { class SeriesWindow; }

class SeriesWindow : public QDialog
{
    Q_OBJECT

public:
    struct Host
    {
        // The configuration on the screen.
        std::function<tavix::DeviceConfig()> screenConfig;
        // The simulated transmitter's next device; empty with a real port.
        std::function<bool()> simulateNextDevice = {};
        // Shows a page in the report preview (print, PDF).
        std::function<void(const tavix::report::ReportTemplate &page, const QString &title)> showPage = {};
    };

    using Prompts = tavix::Prompts;

    // The window takes the run as its child.
    SeriesWindow(tavix::series::SeriesRun *run, Host host, QWidget *parent = nullptr);
    ~SeriesWindow() override;

    void setPrompts(const Prompts &answers) { m_prompts.replace(answers); }
    const Prompts &prompts() const { return m_prompts; }

    tavix::series::SeriesRun &run() { return *m_run; }
    Ui::SeriesWindow *form() const { return ui.get(); }
    // The series' table as a page, in the user's language.
    tavix::report::ReportTemplate tablePage() const;

    // The set-up as the controls give it; the problem when they give none
    // (a refused file, no folder).
    struct SetupResult
    {
        tavix::series::SeriesRun::Setup setup;
        QString problem;
    };
    SetupResult setupFromControls() const;

public slots:
    void BtnStartClick();
    void BtnBeendenClick();
    void BtnDateiClick();
    void BtnOrdnerClick();
    void BtnDruckenClick();
    void BtnSimulationClick();
    void TagEntered();

    // Escape: as closing.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A series still running ends first, when the technician agrees.
    bool mayClose();
    void showRun();
    void showTable();

    std::unique_ptr<Ui::SeriesWindow> ui;
    tavix::series::SeriesRun *m_run;
    Host m_host;
    Prompts m_prompts;
};

#pragma once

// The window "Schleifentest": shows a LoopCheckRun and hands it what the
// technician types; the run forces each point on both analog outputs, waits
// for the loops to settle, judges the readings and sends the release on every
// way out. The window's own ways out (Escape, "Schließen", closing, hiding,
// destroying it) all abandon a running check. Anything else it needs comes
// through its Host.

#include "loopcheck/loopcheckrun.h"

#include "app/prompts.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class LoopCheckWindow; }

class LoopCheckWindow : public QDialog
{
    Q_OBJECT

public:
    using State = tavix::loopcheck::LoopCheckRun::State;
    using Setup = tavix::loopcheck::LoopCheckRun::Setup;

    struct Host
    {
        // The outputs on the screen, and the device, when a check starts.
        std::function<Setup()> setup;
        // The name the last check was signed with, offered for the next.
        std::function<QString()> lastTechnician;
        // The simulated transmitter's outputs as a meter reads them; empty
        // with a real device.
        std::function<std::optional<double>(int output)> simulatedMeter = {};
    };


    using Prompts = tavix::Prompts;

    LoopCheckWindow(tavix::device::ForcedOutputs &outputs, Host host, QWidget *parent = nullptr);
    ~LoopCheckWindow() override;

    // Takes the answers given, keeps the others.
    void setPrompts(const Prompts &answers) { m_prompts.replace(answers); }

    // Shows the window over its parent, ready to start.
    void showCheck();
    // The name the next check is signed with; the technician may still change it.
    void setTechnician(const QString &name);

    tavix::loopcheck::LoopCheckRun &run() { return m_run; }
    State state() const { return m_run.state(); }
    bool running() const { return m_run.running(); }
    const tavix::loopcheck::LoopCheck *check() const { return m_run.check(); }
    // A release is waiting to be sent.
    bool releasePending() const { return m_outputs.releaseOwed(); }
    // Writes the finished check as CSV; false, with a message shown, when it cannot.
    bool exportCsv(const QString &path);
    Ui::LoopCheckWindow *form() const { return ui.get(); }

    // Escape, "Schließen" and closing the window all end here.
    void done(int result) override;

public slots:
    void BtnStartClick();
    void BtnWeiterClick();
    void BtnWiederholenClick();
    void BtnUeberspringenClick();
    void BtnAbbrechenClick();
    void BtnCsvClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showRun();
    void showTable();
    void showStatus();
    void clearReadings();
    void showOutputs();
    QString forcedText() const;

    std::unique_ptr<Ui::LoopCheckWindow> ui;
    tavix::device::ForcedOutputs &m_outputs;
    tavix::loopcheck::LoopCheckRun m_run;
    Host m_host;
    Prompts m_prompts;
    QString m_afterwards; // the status of a release after the end
    State m_shown = State::Idle;
    std::optional<double> m_shownPoint;
};

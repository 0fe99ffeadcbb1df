#pragma once

// The window "Schleifentest": forces each point's test current on both
// analog outputs, waits for the loops to settle, takes the technician's
// meter readings and judges them against the tolerance, point by point.
// Every way out releases the outputs ("Messwert"): the last point, "Abbrechen",
// Escape, closing, hiding or destroying the window, closing the program, and
// an unplugged device once it is back.
// The window reaches the device and the main window only through its Host.

#include "loopcheck/loopcheck.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class LoopCheckWindow; }
class QTimer;

class LoopCheckWindow : public QDialog
{
    Q_OBJECT

public:
    // What the outputs are set to on the screen, and the device, when a check starts.
    struct Setup
    {
        std::array<tavix::loopcheck::Signal, 2> outputSignals{};
        std::array<QString, 2> sources; // as the selectors show them
        tavix::device::DeviceIdentity device;
        std::optional<quint16> configChecksum;
    };

    struct Host
    {
        std::function<Setup()> setup;
        // Sends the output test with the current in 0.1 mA, or the release;
        // false when the command could not be sent. A release not sent is
        // the host's to send: it tries again, and when the device is back.
        std::function<bool(quint8 tenths)> force;
        std::function<bool()> release;
        // A release is owed and not sent yet.
        std::function<bool()> releasePending;
        // A check starts (live polling goes off) and ends (it comes back as
        // it was), with its record when it had begun.
        std::function<void()> started;
        std::function<void(const tavix::loopcheck::LoopCheck &check, const tavix::loopcheck::Record &record)> ended;
        // The name the last check was signed with, offered for the next.
        std::function<QString()> lastTechnician;
        // The simulated transmitter's outputs as a meter reads them; empty
        // with a real device.
        std::function<std::optional<double>(int output)> simulatedMeter = {};
    };

    struct Prompts
    {
        std::function<QString(const QString &caption, const QString &suggestion, const QString &filter)> askSavePath = {};
        std::function<void(const QString &text)> showMessage = {};
    };

    enum class State { Idle, Settling, Reading, Paused, Done };

    explicit LoopCheckWindow(Host host, QWidget *parent = nullptr);
    ~LoopCheckWindow() override;

    void setPrompts(const Prompts &answers);

    // Shows the window over its parent, ready to start.
    void showCheck();

    // From the main window: the device went away, or came back; `released`:
    // the release owed to it went out.
    void deviceDisconnected();
    void deviceConnected(bool released);
    // From the main window: a release that had failed went out.
    void releaseSent();

    State state() const { return m_state; }
    bool running() const { return m_state == State::Settling || m_state == State::Reading || m_state == State::Paused; }
    const tavix::loopcheck::LoopCheck *check() const { return m_check.get(); }
    // Writes the finished check as CSV; false, with a message shown, when it cannot.
    bool exportCsv(const QString &path);
    Ui::LoopCheckWindow *form() const { return ui.get(); }

    // Settling is counted down in these steps.
    static constexpr int TickMs = 100;
    // A release is waiting to be sent.
    bool releasePending() const { return m_host.releasePending(); }

public slots:
    void BtnStartClick();
    void BtnWeiterClick();
    void BtnWiederholenClick();
    void BtnUeberspringenClick();
    void BtnAbbrechenClick();
    void BtnCsvClick();

    // Escape, "Schließen" and closing the window all end here.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void forcePoint();
    void tick();
    void finish(bool abandoned);
    void pause(const QString &why);
    void setState(State state);
    void showTable();
    void showStatus();
    void clearReadings();
    void showOutputs();
    QString forcedText() const;

    std::unique_ptr<Ui::LoopCheckWindow> ui;
    Host m_host;
    Prompts m_prompts;
    std::unique_ptr<tavix::loopcheck::LoopCheck> m_check;
    tavix::loopcheck::Record m_record;
    State m_state = State::Idle;
    QTimer *m_timer = nullptr;
    int m_ticksLeft = 0;
    bool m_forced = false; // a test current is on the outputs, as far as we know
    QString m_pauseText;
};

#pragma once

// One run of the loop check: its states (idle, settling, reading, paused,
// done), the point forced, the readings taken, and the release rules. Every
// end of a run sends the release through ForcedOutputs, which retries one
// that fails and owes one to a device that went away; a device back after
// that pauses the run until the point is forced again. The window shows a
// run and hands it the technician's input; it decides nothing. Plain module:
// QtCore only.

#include "device/forcedoutputs.h"
#include "loopcheck/loopcheck.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace tavix::loopcheck {

class LoopCheckRun : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Settling, Reading, Paused, Done };
    // Why a run waits for "Wiederholen".
    enum class Pause { None, NotSent, Unplugged, Returned };

    // Settling is counted down in these steps.
    static constexpr int TickMs = 100;

    // What the outputs are set to on the screen, and the device, when a run starts.
    struct Setup
    {
        std::array<Signal, 2> outputSignals{};
        std::array<QString, 2> sources; // as the selectors show them
        device::DeviceIdentity device;
        std::optional<quint16> configChecksum;
    };

    explicit LoopCheckRun(device::ForcedOutputs &outputs, QObject *parent = nullptr);
    // A run still going ends with its release, as every other way out.
    ~LoopCheckRun() override;

    // Forces the first point. False when a run is going already.
    bool start(const Setup &setup, const QString &technician, double settlingSeconds, double tolerancePercent);
    // The readings of the point shown ("Weiter"): recorded, and the next
    // point forced, or the run ends. False when the run is not reading or a
    // reading the point needs is missing.
    bool enter(const std::array<std::optional<double>, 2> &readings);
    // "Wiederholen": the point forced again.
    void repeat();
    // "Überspringen": the point recorded as skipped.
    void skip();
    // "Abbrechen", and every other way out of a running check.
    void abandon();

    // The device went away: the run waits; what was forced is owed its release.
    void deviceDisconnected();

    State state() const { return m_state; }
    bool running() const { return m_state == State::Settling || m_state == State::Reading || m_state == State::Paused; }
    Pause pause() const { return m_state == State::Paused ? m_pause : Pause::None; }
    // The current is on the outputs, as far as the run knows.
    bool forced() const { return m_forced; }
    const LoopCheck *check() const { return m_check.get(); }
    const Record &record() const { return m_record; }
    // The current of the point shown, in mA; none when the check is finished.
    std::optional<double> pointMilliAmp() const;
    // Settling time left, rounded up to tenths of a second.
    double settlingLeft() const;

signals:
    // A run began (live polling goes off) and ended, with its record.
    void started();
    void ended();
    // A point is being forced (again): readings typed for it are void.
    void pointForced();
    // Something shown changed: the state, the point, the time left.
    void changed();
    // Not running: a release that had failed (Retried), or that waited for
    // the device (OnReturn), went out.
    void releasedAfterwards(tavix::device::ForcedOutputs::Release how);

private:
    void forcePoint();
    void tick();
    void finish(bool abandoned);
    void setState(State state, Pause pause = Pause::None);
    void released(device::ForcedOutputs::Release how);

    device::ForcedOutputs &m_outputs;
    std::unique_ptr<LoopCheck> m_check;
    Record m_record;
    State m_state = State::Idle;
    Pause m_pause = Pause::None;
    double m_settlingSeconds = DefaultSettlingSeconds;
    QTimer m_timer;
    int m_ticksLeft = 0;
    bool m_forced = false;
};

} // namespace tavix::loopcheck

/*
 * Runs a LoopCheck over time against the device's forced outputs. Each point is forced through
 * ForcedOutputs, then a timer counts down the settling time (Settling) before readings are
 * accepted (Reading). enter, skip and repeat advance the run, and finish releases the outputs and
 * stamps the record. A failed command, a disconnect or a release on return moves the run to Paused
 * with its reason, and every state change emits changed().
 */
#include "loopcheck/loopcheckrun.h"

#include <cmath>

namespace tavix::loopcheck {

using device::ForcedOutputs;

LoopCheckRun::LoopCheckRun(ForcedOutputs &outputs, QObject *parent) : QObject(parent), m_outputs(outputs)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &LoopCheckRun::tick);
    // A release on return during the run pauses it; after the run it is only reported.
    connect(&m_outputs, &ForcedOutputs::released, this, [this](ForcedOutputs::Release how) { released(how); });
}

LoopCheckRun::~LoopCheckRun()
{
    // Finishing as abandoned sends the release even when the window goes away mid-check.
    if (running())
        finish(true);
}

bool LoopCheckRun::start(const Setup &setup, const QString &technician, double settlingSeconds,
                         double tolerancePercent)
{
    if (running())
        return false;
    m_check = std::make_unique<LoopCheck>(setup.outputSignals, tolerancePercent);
    // The record is cleared first, so nothing of a previous run, such as its time, carries over.
    m_record = {};
    m_record.technician = technician;
    m_record.settlingSeconds = settlingSeconds;
    m_record.sources = setup.sources;
    m_record.device = setup.device;
    m_record.configChecksum = setup.configChecksum;
    m_settlingSeconds = settlingSeconds;
    emit started();
    forcePoint();
    return true;
}

std::optional<double> LoopCheckRun::pointMilliAmp() const
{
    if (!m_check || m_check->finished())
        return std::nullopt;
    return m_check->points().at(m_check->current()).milliAmp;
}

double LoopCheckRun::settlingLeft() const
{
    // The remaining time is rounded up to a tenth of a second: 1250 ms left shows as 1.3 s.
    return std::ceil(m_ticksLeft * TickMs / 100.0) / 10.0;
}

void LoopCheckRun::forcePoint()
{
    m_timer.stop();
    emit pointForced();
    if (!m_outputs.force(m_check->currentTenths())) {
        // The last point's current may still be on the outputs.
        m_outputs.release();
        m_forced = false;
        setState(State::Paused, Pause::NotSent);
        return;
    }
    m_forced = true;
    m_ticksLeft = int(std::lround(m_settlingSeconds * 1000.0 / TickMs));
    // A settling time of zero or less goes straight to Reading without starting the timer.
    if (m_ticksLeft <= 0) {
        setState(State::Reading);
        return;
    }
    setState(State::Settling);
    m_timer.start();
}

void LoopCheckRun::tick()
{
    if (m_state != State::Settling) {
        m_timer.stop();
        return;
    }
    // Every tick that is not the last emits changed(), so the countdown shown stays current.
    if (--m_ticksLeft > 0) {
        emit changed();
        return;
    }
    m_timer.stop();
    setState(State::Reading);
}

bool LoopCheckRun::enter(const std::array<std::optional<double>, 2> &readings)
{
    // Readings are taken only after settling, and a refused record leaves the run at the same
    // point.
    if (m_state != State::Reading || !m_check->record(readings))
        return false;
    if (m_check->finished())
        finish(false);
    else
        forcePoint();
    return true;
}

void LoopCheckRun::repeat()
{
    if (running())
        forcePoint();
}

void LoopCheckRun::skip()
{
    if (!running())
        return;
    m_timer.stop();
    m_check->skip();
    if (m_check->finished())
        finish(false);
    else if (m_state == State::Paused)
        setState(State::Paused, m_pause); // the next point waits for "Wiederholen" too
    else
        forcePoint();
}

void LoopCheckRun::abandon()
{
    if (running())
        finish(true);
}

void LoopCheckRun::finish(bool abandoned)
{
    m_timer.stop();
    // The release goes out whatever the state: a current may be forced.
    m_outputs.release();
    m_forced = false;
    // A check abandoned this way keeps its finished points, and outcome() treats it as incomplete
    // unless a reading failed.
    if (abandoned)
        m_check->abandon();
    m_record.time = QDateTime::currentDateTime();
    setState(State::Done);
    emit ended();
}

void LoopCheckRun::deviceDisconnected()
{
    // A device with its own supply keeps the current; ForcedOutputs owes it
    // the release, and the point must be forced again before a reading.
    m_forced = false;
    // Outside a run this only clears m_forced; a running check pauses until the point is forced
    // again.
    if (running()) {
        m_timer.stop();
        setState(State::Paused, Pause::Unplugged);
    }
}

void LoopCheckRun::released(ForcedOutputs::Release how)
{
    switch (how) {
    case ForcedOutputs::Release::OnReturn:
        if (running())
            setState(State::Paused, Pause::Returned);
        else
            emit releasedAfterwards(how);
        break;
    // A retried release matters only after the run; during it the next force command sets the
    // current anyway.
    case ForcedOutputs::Release::Retried:
        if (!running())
            emit releasedAfterwards(how);
        break;
    case ForcedOutputs::Release::Sent:
    case ForcedOutputs::Release::Leftover:
        break;
    }
}

void LoopCheckRun::setState(State state, Pause pause)
{
    m_state = state;
    m_pause = pause;
    emit changed();
}

} // namespace tavix::loopcheck

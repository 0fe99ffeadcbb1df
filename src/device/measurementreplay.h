#pragma once

// A recording played back by the simulated transmitter: its measurement
// answers are the recorded rows, in order, at the recorded pace times a
// speed, each with the row's own configuration checksum, so the program
// accepts or rejects them as it would the device's at the time.
//
// The replay starts with the first measurement request. A request is
// answered with the next row, at that row's time (at once when it is due);
// while that answer waits for its time, further requests go unanswered, as
// the device answers one at a time. When the program asks more slowly than
// the rows come (the next row has been due for more than CatchUp), the rows
// overtaken are skipped and the newest due row answers, as a device answers
// with its present value. So a program that asks often gets every row once,
// at the recorded pace, and one that asks once a second sees the recording
// at its pace; a silence of the recording is a silence of the transmitter.
// After the last row requests go unanswered. Plain module: QtCore only.

#include "device/simulatoroptions.h"
#include "device/wireformat.h"
#include "recording/recordingreader.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace tavix::device {

class MeasurementReplay
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds CatchUp{500};

    struct Answer
    {
        recording::RecordedRow row;
        Clock::time_point due; // not before the request
    };

    // `rows` stands at the first row.
    MeasurementReplay(std::unique_ptr<recording::RecordingReader> rows, double speed);

    // The answer to a request at `now`, if any.
    std::optional<Answer> answer(Clock::time_point now);

    bool ended() const { return !m_next; }
    qint64 answered() const { return m_answered; }
    qint64 skipped() const { return m_skipped; }
    // Why the rows ended before the file did (it changed while replayed).
    const recording::Refusal &refusal() const { return m_rows->refusal(); }

private:
    void fetch();
    Clock::time_point due(qint64 rowTime) const;

    std::unique_ptr<recording::RecordingReader> m_rows;
    double m_speed;
    std::optional<recording::RecordedRow> m_next;
    std::optional<qint64> m_lastTime; // rows never go back in time
    std::optional<Clock::time_point> m_start;
    std::optional<Clock::time_point> m_waitingUntil; // the last answer's time
    qint64 m_firstTime = 0;
    qint64 m_answered = 0;
    qint64 m_skipped = 0;
};

// The configuration a replaying transmitter holds without config=: the
// program's start settings with the recording's range and cell constant
// (as the range's rules allow it), and the LED switching points at the same
// shares of the range's full scale as at the start.
wire::ConfigBlock defaultReplayBlock(quint8 rangeIndex, wire::LiveCellConstant cellConstant);

// What the transmitter needs to replay, or why it cannot.
struct ReplaySetup
{
    std::unique_ptr<MeasurementReplay> replay; // empty when it cannot start
    wire::ConfigBlock block;                   // the configuration held
    QString log;                               // for the start's log line
    QString note;                              // one line for the program's protocol
};

// Reads the recording through (every row must be readable) and the
// configuration file with the checks of "Öffnen", and says whether the
// recording's checksums fit that configuration. Refusals are in the user's
// language.
ReplaySetup prepareReplay(const ReplayOptions &options);

} // namespace tavix::device

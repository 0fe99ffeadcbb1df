/*
 * Replays a recorded measurement file as timed answers and prepares everything a simulated
 * transmitter needs for it. MeasurementReplay reads one row ahead, keeps row times from going
 * backwards, and maps recorded time onto the clock scaled by the speed. When it falls far behind,
 * it skips the rows already due. prepareReplay checks the recording and picks the configuration
 * block the transmitter holds: a stored configuration file, or defaults taken from the first row.
 * It then opens a fresh reader and writes a log line and a note saying which of the recording's
 * checksums match that block. Every failure goes through refused, which gives a default block and
 * no replay.
 */
#include "device/measurementreplay.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "configfile/configfile.h"
#include "i18n/messages.h"
#include "live/csvrecording.h"
#include "tools/csv.h"
#include "recording/recording.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tavix::device {

// A speed of zero or below becomes 1. fetch loads the first row so the first answer has something
// to give.
MeasurementReplay::MeasurementReplay(std::unique_ptr<recording::RecordingReader> rows, double speed)
    : m_rows(std::move(rows)), m_speed(speed > 0 ? speed : 1)
{
    fetch();
}

void MeasurementReplay::fetch()
{
    recording::RecordedRow row;
    if (!m_rows->next(&row)) {
        m_next.reset();
        return;
    }
    // Times never go back: rows at 1000, 900 and 1100 ms replay as 1000, 1000 and 1100, so due
    // times never decrease.
    if (m_lastTime)
        row.time = std::max(row.time, *m_lastTime);
    m_lastTime = row.time;
    m_next = row;
}

MeasurementReplay::Clock::time_point MeasurementReplay::due(qint64 rowTime) const
{
    // Row times are in milliseconds; multiplying by 1000 gives microseconds, divided by the speed.
    // A row 2000 ms after the first, at speed 2, is due 1 s after the start.
    const double microseconds = double(rowTime - m_firstTime) * 1000.0 / m_speed;
    return *m_start + std::chrono::microseconds(std::llround(microseconds));
}

std::optional<MeasurementReplay::Answer> MeasurementReplay::answer(Clock::time_point now)
{
    // Nothing is given once the rows run out, or before the last answer's due time has passed.
    if (!m_next || (m_waitingUntil && *m_waitingUntil > now))
        return std::nullopt;
    // The first call starts the clock, so the first row is due at once.
    if (!m_start) {
        m_start = now;
        m_firstTime = m_next->time;
    }
    recording::RecordedRow row = *m_next;
    // Whether the replay is behind is judged on the current row. If the next rows are due at +100,
    // +200 and +300 ms, now is +250 and the lag exceeds CatchUp, then +100 and +200 are skipped,
    // +200 is answered and +300 stays next.
    const bool behind = due(row.time) + CatchUp < now;
    fetch();
    while (behind && m_next && due(m_next->time) <= now) {
        ++m_skipped;
        row = *m_next;
        fetch();
    }
    ++m_answered;
    // The due time is never earlier than now, and it also holds back the next answer.
    const Answer answer{row, std::max(now, due(row.time))};
    m_waitingUntil = answer.due;
    return answer;
}

wire::ConfigBlock defaultReplayBlock(quint8 rangeIndex, wire::LiveCellConstant cellConstant)
{
    DeviceConfig config; // the start settings
    // Only a range index that has a row in the range table replaces the start range.
    if (rangeRow(rangeIndex))
        config.rangeIndex = rangeIndex;
    switch (cellConstant) {
    case wire::LiveCellConstant::ZK01:
        config.cellConstant = CellConstantChoice::ZK01;
        break;
    case wire::LiveCellConstant::ZK001:
        config.cellConstant = CellConstantChoice::ZK001;
        break;
    case wire::LiveCellConstant::ZK1:
    // An invalid cell constant falls back to ZK 1.
    case wire::LiveCellConstant::Invalid:
        config.cellConstant = CellConstantChoice::ZK1;
        break;
    }
    // The range rules may force a cell constant, and they supply the full scale and decimals used
    // below.
    const RangeApplication applied = applyRangeRules(config.rangeIndex, config.cellConstant, {});
    if (applied.select)
        config.cellConstant = *applied.select;
    config.derived = applied.derived;
    // At the start red switches from 40 % to 100 % of 5000 µS, green up to 60 %.
    const double fullScale = config.derived.fullScale;
    // With a full scale of 5000, red starts at 2000 and green ends at 3000, each rounded to the
    // range's decimals.
    config.redFrom = roundToDecimals(0.4 * fullScale, config.derived.decimals);
    config.redTo = fullScale;
    config.greenFrom = 0;
    config.greenTo = roundToDecimals(0.6 * fullScale, config.derived.decimals);
    return wire::configBlockFrom(config);
}

namespace {

QString isoOf(qint64 time, int offset)
{
    // time is milliseconds since the epoch and offset is the UTC offset in seconds that QTimeZone
    // takes.
    return tools::isoDateTime(QDateTime::fromMSecsSinceEpoch(time, QTimeZone(offset)));
}

ReplaySetup refused(const QString &file, const QString &why)
{
    // The message's lines (headline, path, reason) on one log line.
    QStringList lines = why.split(QLatin1Char('\n'));
    // The log line gets every line of the message; the note gets only the last line, which is the
    // reason.
    ReplaySetup setup;
    setup.block = defaultReplayBlock(StartRangeIndex, wire::LiveCellConstant::ZK1);
    setup.log = QStringLiteral("the replay of %1 does not start, the simulator runs without it: %2")
                    .arg(QDir::toNativeSeparators(file), lines.join(QLatin1Char(' ')));
    setup.note = QStringLiteral("Simulator: no replay: ") + lines.last();
    return setup;
}

QString cellConstantText(const wire::ConfigBlock &block)
{
    switch (wire::liveCellConstantFromFlags(block.modeFlags)) {
    case wire::LiveCellConstant::ZK01:
        return QStringLiteral("0,1");
    case wire::LiveCellConstant::ZK001:
        return QStringLiteral("0,01");
    default:
        // ZK 1 and an invalid constant both show as "1"; the values use a decimal comma.
        return QStringLiteral("1");
    }
}

QString speedText(double speed)
{
    // Up to six significant digits, so 2.5 gives "2.5" and 1 gives "1".
    return QString::number(speed, 'g', 6);
}

} // namespace

ReplaySetup prepareReplay(const ReplayOptions &options)
{
    // The summary pass gives the row count, time span, offsets and checksum counts used in the
    // texts below.
    const recording::LoadedRecording summary = recording::summarizeRecording(options.file);
    if (!summary.ok())
        return refused(options.file, recording::refusalText(summary.refusal, options.file));
    const recording::Recording &r = *summary.recording;
    if (r.isEmpty()) {
        return refused(options.file, i18n::rs("recording.rsnichtgeoeffnet") + QLatin1Char('\n')
                                         + QDir::toNativeSeparators(options.file) + QLatin1Char('\n')
                                         + i18n::rs("recording.rskeinemesswerte"));
    }

    ReplaySetup setup;
    QString held;
    if (!options.configFile.isEmpty()) {
        const configfile::LoadedConfiguration loaded = configfile::loadConfiguration(options.configFile);
        if (!loaded.ok())
            return refused(options.file, configfile::refusalText(loaded, options.configFile));
        DeviceConfig config = loaded.stored.config;
        // The stored derived values go into the range rules, and the recomputed ones replace them.
        config.derived = applyRangeRules(config.rangeIndex, config.cellConstant, config.derived).derived;
        setup.block = wire::configBlockFrom(config);
        held = QStringLiteral("the configuration of %1").arg(QDir::toNativeSeparators(options.configFile));
    } else {
        setup.block = defaultReplayBlock(r.firstRow.sample.rangeIndex, r.firstRow.sample.cellConstant);
        held = QStringLiteral("the default configuration with range %1 and cell constant %2")
                   .arg(rangeEntryText(setup.block.rangeIndex), cellConstantText(setup.block));
    }

    // A separate reader, opened after the summary, is the one the replay consumes.
    auto rows = std::make_unique<recording::RecordingReader>();
    if (!rows->open(options.file))
        return refused(options.file, recording::refusalText(rows->refusal(), options.file));
    setup.replay = std::make_unique<MeasurementReplay>(std::move(rows), options.speed);

    // Whether the program will take the answers: each carries its row's checksum.
    const quint16 heldCrc = setup.block.crc();
    QStringList fitting, others;
    // Each checksum is sorted by whether it equals the held block's CRC, and its row count is
    // attached.
    for (const recording::ChecksumUse &use : r.checksums) {
        const QString text = checksumText(use.checksum) + QStringLiteral(" (%1 rows)").arg(use.rows);
        (use.checksum == heldCrc ? fitting : others) << text;
    }
    QString fit;
    if (others.isEmpty())
        fit = QStringLiteral("the recording's checksums fit it: %1").arg(fitting.join(QStringLiteral(", ")));
    else if (fitting.isEmpty())
        fit = QStringLiteral("the recording's checksums do not fit it: %1; the program rejects those answers as "
                             "from a transmitter with another configuration")
                  .arg(others.join(QStringLiteral(", ")));
    else
        fit = QStringLiteral("of the recording's checksums %1 fit it, %2 do not; the program rejects those answers")
                  .arg(fitting.join(QStringLiteral(", ")), others.join(QStringLiteral(", ")));
    const QString heldText = QStringLiteral("%1, checksum %2").arg(held, checksumText(heldCrc));
    setup.log = QStringLiteral("replaying %1: %2 rows from %3 to %4 at %5 times the recorded pace; the transmitter "
                               "holds %6; %7")
                    .arg(QDir::toNativeSeparators(options.file))
                    .arg(r.rows)
                    .arg(isoOf(r.first, r.offsets.at(r.first)), isoOf(r.last, r.offsets.at(r.last)),
                         speedText(options.speed), heldText, fit);
    // The note uses only the file name and names just the checksums that do not fit.
    setup.note = QStringLiteral("Simulator: replay of %1, %2 rows, speed %3; the configuration held has %4, %5")
                     .arg(QFileInfo(options.file).fileName())
                     .arg(r.rows)
                     .arg(speedText(options.speed), checksumText(heldCrc),
                          others.isEmpty() ? QStringLiteral("the recording's checksums fit it")
                                           : QStringLiteral("the recording's checksums %1 do not fit it")
                                                 .arg(others.join(QStringLiteral(", "))));
    return setup;
}

} // namespace tavix::device

/*
 * Turns the comma-separated simulator setting into SimulatorOptions in one pass over the options,
 * then checks the options against each other, and names the serial numbers of a series. Options
 * that cannot take effect are listed in `ignored`. A replay that was asked for but cannot start
 * leaves `replay` empty and gives the reason in `replayProblem`.
 */
#include "device/simulatoroptions.h"

#include <cmath>

namespace tavix::device {

namespace {

// The upper bound for speed=, the same bound the replayProblem text states.
constexpr double MaxSpeed = 1e6;

// A whole number from 1 to `max`; 0 for anything else.
int position(const QString &text, int max)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Example with max 999: " 12 " gives 12, while "0", "1000" and "x" all give 0, which callers
    // read as not given.
    return ok && n >= 1 && n <= max ? n : 0;
}

} // namespace

QString seriesSerial(int position)
{
    // The width of 3 is a minimum: position 7 gives SIM-S007, and position 1000 would give
    // SIM-S1000.
    return QStringLiteral("SIM-S%1").arg(position, 3, 10, QLatin1Char('0'));
}

SimulatorOptions parseSimulatorOptions(const QString &value)
{
    SimulatorOptions options;
    std::optional<QString> replayFile;
    QString configFile;
    std::optional<QString> speedText;
    for (const QString &raw : value.split(QLatin1Char(','))) {
        const QString option = raw.trimmed();
        if (option.isEmpty())
            continue;
        // Only the lower-cased copy is matched. Values are cut from `option`, so file names and
        // serials keep their case.
        const QString word = option.toLower();
        if (word == QLatin1String("unplugged") || word == QLatin1String("absent")) {
            options.unplugged = true;
        } else if (word == QLatin1String("changing")) {
            options.changing = true;
        } else if (word == QLatin1String("loopfault")) {
            options.loopFault = true;
        } else if (word.startsWith(QLatin1String("replay:"))) {
            // The first replay: wins, and each further one is only listed.
            if (replayFile)
                options.ignored << option + QStringLiteral(" (a second replay)");
            else
                replayFile = option.mid(7).trimmed();
        } else if (word.startsWith(QLatin1String("config="))) {
            // Unlike replay:, a repeated config= or serial= simply overwrites, so the last one
            // counts. A bare "serial=" leaves an empty serial.
            configFile = option.mid(7).trimmed();
        } else if (word.startsWith(QLatin1String("serial="))) {
            options.serial = option.mid(7).trimmed(); // its case kept
        } else if (word.startsWith(QLatin1String("series:"))) {
            // An unreadable or out-of-range count sets seriesCount to 0, so a bad series: also
            // cancels an earlier good one.
            options.seriesCount = position(option.mid(7), MaxSeriesCount);
            if (options.seriesCount == 0)
                options.ignored << option + QStringLiteral(" (a count from 1 to 999)");
        } else if (word.startsWith(QLatin1String("readbackfault="))) {
            options.readBackFault = position(option.mid(14), MaxSeriesCount);
            if (options.readBackFault == 0)
                options.ignored << option;
        } else if (word.startsWith(QLatin1String("unplugwrite="))) {
            options.unplugOnWrite = position(option.mid(12), MaxSeriesCount);
            if (options.unplugOnWrite == 0)
                options.ignored << option;
        } else if (word.startsWith(QLatin1String("speed="))) {
            // Kept as text because it is checked only once a replay: is known to be present.
            speedText = option.mid(6).trimmed();
        } else if (word != QLatin1String("1")) {
            options.ignored << option;
        }
    }

    // A fault names a device of the series, or nothing.
    if (options.readBackFault > options.seriesCount) {
        options.ignored << QStringLiteral("readbackfault=%1 (no such device in the series)").arg(options.readBackFault);
        options.readBackFault = 0;
    }
    if (options.unplugOnWrite > options.seriesCount) {
        options.ignored << QStringLiteral("unplugwrite=%1 (no such device in the series)").arg(options.unplugOnWrite);
        options.unplugOnWrite = 0;
    }

    // Without replay:, config= and speed= mean nothing, so they are reported and not applied.
    if (!replayFile) {
        if (!configFile.isEmpty())
            options.ignored << QStringLiteral("config=") + configFile + QStringLiteral(" (without replay:)");
        if (speedText)
            options.ignored << QStringLiteral("speed=") + *speedText + QStringLiteral(" (without replay:)");
        return options;
    }
    ReplayOptions replay;
    replay.file = *replayFile;
    replay.configFile = configFile;
    if (speedText) {
        bool ok = false;
        replay.speed = speedText->toDouble(&ok); // a decimal point: a comma separates the options
        // Rejects text that is not a number, NaN, infinity, zero, negatives and anything above
        // MaxSpeed. In each of these cases `replay` stays unset.
        if (!ok || !std::isfinite(replay.speed) || replay.speed <= 0 || replay.speed > MaxSpeed) {
            options.replayProblem = QStringLiteral("speed=%1 is no number above 0 and up to 1000000").arg(*speedText);
            return options;
        }
    }
    // Checked after the speed, so a bad speed is the problem reported even when the file name is
    // empty as well.
    if (replay.file.isEmpty()) {
        options.replayProblem = QStringLiteral("replay: names no file");
        return options;
    }
    options.replay = replay;
    return options;
}

} // namespace tavix::device

#include "device/simulatoroptions.h"

#include <cmath>

namespace tavix::device {

namespace {

constexpr double MaxSpeed = 1e6;

} // namespace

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
        const QString word = option.toLower();
        if (word == QLatin1String("unplugged") || word == QLatin1String("absent")) {
            options.unplugged = true;
        } else if (word == QLatin1String("changing")) {
            options.changing = true;
        } else if (word == QLatin1String("loopfault")) {
            options.loopFault = true;
        } else if (word.startsWith(QLatin1String("replay:"))) {
            if (replayFile)
                options.ignored << option + QStringLiteral(" (a second replay)");
            else
                replayFile = option.mid(7).trimmed();
        } else if (word.startsWith(QLatin1String("config="))) {
            configFile = option.mid(7).trimmed();
        } else if (word.startsWith(QLatin1String("serial="))) {
            options.serial = option.mid(7).trimmed(); // its case kept
        } else if (word.startsWith(QLatin1String("speed="))) {
            speedText = option.mid(6).trimmed();
        } else if (word != QLatin1String("1")) {
            options.ignored << option;
        }
    }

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
        if (!ok || !std::isfinite(replay.speed) || replay.speed <= 0 || replay.speed > MaxSpeed) {
            options.replayProblem = QStringLiteral("speed=%1 is no number above 0 and up to 1000000").arg(*speedText);
            return options;
        }
    }
    if (replay.file.isEmpty()) {
        options.replayProblem = QStringLiteral("replay: names no file");
        return options;
    }
    options.replay = replay;
    return options;
}

} // namespace tavix::device

/*
 * Picks the HID backend once at start from the TAVIX_SIMULATOR environment variable. When it is
 * unset, empty or "0", the real hidapi port is returned. Otherwise the value is parsed into
 * simulator options and a SimulatedTransmitter is configured from them: serial number, series,
 * scheduled configuration change, loop fault and replay. The choice and every ignored option go to
 * the log as one message.
 */
#include "device/portselection.h"

#include "device/hidapiport.h"
#include "device/measurementreplay.h"
#include "device/simulatedtransmitter.h"
#include "device/simulatoroptions.h"

#include <QDebug>
#include <QString>
#include <QStringList>

namespace tavix::device {

namespace {

// Trimmed, so a value of only spaces counts as unset and " 0 " counts as "0".
QString simulatorValue()
{
    return qEnvironmentVariable(SimulatorVariable).trimmed();
}

} // namespace

bool simulatorSelected()
{
    const QString value = simulatorValue();
    return !value.isEmpty() && value != QLatin1String("0");
}

// Reads the variable again rather than reusing simulatorSelected's value, so both reads see the
// same trimmed text.
std::unique_ptr<HidPort> createPortFromEnvironment()
{
    if (!simulatorSelected())
        return std::make_unique<HidapiPort>();

    const QString value = simulatorValue();
    const SimulatorOptions options = parseSimulatorOptions(value);
    QStringList log{QStringLiteral("%1=%2: using the simulated transmitter%3, not a USB device")
                        .arg(QLatin1String(SimulatorVariable), value,
                             options.unplugged ? QStringLiteral(" (unplugged)") : QString())};
    for (const QString &ignored : options.ignored)
        log << QStringLiteral("option not known here, ignored: %1").arg(ignored);
    // The transmitter starts plugged in unless the "unplugged" option was given.
    auto simulator = std::make_unique<SimulatedTransmitter>(!options.unplugged);
    simulator->setSerialNumber(options.serial.toStdWString());
    if (options.seriesCount > 0) {
        std::vector<SimulatedTransmitter::SeriesDevice> devices;
        // Numbering from 1 matches the 1-based K of "readbackfault=K" and "unplugwrite=K". With
        // "serial=" given empty, no device of the series reports a serial number.
        for (int i = 1; i <= options.seriesCount; ++i) {
            devices.push_back({options.serial.isEmpty() ? std::wstring() : seriesSerial(i).toStdWString(),
                               i == options.readBackFault, i == options.unplugOnWrite});
        }
        simulator->setSeries(std::move(devices));
        log << QStringLiteral("a series of %1 transmitters, the next one plugged in when told").arg(options.seriesCount);
    }
    if (options.changing) {
        // Someone at the device lowers the green LED's upper switching point.
        wire::ConfigBlock changed = SimulatedTransmitter::startBlock();
        // Lowers the value by a third of itself: a greenTo of 900, for example, becomes 600.
        changed.greenTo -= changed.greenTo / 3;
        simulator->changeStoredBlockAfter(std::chrono::minutes(1), changed);
    }
    if (options.loopFault) {
        // Output 2's loop reads 0,3 mA high: the loop check fails there.
        simulator->setOutputFault(2, {0.3, 1.0, std::nullopt});
    }
    // A known replay problem wins over a replay request; the null replay still carries a note, so
    // protocolNote tells the program why no replay runs.
    if (!options.replayProblem.isEmpty()) {
        log << QStringLiteral("the replay does not start, the simulator runs without it: %1").arg(options.replayProblem);
        simulator->setReplay(nullptr, QStringLiteral("Simulator: no replay: %1").arg(options.replayProblem).toStdString());
    } else if (options.replay) {
        ReplaySetup setup = prepareReplay(*options.replay);
        log << setup.log;
        // The recording's configuration is stored only when the replay can run; otherwise the
        // start block stays held.
        if (setup.replay)
            simulator->setStoredBlock(setup.block);
        simulator->setReplay(std::move(setup.replay), setup.note.toStdString());
    }
    qInfo().noquote() << log.join(QStringLiteral("\n"));
    return simulator;
}

} // namespace tavix::device

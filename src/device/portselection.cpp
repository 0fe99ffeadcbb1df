#include "device/portselection.h"

#include "device/hidapiport.h"
#include "device/simulatedtransmitter.h"

#include <QDebug>
#include <QString>

namespace tavix::device {

namespace {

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

std::unique_ptr<HidPort> createPortFromEnvironment()
{
    if (!simulatorSelected())
        return std::make_unique<HidapiPort>();

    const QString value = simulatorValue();
    const bool startUnplugged = value.compare(QLatin1String("absent"), Qt::CaseInsensitive) == 0
                                || value.compare(QLatin1String("unplugged"), Qt::CaseInsensitive) == 0;
    qInfo().noquote() << QStringLiteral("%1=%2: using the simulated transmitter%3, not a USB device")
                             .arg(QLatin1String(SimulatorVariable), value,
                                  startUnplugged ? QStringLiteral(" (unplugged)") : QString());
    auto simulator = std::make_unique<SimulatedTransmitter>(!startUnplugged);
    if (value.compare(QLatin1String("changing"), Qt::CaseInsensitive) == 0) {
        // Someone at the device lowers the green LED's upper switching point.
        wire::ConfigBlock changed = SimulatedTransmitter::startBlock();
        changed.greenTo -= changed.greenTo / 3;
        simulator->changeStoredBlockAfter(std::chrono::minutes(1), changed);
    }
    return simulator;
}

} // namespace tavix::device

#include "device/portselection.h"

#include "device/hidapiport.h"
#include "device/simulatedtransmitter.h"

#include <QDebug>
#include <QString>
#include <QStringList>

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

    // Options, comma-separated: "unplugged" (or "absent"), "changing",
    // "loopfault"; any other value is the plain simulator.
    const QString value = simulatorValue();
    QStringList options;
    QString serial = QStringLiteral("SIM-0001");
    for (const QString &option : value.split(QLatin1Char(','))) {
        // The serial number keeps its case; "serial=" alone: none.
        if (option.trimmed().startsWith(QLatin1String("serial="), Qt::CaseInsensitive))
            serial = option.trimmed().mid(7).trimmed();
        else
            options << option.trimmed().toLower();
    }
    const bool startUnplugged = options.contains(QLatin1String("absent")) || options.contains(QLatin1String("unplugged"));
    qInfo().noquote() << QStringLiteral("%1=%2: using the simulated transmitter%3, not a USB device")
                             .arg(QLatin1String(SimulatorVariable), value,
                                  startUnplugged ? QStringLiteral(" (unplugged)") : QString());
    auto simulator = std::make_unique<SimulatedTransmitter>(!startUnplugged);
    simulator->setSerialNumber(serial.toStdWString());
    if (options.contains(QLatin1String("changing"))) {
        // Someone at the device lowers the green LED's upper switching point.
        wire::ConfigBlock changed = SimulatedTransmitter::startBlock();
        changed.greenTo -= changed.greenTo / 3;
        simulator->changeStoredBlockAfter(std::chrono::minutes(1), changed);
    }
    if (options.contains(QLatin1String("loopfault"))) {
        // Output 2's loop reads 0,3 mA high: the loop check fails there.
        simulator->setOutputFault(2, {0.3, 1.0, std::nullopt});
    }
    return simulator;
}

} // namespace tavix::device

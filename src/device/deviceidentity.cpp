/*
 * Formats and compares USB identities after trimming each string, so padding in what the device
 * reports never makes two identities differ.
 */
#include "device/deviceidentity.h"

#include <QStringList>

namespace tavix::device {

QString DeviceIdentity::text() const
{
    QStringList parts{manufacturer.trimmed(), product.trimmed()};
    if (hasSerial())
        parts << QStringLiteral("S/N ") + serial.trimmed();
    // QString() compares equal to any empty string, so parts that trimmed to nothing leave no
    // double space.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

bool DeviceIdentity::isSameType(const DeviceIdentity &other) const
{
    return manufacturer.trimmed() == other.manufacturer.trimmed() && product.trimmed() == other.product.trimmed();
}

bool DeviceIdentity::isSameDevice(const DeviceIdentity &other) const
{
    // An empty serial never matches, not even another empty one.
    return hasSerial() && serial.trimmed() == other.serial.trimmed() && isSameType(other);
}

} // namespace tavix::device

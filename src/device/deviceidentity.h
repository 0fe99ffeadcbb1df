#pragma once

// Who a connected transmitter is, as USB tells it: the manufacturer and
// product strings, and the serial number where the device reports one. Two
// transmitters of one type share their strings; only the serial number tells
// them apart. Plain module: QtCore only.

#include <QString>

namespace tavix::device {

struct DeviceIdentity
{
    QString manufacturer;
    QString product;
    QString serial; // empty: the device reports none

    bool isEmpty() const { return manufacturer.isEmpty() && product.isEmpty() && serial.isEmpty(); }
    bool hasSerial() const { return !serial.isEmpty(); }
    // "QOB Tavix-2xAnalog", with " S/N 0815" when it has a serial number.
    QString text() const;
    // Certainly the same transmitter: the same type and the same serial
    // number. Without a serial number nothing is certain.
    bool isSameDevice(const DeviceIdentity &other) const;
    // The same type of transmitter.
    bool isSameType(const DeviceIdentity &other) const;

    friend bool operator==(const DeviceIdentity &, const DeviceIdentity &) = default;
};

} // namespace tavix::device

#pragma once

// What the suites of the live pages send in place of the transmitter.

#include "app/Unit1.h"
#include "app/settingspages.h"
#include "device/reporttesting.h"
#include "device/wireformat.h"

#include <QByteArray>

// A measurement answer that matches the configuration shown; `length` is
// the answer's length byte.
inline QByteArray measurement(TForm1 *form, quint32 compensated, quint16 temperature, quint8 length = 29)
{
    tavix::wire::LiveSample sample;
    sample.conductivityCompRaw = compensated;
    sample.temperatureRaw = temperature;
    QByteArray bytes = bytesOf(
        tavix::wire::measurementAnswer(tavix::wire::configBlockFrom(form->settings().read()).crc(), 0, 5, sample, 0));
    bytes[1] = char(length);
    return bytes;
}

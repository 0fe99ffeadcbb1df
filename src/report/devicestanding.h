#pragma once

// The record's texts of where the configuration on screen stands with the
// device (DeviceKnowledge decides it), and its times. Plain module: QtCore only.

#include "device/deviceknowledge.h"

#include <QDateTime>
#include <QString>

namespace tavix::report {

// The standing in a sentence of the user's language.
QString standingText(const device::DeviceKnowledge::Standing &standing);

// A time on the record: the user's short date, 24-hour time.
QString recordTime(const QDateTime &time);
// The time of printing: the user's long date, 24-hour time.
QString printTime(const QDateTime &time);

} // namespace tavix::report

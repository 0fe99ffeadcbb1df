#pragma once

// A measurement in physical units: the one place that turns the raw values
// of a LiveSample into °C, Ohm·cm and µS/cm. The Live page, the trend, its
// chart and the CSV recording all read the values through it.

#include "device/wireformat.h"

namespace tavix::wire {

// Conductivities are divided by it and resistances multiplied by it to get
// values per cm: 1 for ZK 1, 10 for ZK 01, 100 for ZK 001, and 1 for an
// invalid cell constant.
int cellDivisor(LiveCellConstant cellConstant);

struct PhysicalValues
{
    double temperature = 0;      // °C
    double resistance = 0;       // Ohm·cm, uncompensated
    double conductivity = 0;     // µS/cm, uncompensated
    double conductivityComp = 0; // µS/cm, temperature-compensated
};

PhysicalValues physicalValues(const LiveSample &sample);

} // namespace tavix::wire

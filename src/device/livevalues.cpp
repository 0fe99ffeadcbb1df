#include "device/livevalues.h"

namespace tavix::wire {

int cellDivisor(LiveCellConstant cellConstant)
{
    switch (cellConstant) {
    case LiveCellConstant::ZK01:
        return 10;
    case LiveCellConstant::ZK001:
        return 100;
    case LiveCellConstant::ZK1:
    case LiveCellConstant::Invalid:
        break;
    }
    return 1;
}

PhysicalValues physicalValues(const LiveSample &sample)
{
    // The steps of the Live page: raw / 1000 / divisor, raw / 10 * divisor.
    // Every later rounding (the labels' decimals, the shortest form of a
    // CSV field) starts from these doubles.
    const int divisor = cellDivisor(sample.cellConstant);
    PhysicalValues v;
    v.temperature = sample.temperatureRaw / 10.0;
    v.resistance = sample.resistanceRaw / 10.0 * divisor;
    v.conductivity = sample.conductivityRaw / 1000.0 / divisor;
    v.conductivityComp = sample.conductivityCompRaw / 1000.0 / divisor;
    return v;
}

} // namespace tavix::wire

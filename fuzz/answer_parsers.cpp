// The answer parsers alone: one 64-byte report (a short input is padded with
// zeros, as the handler never sees anything shorter) through every parser,
// and the conversions a read configuration goes through.
//
// Besides crashes and undefined behaviour it checks what a read followed by
// a write relies on: a block read from the device is written back unchanged
// (apart from its reserved bytes), and each value of it converts to the
// screen's unit and back to the same device value, for every range unit and
// cell constant.

#include "fuzzcheck.h"
#include "app/rangetable.h"
#include "device/crc16.h"
#include "device/wireformat.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace wire = tavix::wire;

namespace {

// Block offsets that the wire format reserves (report bytes 14 and 31-38).
bool reserved(std::size_t blockOffset)
{
    return blockOffset == 10 || (blockOffset >= 27 && blockOffset <= 34);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto report = std::make_unique<quint8[]>(wire::ReportSize);
    std::memset(report.get(), 0, wire::ReportSize);
    std::memcpy(report.get(), data, std::min(size, wire::ReportSize));
    const quint8 *r = report.get();

    const wire::AnswerType type = wire::answerType(r);
    require((type == wire::AnswerType::NotAnswer) == (r[0] != 'C'));

    const wire::ConfigAnswer config = wire::parseConfigAnswer(r);
    require(config.crcOk == (wire::Crc16(r + wire::ConfigBlockOffset, wire::ConfigBlockSize + 2) == 0));
    // A good CRC is exactly a received CRC equal to the expected one.
    require(config.crcOk == (config.expectedCrc == config.receivedCrc));

    const wire::BlockBytes written = config.block.toBytes();
    for (std::size_t i = 0; i < wire::ConfigBlockSize; ++i)
        require(written[i] == (reserved(i) ? 0 : r[wire::ConfigBlockOffset + i]));
    require(wire::ConfigBlock::fromBytes(written.data()) == config.block);

    // Percentages: the byte comes back from the value shown.
    require(wire::tenthsByte(wire::coefficientFromByte(config.block.linearCoefficient)) == config.block.linearCoefficient);
    require(wire::tenthsByte(wire::adjustmentFromByte(quint8(config.block.adjustment))) == quint8(config.block.adjustment));

    // Switching points: device units to the screen's unit and back.
    const qint32 points[] = {config.block.redFrom, config.block.redTo, config.block.greenFrom, config.block.greenTo,
                             config.block.fullScale};
    for (const int unitFactor : {1000000, 1000, 1}) {
        for (const int cellFactor : {1, 10, 100}) {
            for (const qint32 v : points)
                require(wire::ToDeviceUnits(wire::FromDeviceUnits(v, unitFactor, cellFactor), unitFactor, cellFactor) == v);
        }
    }

    const wire::MeasurementAnswer measurement = wire::parseMeasurementAnswer(r);
    require(measurement.sample.rangeIndex == r[9]);
    (void)tavix::rangeRow(measurement.sample.rangeIndex);
    return 0;
}

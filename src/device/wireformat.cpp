/*
 * Encodes and decodes the transmitter's USB reports: the configuration block and its CRC, the
 * commands sent to the device, the answers it returns, and builders that produce the same answers.
 * Multi-byte fields are little-endian. ConfigBlock::toBytes and fromBytes mirror each other over
 * the block-relative offsets below. BuildConfigFrame and configAnswer place those bytes at
 * ConfigBlockOffset, with the CRC16 of the block at CrcOffset. configBlockFrom converts a
 * DeviceConfig into device units for BuildConfigFrame to serialize. answerType classifies a
 * received report before parseConfigAnswer or parseMeasurementAnswer reads it.
 */
#include "device/wireformat.h"

#include "device/crc16.h"

#include <algorithm>
#include <cmath>

namespace tavix::wire {

namespace {

// Block-relative offsets (report byte minus ConfigBlockOffset).
constexpr std::size_t kMode = 2;
constexpr std::size_t kRange = 3;
constexpr std::size_t kCoefficient = 4;
constexpr std::size_t kAdjustment = 5;
// Each 32-bit field takes four bytes: fullScale 6..9, red 11..18, green 19..26. Bytes that no
// field names stay zero in toBytes.
constexpr std::size_t kFullScale = 6;
constexpr std::size_t kRedFrom = 11;
constexpr std::size_t kRedTo = 15;
constexpr std::size_t kGreenFrom = 19;
constexpr std::size_t kGreenTo = 23;
// Each analog output has one flag byte followed by a four-byte full scale.
constexpr std::size_t kAnalog1Flags = 35;
constexpr std::size_t kAnalog1FullScale = 36;
constexpr std::size_t kAnalog2Flags = 40;
constexpr std::size_t kAnalog2FullScale = 41;

// Low byte first: 0x1234 is stored as 34 12.
void putU16(quint8 *p, quint16 v)
{
    p[0] = static_cast<quint8>(v & 0xFF);
    p[1] = static_cast<quint8>(v >> 8);
}

void putU32(quint8 *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<quint8>((v >> (8 * i)) & 0xFF);
}

quint16 getU16(const quint8 *p)
{
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 getU32(const quint8 *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Round to nearest, ties to even, and keep the low 32 bits of the integer.
// Out-of-range and non-finite values must not reach an integer conversion.
quint32 roundedLow32(double d)
{
    // nearbyint uses the current rounding mode, which by default is to nearest with ties to even:
    // 2.5 gives 2, and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // NaN and infinities give 0.
    if (!std::isfinite(r))
        return 0;
    // Example: -1 gives an fmod of -1, and adding 2^32 gives 4294967295, which a qint32 cast reads
    // back as -1. Likewise, 4294967297 gives 1.
    double m = std::fmod(r, 4294967296.0); // exact for integral doubles
    if (m < 0)
        m += 4294967296.0;
    return static_cast<quint32>(m);
}

quint8 analogFlags(int source, int signal)
{
    // Source 1 sets the temperature flag. A signal outside 0..3 adds no mode bits.
    quint8 flags = source == 1 ? AnalogFlag::TemperatureSource : 0;
    if (signal >= 0 && signal <= 3)
        flags |= static_cast<quint8>(signal << AnalogFlag::ModeShift);
    return flags;
}

Report commandHeader(quint8 byte2)
{
    // Byte 0 stays zero, and byte 1 'B' and the kind byte follow. The rest stays zero until the
    // caller fills it.
    Report r{};
    r[1] = 'B';
    r[CommandKindOffset] = byte2;
    return r;
}

void putText(Report &r, std::size_t at, const char *text)
{
    // Writes no terminating zero and stops at the end of the report.
    for (std::size_t i = 0; text[i] != '\0' && at + i < r.size(); ++i)
        r[at + i] = static_cast<quint8>(text[i]);
}

} // namespace

BlockBytes ConfigBlock::toBytes() const
{
    BlockBytes b{};
    b[0] = deviceType;
    b[1] = formatVersion;
    b[kMode] = modeFlags;
    b[kRange] = rangeIndex;
    b[kCoefficient] = linearCoefficient;
    // The signed adjustment is stored as its two's-complement byte, so -5 becomes 251.
    b[kAdjustment] = static_cast<quint8>(adjustment);
    putU32(&b[kFullScale], static_cast<quint32>(fullScale));
    putU32(&b[kRedFrom], static_cast<quint32>(redFrom));
    putU32(&b[kRedTo], static_cast<quint32>(redTo));
    putU32(&b[kGreenFrom], static_cast<quint32>(greenFrom));
    putU32(&b[kGreenTo], static_cast<quint32>(greenTo));
    b[kAnalog1Flags] = analog1Flags;
    putU32(&b[kAnalog1FullScale], static_cast<quint32>(analog1FullScale));
    b[kAnalog2Flags] = analog2Flags;
    putU32(&b[kAnalog2FullScale], static_cast<quint32>(analog2FullScale));
    return b;
}

ConfigBlock ConfigBlock::fromBytes(const quint8 *p)
{
    ConfigBlock c;
    // A null pointer gives a default-constructed block.
    if (!p)
        return c;
    c.deviceType = p[0];
    c.formatVersion = p[1];
    c.modeFlags = p[kMode];
    c.rangeIndex = p[kRange];
    c.linearCoefficient = p[kCoefficient];
    c.adjustment = static_cast<qint8>(p[kAdjustment]);
    // The unsigned fields are reinterpreted as signed, so 0xFFFFFFFF reads as -1.
    c.fullScale = static_cast<qint32>(getU32(p + kFullScale));
    c.redFrom = static_cast<qint32>(getU32(p + kRedFrom));
    c.redTo = static_cast<qint32>(getU32(p + kRedTo));
    c.greenFrom = static_cast<qint32>(getU32(p + kGreenFrom));
    c.greenTo = static_cast<qint32>(getU32(p + kGreenTo));
    c.analog1Flags = p[kAnalog1Flags];
    c.analog1FullScale = static_cast<qint32>(getU32(p + kAnalog1FullScale));
    c.analog2Flags = p[kAnalog2Flags];
    c.analog2FullScale = static_cast<qint32>(getU32(p + kAnalog2FullScale));
    return c;
}

quint16 ConfigBlock::crc() const
{
    // Computed over the serialized bytes, so it equals the CRC that BuildConfigFrame places in the
    // frame for the same block.
    const BlockBytes b = toBytes();
    return Crc16(b.data(), b.size());
}

qint32 ToDeviceUnits(double x, int unitFactor, int cellFactor)
{
    // The order matters: the device's CRC covers the result, so every step is
    // done exactly as the device-side tooling always did it.
    const double a = x * 10;
    const double b = unitFactor * a;
    const double c = b / 1000;
    const double d = cellFactor * c;
    // Example with x 12.5, unitFactor 1000 and cellFactor 1: the steps give 125, 125000, 125 and
    // 125, so the result is 125.
    return static_cast<qint32>(roundedLow32(d));
}

double FromDeviceUnits(qint32 v, int unitFactor, int cellFactor)
{
    // Zero factors give 0 instead of dividing by zero.
    if (unitFactor == 0 || cellFactor == 0)
        return 0.0;
    // Widened before multiplying, since v times 1000 can exceed 32 bits. Example: 125 with 1000
    // and 1 gives 125000 / 1000 / 10 / 1 = 12.5.
    const qint64 p = qint64(v) * 1000;
    return double(p) / unitFactor / 10 / cellFactor;
}

quint8 tenthsByte(double percent)
{
    // Only the low byte is kept: 2.3 gives 23, and -0.5 gives -5, stored as 251.
    return static_cast<quint8>(roundedLow32(percent * 10) & 0xFF);
}

double coefficientFromByte(quint8 b)
{
    return b / 10.0;
}

double adjustmentFromByte(quint8 b)
{
    // Bytes above 120 are read as negative, so 251 gives -5, that is -0.5. Bytes 121..255 thus
    // cover -13.5..-0.1, and bytes 0..120 cover 0..12.0.
    const int s = b > 120 ? int(b) - 256 : int(b);
    return s / 10.0;
}

ConfigBlock configBlockFrom(const tavix::DeviceConfig &config)
{
    const int unitFactor = config.derived.unitFactor;
    const int k = config.cellFactor();
    // Every length the block carries is converted with the same unit and cell factors.
    const auto units = [&](double x) { return ToDeviceUnits(x, unitFactor, k); };

    // Fields not set below keep ConfigBlock's defaults, device type and format version among them;
    // mode bits are only ORed in.
    ConfigBlock c;
    if (config.measureResistance)
        c.modeFlags |= ModeFlag::Resistance;
    // ZK1 sets neither cell-constant bit, and liveCellConstantFromFlags reads that back as ZK1.
    if (config.cellConstant == CellConstantChoice::ZK01)
        c.modeFlags |= ModeFlag::CellConstant01;
    else if (config.cellConstant == CellConstantChoice::ZK001)
        c.modeFlags |= ModeFlag::CellConstant001;
    if (config.compLinear)
        c.modeFlags |= ModeFlag::CompLinear;
    if (config.ref25)
        c.modeFlags |= ModeFlag::Ref25;

    c.rangeIndex = static_cast<quint8>(config.rangeIndex);
    c.linearCoefficient = tenthsByte(config.linearCoefficient);
    c.adjustment = static_cast<qint8>(tenthsByte(config.cellConstantAdjust));
    c.fullScale = units(config.derived.fullScale);
    c.redFrom = units(config.redFrom);
    c.redTo = units(config.redTo);
    c.greenFrom = units(config.greenFrom);
    c.greenTo = units(config.greenTo);
    c.analog1Flags = analogFlags(config.analog1Source, config.analog1Signal);
    // A temperature output uses the fixed TemperatureFullScale. Any other source uses the
    // measuring full scale, already in device units.
    c.analog1FullScale = config.analog1Source == AnalogSource::Temperature ? TemperatureFullScale : c.fullScale;
    c.analog2Flags = analogFlags(config.analog2Source, config.analog2Signal);
    c.analog2FullScale = config.analog2Source == AnalogSource::Temperature ? TemperatureFullScale : c.fullScale;
    return c;
}

Report BuildConfigFrame(const tavix::DeviceConfig &config)
{
    // Kind byte 0x31 and 'W' at byte 3 mark the configuration write.
    Report r = commandHeader(0x31);
    r[3] = 'W';
    const BlockBytes block = configBlockFrom(config).toBytes();
    std::copy(block.begin(), block.end(), r.begin() + ConfigBlockOffset);
    // The CRC covers the block bytes only.
    putU16(&r[CrcOffset], Crc16(block.data(), block.size()));
    return r;
}

quint16 frameCrc(const Report &frame)
{
    // Reads back the CRC of a built frame. The transfer session compares it with the CRC that a
    // measurement reports.
    return getU16(&frame[CrcOffset]);
}

Report versionRequest()
{
    Report r = commandHeader(RequestCommand);
    r[3] = 'v';
    return r;
}

Report measurementRequest()
{
    Report r = commandHeader(RequestCommand);
    r[3] = 'M';
    return r;
}

Report configReadRequest()
{
    Report r = commandHeader(RequestCommand);
    // Two bytes from byte 3, unlike the single letter of the other requests.
    putText(r, 3, "RR");
    return r;
}

Report outputTest(quint8 tenthsOfMilliAmp)
{
    Report r = commandHeader(OutputCommand);
    putText(r, 3, "QOBTA");
    // The current follows the five-letter tag directly, at byte 8.
    r[8] = tenthsOfMilliAmp;
    return r;
}

Report outputRelease()
{
    Report r = commandHeader(OutputCommand);
    putText(r, 3, "QOBM");
    return r;
}

AnswerType answerType(const quint8 *report)
{
    // Only reports whose byte 0 is 'C' are answers, and a null pointer is not an answer either.
    if (!report || report[0] != 'C')
        return AnswerType::NotAnswer;
    switch (report[3]) {
    case 'E': return AnswerType::CommunicationError;
    case 'C':
        // 'C' at byte 3 followed by 'R' and 'C' spells "CRC", the receiver's CRC error. Any other
        // 'C' answer is an unknown error.
        return report[4] == 'R' && report[5] == 'C' ? AnswerType::ReceiverCrcError
                                                    : AnswerType::UnknownError;
    case 's': return AnswerType::ConfigWritten;
    case 'S': return AnswerType::ConfigRead;
    case 'M': return AnswerType::Measurement;
    default: return AnswerType::UnknownType;
    }
}

ConfigAnswer parseConfigAnswer(const quint8 *report)
{
    ConfigAnswer a;
    if (!report)
        return a;
    a.lengthByte = report[1];
    a.deviceType = report[4];
    a.formatVersion = report[5];
    const quint8 *block = report + ConfigBlockOffset;
    // crcOk is true when the CRC over the block plus its two stored bytes is zero. expectedCrc and
    // receivedCrc serve only to be shown.
    a.crcOk = Crc16(block, ConfigBlockSize + 2) == 0;
    a.expectedCrc = Crc16(block, ConfigBlockSize);
    a.receivedCrc = getU16(report + CrcOffset);
    // A second copy after the first one, which configAnswer below writes only into read answers.
    a.receivedCrc2 = getU16(report + CrcOffset + 2);
    a.block = ConfigBlock::fromBytes(block);
    return a;
}

LiveCellConstant liveCellConstantFromFlags(quint8 modeFlags)
{
    // Both cell-constant bits set at once give Invalid.
    switch (modeFlags & (ModeFlag::CellConstant01 | ModeFlag::CellConstant001)) {
    case 0: return LiveCellConstant::ZK1;
    case ModeFlag::CellConstant01: return LiveCellConstant::ZK01;
    case ModeFlag::CellConstant001: return LiveCellConstant::ZK001;
    default: return LiveCellConstant::Invalid;
    }
}

MeasurementAnswer parseMeasurementAnswer(const quint8 *report)
{
    namespace at = MeasurementByte;
    MeasurementAnswer a;
    if (!report)
        return a;
    a.lengthByte = report[1];
    a.deviceType = report[4];
    a.formatVersion = report[5];
    a.configCrc = getU16(report + at::ConfigCrc);
    a.modeFlags = report[at::ModeFlags];
    a.checkValue = getU16(report + at::CheckValue);
    LiveSample &s = a.sample;
    // The cell constant comes from the mode flags, not from a byte of its own.
    s.cellConstant = liveCellConstantFromFlags(a.modeFlags);
    s.rangeIndex = report[at::RangeIndex];
    s.resistanceRaw = getU32(report + at::Resistance);
    s.temperatureRaw = getU16(report + at::Temperature);
    s.conductivityRaw = getU32(report + at::Conductivity);
    s.conductivityCompRaw = getU32(report + at::ConductivityComp);
    s.shunt = report[at::Shunt];
    return a;
}

Report configAnswer(char type, const BlockBytes &block)
{
    Report r{};
    r[0] = 'C';
    r[1] = ConfigAnswerLength;
    r[3] = static_cast<quint8>(type);
    std::copy(block.begin(), block.end(), r.begin() + ConfigBlockOffset);
    const quint16 crc = Crc16(block.data(), block.size());
    putU16(&r[CrcOffset], crc);
    // Only a read answer ('S') repeats the CRC, matching the receivedCrc2 that parseConfigAnswer
    // reads. Byte 2 stays zero.
    if (type == 'S')
        putU16(&r[CrcOffset + 2], crc);
    return r;
}

Report configAnswer(char type, const ConfigBlock &block)
{
    return configAnswer(type, block.toBytes());
}

Report measurementAnswer(quint16 configCrc, quint8 modeFlags, quint8 rangeIndex,
                         const LiveSample &values, quint16 checkValue)
{
    namespace at = MeasurementByte;
    Report r{};
    r[0] = 'C';
    r[1] = MeasurementAnswerLength;
    r[3] = 'M';
    r[4] = DeviceType;
    r[5] = FormatVersion;
    // Each field goes to its MeasurementByte offset, mirroring parseMeasurementAnswer.
    putU16(&r[at::ConfigCrc], configCrc);
    r[at::ModeFlags] = modeFlags;
    r[at::RangeIndex] = rangeIndex;
    putU32(&r[at::Resistance], values.resistanceRaw);
    putU16(&r[at::Temperature], values.temperatureRaw);
    putU32(&r[at::Conductivity], values.conductivityRaw);
    putU32(&r[at::ConductivityComp], values.conductivityCompRaw);
    r[at::Shunt] = values.shunt;
    putU16(&r[at::CheckValue], checkValue);
    return r;
}

Report errorAnswer(QByteArrayView tagAtByte3)
{
    Report r{};
    r[0] = 'C';
    // The tag is cut to the bytes after byte 3. By answerType, "CRC" gives a receiver CRC error
    // and "E" a communication error.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(tagAtByte3.size()),
                                         ReportSize - 3);
    for (std::size_t i = 0; i < n; ++i)
        r[3 + i] = static_cast<quint8>(tagAtByte3[static_cast<qsizetype>(i)]);
    return r;
}

} // namespace tavix::wire

#pragma once

// The 64-byte reports exchanged with the transmitter: command builders, the
// configuration block, value encoding in device units (0.1 µS per count) and
// typed answer parsing. Pure functions on plain values, no I/O and no widgets;
// the transport only moves the bytes built here.
//
// Command buffers carry the report number 0 at byte 0, so the command proper
// starts at byte 1. Answers are input reports without a report number.

#include "app/deviceconfig.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstddef>

namespace tavix::wire {

// The transmitter on the bus: vendor 0xE2B7 (58039), product 9, reports of
// 64 bytes in both directions.
inline constexpr unsigned short VendorId = 0xE2B7;
inline constexpr unsigned short ProductId = 9;
inline constexpr std::size_t ReportSize = 64;
inline constexpr std::size_t ConfigBlockOffset = 4; // same byte in command and answer
inline constexpr std::size_t ConfigBlockSize = 45;
inline constexpr std::size_t CrcOffset = 49;         // low byte; high byte at 50
inline constexpr quint8 DeviceType = 2;
inline constexpr quint8 FormatVersion = 1;
inline constexpr quint8 ConfigAnswerLength = 50;     // byte 1 of "S" and "s"
inline constexpr quint8 MeasurementAnswerLength = 29; // byte 1 of "M"
inline constexpr int RangeCount = 20;                 // range indices 0..19 (the selector's entries)

using Report = std::array<quint8, ReportSize>;
using BlockBytes = std::array<quint8, ConfigBlockSize>;

// Mode flags (block byte 6 of a report).
namespace ModeFlag {
inline constexpr quint8 Resistance = 0x01;
inline constexpr quint8 CellConstant01 = 0x02;
inline constexpr quint8 CellConstant001 = 0x04;
inline constexpr quint8 CompLinear = 0x08;
inline constexpr quint8 Ref25 = 0x10;
} // namespace ModeFlag

// Analog output flags: bit 0 temperature source, bits 1-2 output mode.
namespace AnalogFlag {
inline constexpr quint8 TemperatureSource = 0x01;
inline constexpr quint8 ModeMask = 0x06;
inline constexpr int ModeShift = 1;
} // namespace AnalogFlag

inline constexpr qint32 TemperatureFullScale = 1000; // 100.0 °C in 0.1 °C

// One complete device configuration, report bytes 4-48. Reserved bytes
// (report bytes 14 and 31-38) are always written as 0 and not kept.
struct ConfigBlock
{
    quint8 deviceType = DeviceType;
    quint8 formatVersion = FormatVersion;
    quint8 modeFlags = 0;
    quint8 rangeIndex = 0;
    quint8 linearCoefficient = 0; // tenths of a percent
    qint8 adjustment = 0;         // tenths of a percent
    qint32 fullScale = 0;         // device units
    qint32 redFrom = 0;
    qint32 redTo = 0;
    qint32 greenFrom = 0;
    qint32 greenTo = 0;
    quint8 analog1Flags = 0;
    qint32 analog1FullScale = 0;
    quint8 analog2Flags = 0;
    qint32 analog2FullScale = 0;

    BlockBytes toBytes() const;
    static ConfigBlock fromBytes(const quint8 *p); // p: 45 bytes, little-endian
    quint16 crc() const;                           // Crc16 of toBytes()

    friend bool operator==(const ConfigBlock &, const ConfigBlock &) = default;
};

// Value encoding. x is a value as shown in the range's unit per cm;
// unitFactor is nS per unit (1000000, 1000 or 1), cellFactor 1, 10 or 100.
qint32 ToDeviceUnits(double x, int unitFactor, int cellFactor);
double FromDeviceUnits(qint32 v, int unitFactor, int cellFactor); // 0 for a zero factor

// Percentages travel as tenths in one byte.
quint8 tenthsByte(double percent);
double coefficientFromByte(quint8 b);
double adjustmentFromByte(quint8 b); // bytes above 120 are negative (b - 256)

// The only place that reads a DeviceConfig for the wire.
ConfigBlock configBlockFrom(const tavix::DeviceConfig &config);
// The configuration-write command (42 31 57, block, CRC) for the settings.
Report BuildConfigFrame(const tavix::DeviceConfig &config);
// Frame CRC as it stands at bytes 49 (low) and 50 (high).
quint16 frameCrc(const Report &frame);

// Commands. Byte 2 of a command says its kind: 1 for the requests, 7 for the
// output test and its release.
inline constexpr quint8 RequestCommand = 0x01;
inline constexpr quint8 OutputCommand = 0x07;
inline constexpr std::size_t CommandKindOffset = 2;
Report versionRequest();
Report measurementRequest();
Report configReadRequest();
Report outputTest(quint8 tenthsOfMilliAmp); // 0, 40, 100 or 200 for 0, 4, 10, 20 mA
Report outputRelease();

// Answers. All parsers read exactly 64 bytes from report.
enum class AnswerType {
    NotAnswer,          // byte 0 is not "C"
    CommunicationError, // "E"
    ReceiverCrcError,   // "CRC": the device rejected the block it received
    UnknownError,       // "C" not followed by "RC"
    ConfigWritten,      // "s"
    ConfigRead,         // "S"
    Measurement,        // "M"
    UnknownType         // any other type byte, e.g. the version text
};

AnswerType answerType(const quint8 *report);

struct ConfigAnswer
{
    quint8 lengthByte = 0;
    quint8 deviceType = 0;
    quint8 formatVersion = 0;
    bool crcOk = false;       // Crc16 over bytes 4-50 is 0
    quint16 expectedCrc = 0;  // Crc16 of bytes 4-48
    quint16 receivedCrc = 0;  // byte 50 * 256 + byte 49
    quint16 receivedCrc2 = 0; // byte 52 * 256 + byte 51, logged only
    ConfigBlock block;
};

ConfigAnswer parseConfigAnswer(const quint8 *report);

enum class LiveCellConstant { ZK1, ZK01, ZK001, Invalid };

LiveCellConstant liveCellConstantFromFlags(quint8 modeFlags);

struct LiveSample
{
    LiveCellConstant cellConstant = LiveCellConstant::ZK1;
    quint8 rangeIndex = 0;
    quint32 resistanceRaw = 0;       // 0.1 ohm, before the cell constant
    quint16 temperatureRaw = 0;      // 0.1 °C
    quint32 conductivityRaw = 0;     // nS, before the cell constant
    quint32 conductivityCompRaw = 0; // nS, temperature-compensated
    quint8 shunt = 0;

    friend bool operator==(const LiveSample &, const LiveSample &) = default;
};

// Report bytes of the measurement answer "M", for its parser and its builder.
namespace MeasurementByte {
inline constexpr std::size_t ConfigCrc = 6;        // 16 bits
inline constexpr std::size_t ModeFlags = 8;
inline constexpr std::size_t RangeIndex = 9;
inline constexpr std::size_t Resistance = 10;      // 32 bits
inline constexpr std::size_t Temperature = 14;     // 16 bits
inline constexpr std::size_t Conductivity = 16;    // 32 bits
inline constexpr std::size_t ConductivityComp = 20; // 32 bits
inline constexpr std::size_t Shunt = 25;
inline constexpr std::size_t CheckValue = 30;      // 16 bits
} // namespace MeasurementByte

struct MeasurementAnswer
{
    quint8 lengthByte = 0;
    quint8 deviceType = 0;
    quint8 formatVersion = 0;
    quint16 configCrc = 0;  // CRC of the block the device holds
    quint8 modeFlags = 0;
    quint16 checkValue = 0; // logged only
    LiveSample sample;
};

MeasurementAnswer parseMeasurementAnswer(const quint8 *report);

// Answer builders, for the simulated transmitter and the tests.
// Configuration answer "S" or "s": header 43 32 00 type, block, its CRC; "S"
// repeats the CRC at bytes 51-52.
Report configAnswer(char type, const BlockBytes &block);
Report configAnswer(char type, const ConfigBlock &block);
// Measurement answer "M"; the cell constant of values is ignored, modeFlags
// carries it.
Report measurementAnswer(quint16 configCrc, quint8 modeFlags, quint8 rangeIndex,
                         const LiveSample &values, quint16 checkValue);
// "C" at byte 0 and the tag from byte 3 on ("E", "CRC", "C" ...).
Report errorAnswer(QByteArrayView tagAtByte3);

} // namespace tavix::wire

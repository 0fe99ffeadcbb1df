/*
 * Checks the byte-level protocol helpers against fixed frames: the 16-bit CRC, the 64-byte
 * configuration write command and its 45-byte block, the short request commands, how device
 * answers are classified and parsed, and the conversions between displayed values and device
 * counts. Expected frames are written as hex with spaces for readability and padded with zeros to
 * 64 bytes, so each test compares whole reports. Builders and parsers are checked against each
 * other: a block built from startConfig() must parse back equal, and the answer builders must
 * produce the same bytes as the hand-written frames. The block starts at report byte 4, and its
 * CRC follows at bytes 49 and 50, low byte first.
 */
#include "app/rangetable.h"
#include "device/crc16.h"
#include "device/livevalues.h"
#include "device/reporttesting.h"
#include "device/wireformat.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tavix::wire;
using tavix::CellConstantChoice;
using tavix::DeviceConfig;

// These types serve as data-table columns and are read back with QFETCH, which needs them declared
// as metatypes.
Q_DECLARE_METATYPE(tavix::wire::Report)
Q_DECLARE_METATYPE(tavix::wire::AnswerType)
Q_DECLARE_METATYPE(tavix::wire::LiveCellConstant)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces inside the expected
// frames only group bytes for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A 64-byte report from a hex prefix, padded with zeros.
Report reportFrom(const QByteArray &prefix)
{
    // Value-initialisation zeroes every byte. A prefix longer than the report is cut at r.size(),
    // so hex("431D004D0201") sets bytes 0 to 5 and leaves the rest 0.
    Report r{};
    for (int i = 0; i < prefix.size() && i < int(r.size()); ++i)
        r[std::size_t(i)] = static_cast<quint8>(prefix[i]);
    return r;
}

// The write command of the start settings, byte for byte, as the device expects it.
const QByteArray kStartFrame = hex("00423157020110051E0050C3000000204E000050C300000000000030750000"
                                   "0000000000000000"
                                   "0050C3000001E803000084 50")
                                   .leftJustified(64, '\0');

} // namespace

class TstWireFormat : public QObject
{
    Q_OBJECT

private slots:
    // The device's range indices are the selector's rows.
    void rangeIndicesAreTheSelectorsRows()
    {
        // The wire constant must equal both the application's constant and the number of rows in
        // rangeTable(), so a range index taken from the selector names a range the device knows.
        QCOMPARE(tavix::wire::RangeCount, tavix::RangeCount);
        QCOMPARE(qsizetype(tavix::wire::RangeCount), qsizetype(tavix::rangeTable().size()));
    }

    void crc16_data();
    void crc16();
    void crc16ByteOrderInFrame();
    void crcOverBlockAndItsCrcIsZero();

    void startConfigurationFrame();
    void modeFlags_data();
    void modeFlags();
    void analogOutputs_data();
    void analogOutputs();

    void toDeviceUnits_data();
    void toDeviceUnits();
    void fromDeviceUnits_data();
    void fromDeviceUnits();
    void deviceUnitsRoundTrip_data();
    void deviceUnitsRoundTrip();
    void percentBytes_data();
    void percentBytes();
    void adjustmentFromByte_data();
    void adjustmentFromByte();

    void configBlockLayout();
    void commands_data();
    void commands();

    void answerType_data();
    void answerType();
    void configAnswerGood_data();
    void configAnswerGood();
    void configAnswerBitFlip_data();
    void configAnswerBitFlip();
    void measurementAnswer();
    void measurementCellConstant_data();
    void measurementCellConstant();
    void physicalValues_data();
    void physicalValues();
};

void TstWireFormat::crc16_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("expected");

    // An empty input returns 0xFFFF unchanged, which shows the register starts at 0xFFFF. The
    // start-block row covers the 45 block bytes from report byte 4, and its CRC 0x5084 stands at
    // the end of kStartFrame as "84 50".
    QTest::newRow("check value") << QByteArray("123456789") << 0x4B37;
    QTest::newRow("empty is the start value") << QByteArray() << 0xFFFF;
    QTest::newRow("one zero byte") << hex("00") << 0x40BF;
    QTest::newRow("start block") << kStartFrame.mid(4, 45) << 0x5084;
}

void TstWireFormat::crc16()
{
    QFETCH(QByteArray, input);
    QFETCH(int, expected);
    // The QByteArray overload and the pointer-plus-length overload must agree on every row.
    QCOMPARE(int(Crc16(input)), expected);
    QCOMPARE(int(Crc16(reinterpret_cast<const quint8 *>(input.constData()), std::size_t(input.size()))),
             expected);
}

void TstWireFormat::crc16ByteOrderInFrame()
{
    // A frame carries the CRC low byte first: 0x4B37 reads 37 4B.
    QByteArray framed("123456789");
    const quint16 crc = Crc16(framed);
    // The CRC is appended low byte first: 0x4B37 gives the bytes 0x37 and then 0x4B.
    framed.append(char(crc & 0xFF)).append(char(crc >> 8));
    QCOMPARE(framed.right(2), hex("374B"));
    // A CRC run over the data followed by its own CRC, low byte first, leaves 0. A receiver can
    // therefore check a whole frame in one pass.
    QCOMPARE(int(Crc16(framed)), 0);
}

void TstWireFormat::crcOverBlockAndItsCrcIsZero()
{
    // The fixed seed makes the 200 rounds reproducible. bounded(80) gives 0 to 79, so the blocks
    // are 1 to 80 bytes long.
    QRandomGenerator rng(20240517);
    for (int round = 0; round < 200; ++round) {
        QByteArray data(1 + int(rng.bounded(80)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        const quint16 crc = Crc16(data);
        data.append(char(crc & 0xFF)).append(char(crc >> 8));
        QCOMPARE(int(Crc16(data)), 0);
    }
}

void TstWireFormat::startConfigurationFrame()
{
    // The frame built from the start settings must equal kStartFrame byte for byte, and frameCrc
    // must read the stored CRC back as 0x5084.
    const Report frame = BuildConfigFrame(startConfig());
    QCOMPARE(bytesOf(frame), kStartFrame);
    QCOMPARE(int(frameCrc(frame)), 0x5084);
}

void TstWireFormat::modeFlags_data()
{
    QTest::addColumn<bool>("resistance");
    QTest::addColumn<int>("cellConstant");
    QTest::addColumn<bool>("compLinear");
    QTest::addColumn<bool>("ref25");
    QTest::addColumn<int>("expected");

    // The rows show the flag bits: 0x01 resistance, 0x02 cell-constant choice 1, 0x04 choice 2,
    // 0x08 linear compensation and 0x10 reference 25. Choices 0 and -1 set no bit. "all" is 0x01 |
    // 0x04 | 0x08 | 0x10 = 0x1D.
    QTest::newRow("start") << false << 0 << false << true << 0x10;
    QTest::newRow("ref 20") << false << 0 << false << false << 0x00;
    QTest::newRow("resistance") << true << 0 << false << false << 0x01;
    QTest::newRow("ZK 01") << false << 1 << false << false << 0x02;
    QTest::newRow("ZK 001") << false << 2 << false << false << 0x04;
    QTest::newRow("no cell constant button") << false << -1 << false << false << 0x00;
    QTest::newRow("linear") << false << 0 << true << false << 0x08;
    QTest::newRow("all") << true << 2 << true << true << 0x1D;
}

void TstWireFormat::modeFlags()
{
    QFETCH(bool, resistance);
    QFETCH(int, cellConstant);
    QFETCH(bool, compLinear);
    QFETCH(bool, ref25);
    QFETCH(int, expected);

    DeviceConfig c = startConfig();
    c.measureResistance = resistance;
    c.cellConstant = static_cast<CellConstantChoice>(cellConstant);
    c.compLinear = compLinear;
    // Each pair is set as opposites, so only the flag under test changes between rows.
    c.compNatural = !compLinear;
    c.ref25 = ref25;
    c.ref20 = !ref25;
    const Report frame = BuildConfigFrame(c);
    // Report byte 6 is block byte 2, the mode byte in configBlockLayout.
    QCOMPARE(int(frame[6]), expected);
    // The CRC always covers what was built.
    QCOMPARE(Crc16(frame.data() + 4, 47), quint16(0));
}

void TstWireFormat::analogOutputs_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("fullScale");

    // The rows show the flag layout. Bit 0 is set for source 1, and the signal index 0..3 is
    // shifted into bits 1 and 2, so mode 3 with source 1 gives 0x01 | 0x06 = 0x07. A signal of -1
    // or 4 adds no bits, and a source of -1 is encoded like source 0. The full scale is 50000 for
    // source 0 and 1000 for source 1.
    QTest::newRow("LF 0..20mA") << 0 << 0 << 0x00 << 50000;
    QTest::newRow("LF 4..20mA") << 0 << 1 << 0x02 << 50000;
    QTest::newRow("Temperatur 0..20mA") << 1 << 0 << 0x01 << 1000;
    QTest::newRow("Temperatur 4..20mA") << 1 << 1 << 0x03 << 1000;
    QTest::newRow("mode 2") << 0 << 2 << 0x04 << 50000;
    QTest::newRow("mode 3") << 1 << 3 << 0x07 << 1000;
    QTest::newRow("no signal selection") << 1 << -1 << 0x01 << 1000;
    QTest::newRow("signal index out of range") << 0 << 4 << 0x00 << 50000;
    QTest::newRow("no source selection") << -1 << 1 << 0x02 << 50000;
}

void TstWireFormat::analogOutputs()
{
    QFETCH(int, source);
    QFETCH(int, signal);
    QFETCH(int, flags);
    QFETCH(int, fullScale);

    DeviceConfig c = startConfig();
    c.analog1Source = c.analog2Source = source;
    c.analog1Signal = c.analog2Signal = signal;
    const Report frame = BuildConfigFrame(c);
    // The full-scale values are read back from the built bytes at ConfigBlockOffset, not from the
    // config, so the test checks what is actually sent.
    const ConfigBlock block = ConfigBlock::fromBytes(frame.data() + ConfigBlockOffset);
    // The analog 1 flags sit at report byte 39 and the analog 2 flags at byte 44, which are block
    // bytes 35 and 40.
    QCOMPARE(int(frame[39]), flags);
    QCOMPARE(int(frame[44]), flags);
    QCOMPARE(block.analog1FullScale, fullScale);
    QCOMPARE(block.analog2FullScale, fullScale);
}

void TstWireFormat::toDeviceUnits_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("unitFactor");
    QTest::addColumn<int>("cellFactor");
    QTest::addColumn<int>("expected");

    // The expectations follow x × 10 × unitFactor / 1000 × cellFactor, rounded half to even. For
    // 200 mS: 200 × 10 = 2000, × 1000000 = 2·10^9, / 1000 = 2000000, × 1 = 2000000. For 5.000 nS
    // at ZK 001: 50000 × 1 / 1000 = 50, × 100 = 5000.
    QTest::newRow("200mS full scale") << 200.0 << 1000000 << 1 << 2000000;
    QTest::newRow("5.000nS at ZK 001") << 5000.0 << 1 << 100 << 5000;
    QTest::newRow("5.000µS") << 5000.0 << 1000 << 1 << 50000;
    // 0.25 × 10 × 1000 / 1000 = 2.5, which rounds to the even 2. 0.35 gives 3.5, which rounds to
    // 4. The negative rows mirror this, so -2.5 becomes -2.
    QTest::newRow("0.25µS tie to even down") << 0.25 << 1000 << 1 << 2;
    QTest::newRow("0.35µS tie to even up") << 0.35 << 1000 << 1 << 4;
    QTest::newRow("1.25µS") << 1.25 << 1000 << 1 << 12;
    QTest::newRow("-0.25µS") << -0.25 << 1000 << 1 << -2;
    QTest::newRow("-0.35µS") << -0.35 << 1000 << 1 << -4;
    QTest::newRow("0.05mS") << 0.05 << 1000000 << 1 << 500;
    // 4990 × 10 × 1000 / 1000 = 49900, and × 10 for ZK 01 gives 499000.
    QTest::newRow("4990µS at ZK 01") << 4990.0 << 1000 << 10 << 499000;
    QTest::newRow("100nS at ZK 001") << 100.0 << 1 << 100 << 100;
    // Rows whose result depends on the order of the steps (x * 10, * unit
    // factor, / 1000, * cell factor); one product x * factor * k / 100 rounds
    // them the other way.
    QTest::newRow("8.05µS at ZK 1") << 8.05 << 1000 << 1 << 80;
    QTest::newRow("0.235µS at ZK 01") << 0.235 << 1000 << 10 << 23;
    QTest::newRow("54.5nS at ZK 001") << 54.5 << 1 << 100 << 55;
    // 10^12 counts do not fit: the low 32 bits are kept.
    QTest::newRow("low 32 bits") << 1000000.0 << 1000000 << 100 << -727379968;
    // NaN and infinity both encode as 0, so the result never comes from an undefined
    // float-to-integer conversion.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1000 << 1 << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1000 << 1 << 0;
}

void TstWireFormat::toDeviceUnits()
{
    QFETCH(double, x);
    QFETCH(int, unitFactor);
    QFETCH(int, cellFactor);
    QFETCH(int, expected);
    QCOMPARE(ToDeviceUnits(x, unitFactor, cellFactor), qint32(expected));
}

void TstWireFormat::fromDeviceUnits_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("unitFactor");
    QTest::addColumn<int>("cellFactor");
    QTest::addColumn<double>("expected");

    // The rows fit v × 100 / (unitFactor × cellFactor). 20000 × 100 / 1000 = 2000. With unit
    // factor 1000000 the result is 2.0, and cell factor 10 divides again to give 200.
    QTest::newRow("2000µS") << 20000 << 1000 << 1 << 2000.0;
    QTest::newRow("same counts in a mS range") << 20000 << 1000000 << 1 << 2.0;
    QTest::newRow("same counts at ZK 01") << 20000 << 1000 << 10 << 200.0;
    QTest::newRow("200mS") << 2000000 << 1000000 << 1 << 200.0;
    QTest::newRow("5.000nS at ZK 001") << 5000 << 1 << 100 << 5000.0;
    QTest::newRow("negative") << -5 << 1000 << 1 << -0.5;
    // -2147483648 × 100 does not fit in 32 bits. The expected -214748364.8 = -2147483648 × 100 /
    // 1000 holds only if the product is formed in a wider type.
    QTest::newRow("no 32-bit overflow") << std::numeric_limits<qint32>::min() << 1000 << 1
                                        << -214748364.8;
    // A zero factor yields 0.0 rather than a division by zero.
    QTest::newRow("unit factor 0") << 20000 << 0 << 1 << 0.0;
    QTest::newRow("cell factor 0") << 20000 << 1000 << 0 << 0.0;
}

void TstWireFormat::fromDeviceUnits()
{
    QFETCH(int, v);
    QFETCH(int, unitFactor);
    QFETCH(int, cellFactor);
    QFETCH(double, expected);
    QCOMPARE(FromDeviceUnits(v, unitFactor, cellFactor), expected);
}

void TstWireFormat::deviceUnitsRoundTrip_data()
{
    QTest::addColumn<int>("unitFactor");
    QTest::addColumn<int>("cellFactor");
    QTest::addColumn<double>("step"); // smallest value an LED edit can hold

    // The rows pair each factor combination with the finest step an edit shows in it. Encoding and
    // decoding must not lose values of that precision.
    QTest::newRow("mS, one decimal") << 1000000 << 1 << 0.1;
    QTest::newRow("mS, two decimals") << 1000000 << 1 << 0.01;
    QTest::newRow("µS, ZK 1") << 1000 << 1 << 1.0;
    QTest::newRow("µS, one decimal, ZK 01") << 1000 << 10 << 0.1;
    QTest::newRow("µS, two decimals, ZK 001") << 1000 << 100 << 0.01;
    QTest::newRow("nS, ZK 001") << 1 << 100 << 1.0;
}

void TstWireFormat::deviceUnitsRoundTrip()
{
    // Every value an edit can hold survives encoding and decoding.
    QFETCH(int, unitFactor);
    QFETCH(int, cellFactor);
    QFETCH(double, step);
    // n runs 0, 7, ..., 4998, which is 715 values per row. Decoding must land within a thousandth
    // of a step of the shown value. Encoding the decoded value again must give the same counts, so
    // a value read from the device and written back does not drift.
    for (int n = 0; n <= 5000; n += 7) {
        const double shown = n * step;
        const qint32 v = ToDeviceUnits(shown, unitFactor, cellFactor);
        const double back = FromDeviceUnits(v, unitFactor, cellFactor);
        QVERIFY2(std::abs(back - shown) < step / 1000,
                 qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(shown).arg(v).arg(back)));
        QCOMPARE(ToDeviceUnits(back, unitFactor, cellFactor), v);
    }
}

void TstWireFormat::percentBytes_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("expected");

    // tenthsByte stores percent in tenths as a two's complement byte: 3.0 → 30 = 0x1E, -0.5 → -5 →
    // 0xFB, and -12.0 → -120 → 256 - 120 = 136. Halves round to even as in ToDeviceUnits, so 2.5
    // becomes 2 and 3.5 becomes 4.
    QTest::newRow("3.0") << 3.0 << 0x1E;
    QTest::newRow("6.0") << 6.0 << 60;
    QTest::newRow("-0.5") << -0.5 << 0xFB;
    QTest::newRow("-1.0") << -1.0 << 0xF6;
    QTest::newRow("12.0") << 12.0 << 120;
    QTest::newRow("-12.0") << -12.0 << 136;
    QTest::newRow("0.25 tie to even") << 0.25 << 2;
    QTest::newRow("0.35 tie to even") << 0.35 << 4;
}

void TstWireFormat::percentBytes()
{
    QFETCH(double, percent);
    QFETCH(int, expected);
    QCOMPARE(int(tenthsByte(percent)), expected);
}

void TstWireFormat::adjustmentFromByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("adjustment");

    // Bytes up to 0x78 (120) read as positive tenths, and any larger byte is taken as byte - 256.
    // So 0x79 gives 121 - 256 = -135 → -13.5, and 0x88 gives -120 → -12.0. This is not a plain
    // signed-byte reading.
    QTest::newRow("0xFB") << 0xFB << -0.5;
    QTest::newRow("0xF6") << 0xF6 << -1.0;
    QTest::newRow("0x78 is the largest positive") << 0x78 << 12.0;
    QTest::newRow("0x79 is already negative") << 0x79 << -13.5;
    QTest::newRow("0x88") << 0x88 << -12.0;
    QTest::newRow("0") << 0 << 0.0;
}

void TstWireFormat::adjustmentFromByte()
{
    QFETCH(int, byte);
    QFETCH(double, adjustment);
    QCOMPARE(tavix::wire::adjustmentFromByte(quint8(byte)), adjustment);
    // coefficientFromByte reads unsigned tenths, so 0x1E = 30 gives 3.0. This check repeats on
    // every row.
    QCOMPARE(coefficientFromByte(0x1E), 3.0);
}

void TstWireFormat::configBlockLayout()
{
    // Every field gets a distinct byte pattern, so a wrong offset or byte order shows in the
    // comparison. -2 and the qint32 minimum check that sign bytes are written.
    ConfigBlock b;
    b.modeFlags = 0x1D;
    b.rangeIndex = 19;
    b.linearCoefficient = 60;
    b.adjustment = -120;
    b.fullScale = 0x01020304;
    b.redFrom = -2;
    b.redTo = 0x11223344;
    b.greenFrom = 0x55667788;
    b.greenTo = std::numeric_limits<qint32>::min();
    b.analog1Flags = 0x03;
    b.analog1FullScale = 1000;
    b.analog2Flags = 0x06;
    b.analog2FullScale = 0x7FFFFFFF;

    const BlockBytes bytes = b.toBytes();
    const QByteArray actual(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    // Block offsets are report bytes minus 4; reserved bytes stay 0.
    QCOMPARE(actual, hex("0201 1D 13 3C 88 04030201 00 FEFFFFFF 44332211 88776655 00000080"
                         "0000000000000000 03 E8030000 06 FFFFFF7F"));
    // The block must parse back equal to the fields it was built from.
    QCOMPARE(ConfigBlock::fromBytes(bytes.data()), b);
    // crc() must equal Crc16 over exactly the 45 serialised block bytes.
    QCOMPARE(b.crc(), Crc16(actual));
}

void TstWireFormat::commands_data()
{
    QTest::addColumn<Report>("command");
    QTest::addColumn<QByteArray>("expected");

    // Each request is 00, 42, a length byte and that many command bytes, padded with zeros to 64.
    // Version and measurement requests carry one byte, the configuration read two, and the output
    // tests seven. The last output-test byte is the current in tenths of a mA: 4 mA → 40 = 0x28,
    // 20 mA → 200 = 0xC8.
    QTest::newRow("version") << versionRequest() << hex("00420176");
    QTest::newRow("measurement") << measurementRequest() << hex("0042014D");
    QTest::newRow("configuration read") << configReadRequest() << hex("004201 5252");
    QTest::newRow("output test 0mA") << outputTest(0) << hex("004207 51 4F 42 54 41 00");
    QTest::newRow("output test 4mA") << outputTest(40) << hex("004207 51 4F 42 54 41 28");
    QTest::newRow("output test 10mA") << outputTest(100) << hex("004207 51 4F 42 54 41 64");
    QTest::newRow("output test 20mA") << outputTest(200) << hex("004207 51 4F 42 54 41 C8");
    QTest::newRow("output release") << outputRelease() << hex("004207 51 4F 42 4D");
}

void TstWireFormat::commands()
{
    QFETCH(Report, command);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytesOf(command), expected.leftJustified(64, '\0'));
}

void TstWireFormat::answerType_data()
{
    QTest::addColumn<Report>("report");
    QTest::addColumn<AnswerType>("expected");

    const ConfigBlock start = configBlockFrom(startConfig());
    // A first byte of 0x43 marks an answer and 0x42 a command echo, and byte 3 picks the type. An
    // error starting with C counts as ReceiverCrcError only with the full text of the CRC row
    // after it; otherwise it is UnknownError. A type letter with no matching type, such as
    // lower-case m, gives UnknownType.
    QTest::newRow("S") << configAnswer('S', start) << AnswerType::ConfigRead;
    QTest::newRow("s") << configAnswer('s', start) << AnswerType::ConfigWritten;
    QTest::newRow("M") << reportFrom(hex("431D004D0201")) << AnswerType::Measurement;
    QTest::newRow("E") << reportFrom(hex("43000045")) << AnswerType::CommunicationError;
    QTest::newRow("CRC") << reportFrom(hex("430000435243")) << AnswerType::ReceiverCrcError;
    QTest::newRow("C then 00") << reportFrom(hex("4300004300")) << AnswerType::UnknownError;
    QTest::newRow("C then R only") << reportFrom(hex("43000043524E")) << AnswerType::UnknownError;
    QTest::newRow("echo of a command") << reportFrom(hex("42310402")) << AnswerType::NotAnswer;
    QTest::newRow("all zero") << Report{} << AnswerType::NotAnswer;
    QTest::newRow("version text") << reportFrom(QByteArray("CTavix-2xAnalog 1.0"))
                                  << AnswerType::UnknownType;
    QTest::newRow("lower-case m") << reportFrom(hex("431D006D")) << AnswerType::UnknownType;
    QTest::newRow("error builder E") << errorAnswer("E") << AnswerType::CommunicationError;
    QTest::newRow("error builder CRC") << errorAnswer("CRC") << AnswerType::ReceiverCrcError;
}

void TstWireFormat::answerType()
{
    QFETCH(Report, report);
    QFETCH(AnswerType, expected);
    QCOMPARE(tavix::wire::answerType(report.data()), expected);
    // A null pointer gives NotAnswer. This is checked on every row.
    QCOMPARE(tavix::wire::answerType(nullptr), AnswerType::NotAnswer);
}

void TstWireFormat::configAnswerGood_data()
{
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("crc2");
    QTest::newRow("S") << 'S' << 0x5084;
    QTest::newRow("s") << 's' << 0;
}

void TstWireFormat::configAnswerGood()
{
    // The device answers with the block it holds, at the same bytes as the
    // write command carries it.
    QFETCH(char, type);
    QFETCH(int, crc2);
    // The answer is the 47 bytes from report byte 4 (block and CRC) behind 0x43, the length 0x32 =
    // 50 and a zero byte, with the type letter inserted at index 3. For 'S' the CRC is repeated at
    // bytes 51 and 52, which parseConfigAnswer returns as receivedCrc2; for 's' those bytes stay
    // 0.
    QByteArray bytes = kStartFrame.mid(4, 47);
    bytes.prepend(hex("433200")).insert(3, type);
    if (type == 'S')
        bytes.append(hex("8450"));
    const Report report = reportFrom(bytes);
    // The configAnswer builder must produce exactly the frame assembled by hand above.
    QCOMPARE(bytesOf(configAnswer(type, configBlockFrom(startConfig()))), bytesOf(report));

    const ConfigAnswer a = parseConfigAnswer(report.data());
    QCOMPARE(int(a.lengthByte), 50);
    QCOMPARE(int(a.deviceType), 2);
    QCOMPARE(int(a.formatVersion), 1);
    QVERIFY(a.crcOk);
    QCOMPARE(int(a.expectedCrc), 0x5084);
    QCOMPARE(int(a.receivedCrc), 0x5084);
    QCOMPARE(int(a.receivedCrc2), crc2);
    QCOMPARE(a.block, configBlockFrom(startConfig()));
    QCOMPARE(a.block.modeFlags, quint8(0x10));
    QCOMPARE(a.block.rangeIndex, quint8(5));
    QCOMPARE(a.block.linearCoefficient, quint8(30));
    QCOMPARE(a.block.fullScale, 50000);
    QCOMPARE(a.block.redFrom, 20000);
    QCOMPARE(a.block.redTo, 50000);
    QCOMPARE(a.block.greenFrom, 0);
    QCOMPARE(a.block.greenTo, 30000);
    QCOMPARE(a.block.analog2Flags, quint8(1));
    QCOMPARE(a.block.analog2FullScale, 1000);
}

void TstWireFormat::configAnswerBitFlip_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");

    // The flipped bits lie in the block's first byte, its middle, a reserved byte, its last byte
    // 48, and both CRC bytes 49 and 50. A single flipped bit in any of them must fail the check.
    QTest::newRow("device type") << 4 << 0;
    QTest::newRow("byte 20") << 20 << 0;
    QTest::newRow("reserved byte 31") << 31 << 7;
    QTest::newRow("last block byte") << 48 << 3;
    QTest::newRow("CRC low") << 49 << 0;
    QTest::newRow("CRC high") << 50 << 7;
}

void TstWireFormat::configAnswerBitFlip()
{
    QFETCH(int, byte);
    QFETCH(int, bit);
    Report report = configAnswer('S', configBlockFrom(startConfig()));
    report[std::size_t(byte)] ^= quint8(1u << bit);

    const ConfigAnswer a = parseConfigAnswer(report.data());
    QVERIFY(!a.crcOk);
    // expectedCrc is recomputed over the 45 received block bytes, and receivedCrc is read low byte
    // first from bytes 49 and 50. A flip in the block changes the first, and a flip in the CRC
    // bytes changes the second.
    QCOMPARE(a.expectedCrc, Crc16(report.data() + 4, 45));
    QCOMPARE(a.receivedCrc, quint16(report[50] * 256 + report[49]));
    QVERIFY(a.expectedCrc != a.receivedCrc);
}

void TstWireFormat::measurementAnswer()
{
    // configuration CRC 0x5084, ZK 01 with Ref25, range 5, 1234.5 ohm, 23.5 °C,
    // 5000000 nS and 4800000 nS compensated, shunt 3, check value 0x1234.
    const QByteArray bytes = hex("431D004D 0201 8450 12 05 39300000 EB00 404B4C00 003E4900"
                                 "00 03 00000000 3412");
    // Multi-byte fields are little-endian. For example, resistance 12345 = 0x3039 is written 39 30
    // 00 00, and the configuration CRC is written 84 50. The mode byte sits at report byte 8.
    const Report report = reportFrom(bytes);
    QCOMPARE(tavix::wire::answerType(report.data()), AnswerType::Measurement);

    const MeasurementAnswer a = parseMeasurementAnswer(report.data());
    QCOMPARE(int(a.lengthByte), 29);
    QCOMPARE(int(a.deviceType), 2);
    QCOMPARE(int(a.formatVersion), 1);
    QCOMPARE(int(a.configCrc), 0x5084);
    QCOMPARE(int(a.modeFlags), 0x12);
    QCOMPARE(int(a.checkValue), 0x1234);
    LiveSample expected;
    expected.cellConstant = LiveCellConstant::ZK01;
    expected.rangeIndex = 5;
    expected.resistanceRaw = 12345;
    expected.temperatureRaw = 235;
    expected.conductivityRaw = 5000000;
    expected.conductivityCompRaw = 4800000;
    expected.shunt = 3;
    QCOMPARE(a.sample, expected);

    // The measurementAnswer builder must rebuild the same report from the configuration CRC, mode
    // flags, range, sample and check value.
    QCOMPARE(bytesOf(tavix::wire::measurementAnswer(0x5084, 0x12, 5, expected, 0x1234)),
             bytesOf(report));
}

void TstWireFormat::measurementCellConstant_data()
{
    QTest::addColumn<int>("modeFlags");
    QTest::addColumn<LiveCellConstant>("expected");

    // Only bits 1 and 2 of the mode byte choose the cell constant. Neither set gives ZK1 and both
    // set gives Invalid. 0xF9 has both clear, so it reads as ZK1 whatever its other bits are.
    QTest::newRow("none") << 0x00 << LiveCellConstant::ZK1;
    QTest::newRow("bit 1") << 0x02 << LiveCellConstant::ZK01;
    QTest::newRow("bit 2") << 0x04 << LiveCellConstant::ZK001;
    QTest::newRow("both") << 0x06 << LiveCellConstant::Invalid;
    QTest::newRow("other bits ignored") << 0xF9 << LiveCellConstant::ZK1;
}

void TstWireFormat::measurementCellConstant()
{
    QFETCH(int, modeFlags);
    QFETCH(LiveCellConstant, expected);
    Report report = reportFrom(hex("431D004D0201"));
    report[8] = quint8(modeFlags);
    QCOMPARE(parseMeasurementAnswer(report.data()).sample.cellConstant, expected);
}

void TstWireFormat::physicalValues_data()
{
    QTest::addColumn<LiveCellConstant>("cell");
    QTest::addColumn<quint32>("raw"); // resistance in 0.1 ohm and conductances in nS
    QTest::addColumn<double>("ohmCm");
    QTest::addColumn<double>("microSiemensCm");
    QTest::addColumn<double>("compensated"); // of 2000 nS

    // The expectations fit resistance = raw / 10 / K and conductivity = raw / 1000 × K, with K =
    // 1, 0.1 or 0.01. For ZK 01: 12345 / 10 / 0.1 = 12345 and 12345 / 1000 × 0.1 = 1.2345. The
    // compensated 2000 nS gives 2.0, 0.2 and 0.02. Invalid is scaled like ZK1.
    QTest::newRow("ZK 1") << LiveCellConstant::ZK1 << 5000000u << 500000.0 << 5000.0 << 2.0;
    QTest::newRow("ZK 01") << LiveCellConstant::ZK01 << 12345u << 12345.0 << 1.2345 << 0.2;
    QTest::newRow("ZK 001") << LiveCellConstant::ZK001 << 5000000u << 50000000.0 << 50.0 << 0.02;
    QTest::newRow("invalid as ZK 1") << LiveCellConstant::Invalid << 5000000u << 500000.0 << 5000.0 << 2.0;
    // The largest unsigned raw value must not wrap: 4294967295 / 10 / 0.01 = 42949672950.
    QTest::newRow("largest") << LiveCellConstant::ZK001 << 4294967295u << 4294967295.0 * 10 << 42949.67295 << 0.02;
}

void TstWireFormat::physicalValues()
{
    QFETCH(LiveCellConstant, cell);
    QFETCH(quint32, raw);
    QFETCH(double, ohmCm);
    QFETCH(double, microSiemensCm);
    QFETCH(double, compensated);
    LiveSample s;
    s.cellConstant = cell;
    s.resistanceRaw = raw;
    s.conductivityRaw = raw;
    s.conductivityCompRaw = 2000;
    // The temperature raw value is in tenths of a degree, so 235 gives 23.5 on every row.
    s.temperatureRaw = 235;

    const PhysicalValues v = tavix::wire::physicalValues(s);
    QCOMPARE(v.resistance, ohmCm);
    QCOMPARE(v.conductivity, microSiemensCm);
    QCOMPARE(v.conductivityComp, compensated);
    QCOMPARE(v.temperature, 23.5);
}

// No application object is created; these tests only compute bytes and values.
QTEST_APPLESS_MAIN(TstWireFormat)
#include "tst_wireformat.moc"

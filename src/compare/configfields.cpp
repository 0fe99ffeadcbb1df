/*
 * Reads each setting out of a device configuration block as a field: a stable file key and a label
 * from one table, a display text in the range's unit, and an equality test that counts switching
 * points per cm. fieldText and sameValue both branch on the same Field list, and changedFields
 * runs sameValue over AllFields in order. Switching points depend on the range table and on the
 * cell constant's factor, so both the LED texts and the LED comparison go through cellFactorOf.
 * fieldsTheScreenWouldChange works on the editable DeviceConfig instead, checking it against the
 * form's limits and the LED rules.
 */
#include "compare/configfields.h"

#include "app/ledrules.h"
#include "app/numbertext.h"
#include "app/rangetable.h"
#include "i18n/messages.h"

namespace tavix::compare {

using i18n::rs;
using wire::ConfigBlock;

namespace {

// Every mode flag bit some field reads; its complement is what Other shows and compares as unknown
// bits.
constexpr quint8 KnownModeFlags = wire::ModeFlag::Resistance | wire::ModeFlag::CellConstant01
    | wire::ModeFlag::CellConstant001 | wire::ModeFlag::CompLinear | wire::ModeFlag::Ref25;
// The same for the analog flag bytes: the source bit and the signal mode bits.
constexpr quint8 KnownAnalogFlags = wire::AnalogFlag::TemperatureSource | wire::AnalogFlag::ModeMask;

struct FieldName
{
    Field field;
    const char *key;
    const char *label; // message key
};

// One entry per Field; nameOf and fieldFromKey search it linearly, so the keys must stay unique
// and unchanged, since files store them.
constexpr FieldName Names[] = {
    {Field::Range, "range", "compare.rsmessbereich"},
    {Field::CellConstant, "cellConstant", "compare.rszellkonstante"},
    {Field::Adjustment, "adjustment", "compare.rsabgleich"},
    {Field::Compensation, "compensation", "compare.rskompensation"},
    {Field::Coefficient, "coefficient", "compare.rskoeffizient"},
    {Field::Reference, "reference", "compare.rsreferenz"},
    {Field::RedRange, "redRange", "compare.rsledrot"},
    {Field::GreenRange, "greenRange", "compare.rsledgruen"},
    {Field::Analog1Source, "analog1Source", "compare.rsanalog1quelle"},
    {Field::Analog1Signal, "analog1Signal", "compare.rsanalog1signal"},
    {Field::Analog2Source, "analog2Source", "compare.rsanalog2quelle"},
    {Field::Analog2Signal, "analog2Signal", "compare.rsanalog2signal"},
    {Field::MeasuringMode, "measuringMode", "compare.rsmessart"},
    {Field::Other, "other", "compare.rsuebrige"},
};

const FieldName &nameOf(Field field)
{
    for (const FieldName &n : Names) {
        if (n.field == field)
            return n;
    }
    // A Field missing from the table falls back to the Range entry rather than failing.
    return Names[0];
}

// The multiplier between device units and per-cm values: 10 for ZK 01, 100 for ZK 001, and 1 for
// ZK 1 and for an invalid flag combination.
int cellFactorOf(const ConfigBlock &b)
{
    switch (wire::liveCellConstantFromFlags(b.modeFlags)) {
    case wire::LiveCellConstant::ZK01:
        return 10;
    case wire::LiveCellConstant::ZK001:
        return 100;
    case wire::LiveCellConstant::ZK1:
    case wire::LiveCellConstant::Invalid:
        break;
    }
    return 1;
}

// Switching points per cm, compared exactly: v / cell factor in 0.1 µS.
bool samePoint(qint32 va, const ConfigBlock &a, qint32 vb, const ConfigBlock &b)
{
    // Cross-multiplied so no division rounds: va/fa == vb/fb becomes va·fb == vb·fa, in 64 bits so
    // a 32-bit value times 100 cannot overflow. Example: 200 in a ZK 1 block and 2000 in a ZK 01
    // block give 200·10 == 2000·1, so they are the same point.
    return qint64(va) * cellFactorOf(b) == qint64(vb) * cellFactorOf(a);
}

QString pointRange(const ConfigBlock &b, qint32 from, qint32 to)
{
    const RangeRow *row = rangeRow(b.rangeIndex);
    if (!row) {
        // Without a range the unit is unknown: the device's own numbers.
        return QString::number(from) + QStringLiteral(" – ") + QString::number(to);
    }
    // The dereference holds because switchingPoint gives nothing only when rangeRow is null, which
    // is checked above.
    const auto text = [&](qint32 v) { return formatNumber(*switchingPoint(b, v), row->decimals); };
    return text(from) + QStringLiteral(" – ") + text(to) + QLatin1Char(' ') + QString::fromUtf8(row->unitText)
        + QStringLiteral("/cm");
}

QString sourceText(quint8 flags)
{
    // A set temperature bit selects the temperature source; a clear one gives the conductivity
    // text.
    return flags & wire::AnalogFlag::TemperatureSource ? rs("unit1.rsquelletemp") : rs("unit1.rsquellelf");
}

QString signalText(quint8 flags)
{
    // Only the mode bits, shifted down: 0 and 1 are the two signals, and any other value shows as
    // unknown with its number, such as "(2)".
    switch ((flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift) {
    case 0:
        return QStringLiteral("0..20mA");
    case 1:
        return QStringLiteral("4..20mA");
    default:
        return rs("compare.rsunbekannt") + QStringLiteral(" (%1)").arg((flags & wire::AnalogFlag::ModeMask)
                                                                         >> wire::AnalogFlag::ModeShift);
    }
}

QString otherText(const ConfigBlock &b)
{
    // The three full-scale values in decimal, then each flag byte's unknown bits as two hex
    // digits; a block with no unknown bits ends in "0x00 0x00 0x00".
    return QStringLiteral("%1 · %2 · %3 · 0x%4 0x%5 0x%6")
        .arg(b.fullScale)
        .arg(b.analog1FullScale)
        .arg(b.analog2FullScale)
        .arg(b.modeFlags & ~KnownModeFlags, 2, 16, QLatin1Char('0'))
        .arg(b.analog1Flags & ~KnownAnalogFlags, 2, 16, QLatin1Char('0'))
        .arg(b.analog2Flags & ~KnownAnalogFlags, 2, 16, QLatin1Char('0'));
}

} // namespace

bool canTakeOver(Field field)
{
    // Those two fields have no control of their own, so the comparison offers no take-over for
    // them.
    return field != Field::MeasuringMode && field != Field::Other;
}

QString fieldKey(Field field)
{
    return QString::fromLatin1(nameOf(field).key);
}

std::optional<Field> fieldFromKey(QStringView key)
{
    for (const FieldName &n : Names) {
        // The match is case-sensitive; an unknown key gives nothing rather than a default field.
        if (key == QLatin1String(n.key))
            return n.field;
    }
    return std::nullopt;
}

QString fieldLabel(Field field)
{
    return rs(nameOf(field).label);
}

std::optional<double> switchingPoint(const ConfigBlock &block, qint32 deviceUnits)
{
    const RangeRow *row = rangeRow(block.rangeIndex);
    // Without a row there is no unit factor to convert with.
    if (!row)
        return std::nullopt;
    return wire::FromDeviceUnits(deviceUnits, row->unitFactor, cellFactorOf(block));
}

QString fieldText(Field field, const ConfigBlock &b)
{
    switch (field) {
    case Field::Range: {
        const QString entry = rangeEntryText(b.rangeIndex);
        // An index the range table has no text for shows as unknown with the raw index, e.g.
        // "(37)".
        return entry.isEmpty() ? rs("compare.rsunbekannt") + QStringLiteral(" (%1)").arg(b.rangeIndex) : entry;
    }
    case Field::CellConstant:
        switch (wire::liveCellConstantFromFlags(b.modeFlags)) {
        case wire::LiveCellConstant::ZK1:
            return QStringLiteral("ZK 1");
        case wire::LiveCellConstant::ZK01:
            return QStringLiteral("ZK 01");
        case wire::LiveCellConstant::ZK001:
            return QStringLiteral("ZK 001");
        // An invalid flag combination falls out of the switch to the unknown text.
        case wire::LiveCellConstant::Invalid:
            break;
        }
        return rs("compare.rsunbekannt");
    case Field::Adjustment:
        // The stored byte converts to a percentage shown with one decimal.
        return formatNumber(wire::adjustmentFromByte(quint8(b.adjustment)), 1) + QStringLiteral(" %");
    case Field::Compensation:
        return b.modeFlags & wire::ModeFlag::CompLinear ? rs("compare.rslinear") : rs("compare.rsnatuerlich");
    case Field::Coefficient:
        return formatNumber(wire::coefficientFromByte(b.linearCoefficient), 1) + QStringLiteral(" %/K");
    case Field::Reference:
        return b.modeFlags & wire::ModeFlag::Ref25 ? QStringLiteral("25 °C") : QStringLiteral("20 °C");
    case Field::RedRange:
        return pointRange(b, b.redFrom, b.redTo);
    case Field::GreenRange:
        return pointRange(b, b.greenFrom, b.greenTo);
    case Field::Analog1Source:
        return sourceText(b.analog1Flags);
    case Field::Analog1Signal:
        return signalText(b.analog1Flags);
    case Field::Analog2Source:
        return sourceText(b.analog2Flags);
    case Field::Analog2Signal:
        return signalText(b.analog2Flags);
    case Field::MeasuringMode:
        return b.modeFlags & wire::ModeFlag::Resistance ? rs("compare.rswiderstand") : rs("compare.rsleitfaehigkeit");
    case Field::Other:
        return otherText(b);
    }
    // Reached only for a value outside the enum.
    return QString();
}

bool sameValue(Field field, const ConfigBlock &a, const ConfigBlock &b)
{
    // True when the two blocks' bytes agree in every bit of the mask: XOR sets bits only where
    // they differ.
    const auto bits = [&](quint8 ConfigBlock::*member, quint8 mask) { return ((a.*member ^ b.*member) & mask) == 0; };
    switch (field) {
    case Field::Range:
        return a.rangeIndex == b.rangeIndex;
    case Field::CellConstant:
        return bits(&ConfigBlock::modeFlags, wire::ModeFlag::CellConstant01 | wire::ModeFlag::CellConstant001);
    case Field::Adjustment:
        return a.adjustment == b.adjustment;
    case Field::Compensation:
        return bits(&ConfigBlock::modeFlags, wire::ModeFlag::CompLinear);
    case Field::Coefficient:
        return a.linearCoefficient == b.linearCoefficient;
    case Field::Reference:
        return bits(&ConfigBlock::modeFlags, wire::ModeFlag::Ref25);
    case Field::RedRange:
        return samePoint(a.redFrom, a, b.redFrom, b) && samePoint(a.redTo, a, b.redTo, b);
    case Field::GreenRange:
        return samePoint(a.greenFrom, a, b.greenFrom, b) && samePoint(a.greenTo, a, b.greenTo, b);
    case Field::Analog1Source:
        return bits(&ConfigBlock::analog1Flags, wire::AnalogFlag::TemperatureSource);
    case Field::Analog1Signal:
        return bits(&ConfigBlock::analog1Flags, wire::AnalogFlag::ModeMask);
    case Field::Analog2Source:
        return bits(&ConfigBlock::analog2Flags, wire::AnalogFlag::TemperatureSource);
    case Field::Analog2Signal:
        return bits(&ConfigBlock::analog2Flags, wire::AnalogFlag::ModeMask);
    case Field::MeasuringMode:
        return bits(&ConfigBlock::modeFlags, wire::ModeFlag::Resistance);
    case Field::Other: {
        // Full-scale values follow from range, cell constant and source; a
        // difference there that those do not explain, or in flag bits no
        // field knows, shows here.
        const bool scaleFollows = !sameValue(Field::Range, a, b) || !sameValue(Field::CellConstant, a, b);
        // Example: two blocks with the same range and cell constant but different fullScale differ
        // here. If the range differs as well, the fullScale difference is excused, because Range
        // already shows it. An analog full scale is also excused when that output's own source
        // differs.
        return bits(&ConfigBlock::modeFlags, quint8(~KnownModeFlags))
            && bits(&ConfigBlock::analog1Flags, quint8(~KnownAnalogFlags))
            && bits(&ConfigBlock::analog2Flags, quint8(~KnownAnalogFlags))
            && (a.fullScale == b.fullScale || scaleFollows)
            && (a.analog1FullScale == b.analog1FullScale || scaleFollows || !sameValue(Field::Analog1Source, a, b))
            && (a.analog2FullScale == b.analog2FullScale || scaleFollows || !sameValue(Field::Analog2Source, a, b));
    }
    }
    // Reached only for a value outside the enum, and such a field counts as equal.
    return true;
}

QList<Field> fieldsTheScreenWouldChange(const tavix::DeviceConfig &config)
{
    // The edits' limits as the form sets them: TK-Lin 0..6 %/K, ZK Abgleich
    // -12..12 %, one decimal each.
    constexpr double CoefficientMax = 6.0;
    constexpr double AdjustmentLimit = 12.0;
    // A value is held when it lies inside the limits and rounding to the edit's decimals leaves it
    // unchanged. Example: 5.25 lies within 0..6, but with one decimal it rounds to another value,
    // so it is not held.
    const auto held = [](double value, double minimum, double maximum, int decimals) {
        return value >= minimum && value <= maximum && tavix::roundToDecimals(value, decimals) == value;
    };
    QList<Field> fields;
    // Without a valid range none of the other limits can be derived, so only Range is reported.
    if (config.rangeIndex < 0 || config.rangeIndex >= tavix::RangeCount) {
        fields.append(Field::Range);
        return fields;
    }
    // The rules run with an empty derived set. When they name a cell constant other than the
    // configured one, the screen would switch to it.
    const tavix::RangeApplication range = tavix::applyRangeRules(config.rangeIndex, config.cellConstant, {});
    if (range.select && *range.select != config.cellConstant)
        fields.append(Field::CellConstant);
    if (!held(config.cellConstantAdjust, -AdjustmentLimit, AdjustmentLimit, 1))
        fields.append(Field::Adjustment);
    if (!held(config.linearCoefficient, 0.0, CoefficientMax, 1))
        fields.append(Field::Coefficient);
    // The range's LED step, which both LED rules use to keep a pair's switching points apart.
    const double step = range.derived.ledStep;
    const auto led = [&](double from, double to, const tavix::EditLimits &fromLimits, const tavix::EditLimits &toLimits) {
        // A "von" edit keeps its minimum of 0; the rules keep two steps between them.
        return held(from, 0.0, fromLimits.maximum, fromLimits.decimals)
            && held(to, toLimits.minimum, toLimits.maximum, toLimits.decimals) && !tavix::ledRuleA(from, to, step)
            && !tavix::ledRuleB(from, to, step);
    };
    // The red and green pairs are each checked against their own limits from the range.
    if (!led(config.redFrom, config.redTo, range.redFrom, range.redTo))
        fields.append(Field::RedRange);
    if (!led(config.greenFrom, config.greenTo, range.greenFrom, range.greenTo))
        fields.append(Field::GreenRange);
    // Compensation, reference, analog and measuring-mode fields are never listed here.
    return fields;
}

QList<Field> changedFields(const ConfigBlock &from, const ConfigBlock &to)
{
    QList<Field> fields;
    // Walks AllFields, so the result keeps that order and includes Other whenever unknown bits or
    // unexplained full scales differ.
    for (Field f : AllFields) {
        if (!sameValue(f, from, to))
            fields.append(f);
    }
    return fields;
}

ConfigBlock blockOf(tavix::DeviceConfig config)
{
    // A unit factor of 0 marks derived values that were never filled, as with a file. The copy
    // taken by value is completed, so the caller's configuration stays as it was.
    if (config.derived.unitFactor == 0)
        config.derived = applyRangeRules(config.rangeIndex, config.cellConstant, config.derived).derived;
    return wire::configBlockFrom(config);
}

QString checksumText(quint16 crc)
{
    return tavix::checksumText(crc);
}

QString checksumText(const ConfigBlock &block)
{
    // Computes the block's crc and formats it through the overload above.
    return checksumText(block.crc());
}

} // namespace tavix::compare

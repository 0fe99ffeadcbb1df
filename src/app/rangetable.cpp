/*
 * Holds the measuring ranges as constant data and turns a chosen range into three things: the
 * looks of the three cell-constant buttons, an optional forced button choice, and the derived
 * scale values with the limits of the four LED edits. applyRangeRules starts from the previous
 * derived values and overwrites them from the row only when the index is valid. It then always
 * computes the LED step and limits from whatever values it holds, so an invalid index still gives
 * limits that match the previous range.
 */
#include "app/rangetable.h"

namespace tavix {

namespace {

using L = ButtonLook;
using C = CellConstantChoice;

// Fields in RangeRow order: entry, full scale, unit, decimals, unit factor, button looks, forced
// choice and its condition. Unit factors are 1000000 for mS, 1000 for µS and 1 for nS. Rows 0 to 6
// always force ZK 1. Row 7 forces ZK 1 only while ZK 001 is selected. Row 11 forces ZK 001 only
// while ZK 1 is selected. Row 10 forces nothing.
constexpr std::array<RangeRow, RangeCount> kRanges{{
    {"200mS", 200, "mS", 1, 1000000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"100mS", 100, "mS", 1, 1000000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"50mS", 50, "mS", 2, 1000000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"20mS", 20, "mS", 2, 1000000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"10mS", 10, "mS", 2, 1000000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"5.000µS", 5000, "µS", 0, 1000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"2.000µS", 2000, "µS", 0, 1000, {L::Normal, L::Off, L::Off}, C::ZK1, C::None},
    {"1.000µS", 1000, "µS", 0, 1000, {L::Normal, L::Red, L::Off}, C::ZK1, C::ZK001},
    {"500µS", 500, "µS", 1, 1000, {L::Red, L::Normal, L::Off}, C::ZK1, C::ZK001},
    {"200µS", 200, "µS", 1, 1000, {L::Red, L::Normal, L::Off}, C::ZK1, C::ZK001},
    {"100µS", 100, "µS", 1, 1000, {L::Red, L::Normal, L::Normal}, C::None, C::None},
    {"50µS", 50, "µS", 2, 1000, {L::OffBlue, L::Red, L::Normal}, C::ZK001, C::ZK1},
    {"20µS", 20, "µS", 2, 1000, {L::OffBlue, L::Red, L::Normal}, C::ZK001, C::ZK1},
    {"10µS", 10, "µS", 2, 1000, {L::OffBlue, L::Red, L::Normal}, C::ZK001, C::ZK1},
    {"5.000nS", 5000, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
    {"2.000nS", 2000, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
    {"1.000nS", 1000, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
    {"500nS", 500, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
    {"200nS", 200, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
    {"100nS", 100, "nS", 0, 1, {L::OffBlue, L::OffBlue, L::Normal}, C::ZK001, C::None},
}};

} // namespace

std::span<const RangeRow> rangeTable()
{
    return kRanges;
}

const RangeRow *rangeRow(int index)
{
    if (index < 0 || index >= RangeCount)
        return nullptr;
    return &kRanges[static_cast<std::size_t>(index)];
}

QString rangeEntryText(int index)
{
    const RangeRow *row = rangeRow(index);
    return row ? QString::fromUtf8(row->entry) : QString();
}

// Every decimals value other than 0 or 1, including 2 and negative values, gives 0.05.
double ledStepFor(int decimals)
{
    if (decimals == 0)
        return 5;
    if (decimals == 1)
        return 0.5;
    return 0.05;
}

RangeApplication applyRangeRules(int rangeIndex, CellConstantChoice selected,
                                 const RangeDerived &previous)
{
    RangeApplication result;
    result.derived = previous;

    if (const RangeRow *row = rangeRow(rangeIndex)) {
        result.derived.fullScale = row->fullScale;
        result.derived.decimals = row->decimals;
        result.derived.unitFactor = row->unitFactor;
        result.derived.unitText = QString::fromUtf8(row->unitText);
        result.buttons = row->buttons;
        // Example: range 7 ("1.000µS") while ZK 001 is selected gives select = ZK1; while ZK 1 or
        // ZK 01 is selected, select stays empty.
        if (row->forced != CellConstantChoice::None
            && (row->ifSelected == CellConstantChoice::None || row->ifSelected == selected)) {
            result.select = row->forced;
        }
    }

    RangeDerived &d = result.derived;
    // Worked example for "200µS": decimals 1 gives step 0.5 and gap 1. Red from then spans 0..199,
    // red to 1..200, green from 0..200 and green to 1..200, so a "to" edit can never fall below 2
    // steps.
    d.ledStep = ledStepFor(d.decimals);
    const double fullScale = d.fullScale;
    const double gap = 2 * d.ledStep;
    result.redFrom = {d.decimals, 0, fullScale - gap};
    result.redTo = {d.decimals, gap, fullScale};
    result.greenFrom = {d.decimals, 0, fullScale};
    result.greenTo = {d.decimals, gap, fullScale};
    return result;
}

} // namespace tavix

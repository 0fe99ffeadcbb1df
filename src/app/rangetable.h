#pragma once

// The 20 measuring ranges and what selecting one of them does to the
// cell-constant buttons and the LED edits. Pure data and rules; the main
// window applies the result to its controls.

#include "app/deviceconfig.h"

#include <array>
#include <optional>
#include <span>

namespace tavix {

// Look of a cell-constant button after a range is applied.
enum class ButtonLook {
    Normal,  // enabled, default colours
    Red,     // enabled, red text
    Off,     // disabled, default colours
    OffBlue, // disabled, blue text
};

struct RangeRow
{
    const char *entry;     // entry text of the range selector (UTF-8)
    int fullScale;
    const char *unitText;  // UTF-8
    int decimals;
    int unitFactor;        // nS per unit
    std::array<ButtonLook, 3> buttons; // ZK 1, ZK 01, ZK 001
    // Forced selection: `forced` is selected when `ifSelected` is selected at
    // that moment; ifSelected == None means always; forced == None means never.
    CellConstantChoice forced;
    CellConstantChoice ifSelected;
};

constexpr int RangeCount = 20;
constexpr int StartRangeIndex = 5;

std::span<const RangeRow> rangeTable();

// The row for an index, or nothing outside 0..19.
const RangeRow *rangeRow(int index);

// Entry text of a range ("5.000µS"); empty outside 0..19.
QString rangeEntryText(int index);

// 5 for no decimals, 0.5 for one, 0.05 otherwise.
double ledStepFor(int decimals);

struct EditLimits
{
    int decimals = 1;
    double minimum = 0;
    double maximum = 5000;

    friend bool operator==(const EditLimits &, const EditLimits &) = default;
};

struct RangeApplication
{
    std::array<ButtonLook, 3> buttons{ButtonLook::Normal, ButtonLook::Normal, ButtonLook::Normal};
    std::optional<CellConstantChoice> select; // button to check, if any
    RangeDerived derived;
    // LED edits in the order they are set: red from, red to, green from, green to.
    EditLimits redFrom, redTo, greenFrom, greenTo;
};

// What applying range `rangeIndex` does while `selected` is checked. Outside
// 0..19 the buttons return to normal, nothing is selected and the derived
// values stay `previous` (the LED limits are still recomputed from them).
RangeApplication applyRangeRules(int rangeIndex, CellConstantChoice selected,
                                 const RangeDerived &previous);

} // namespace tavix

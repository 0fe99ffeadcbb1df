#pragma once

// A plain snapshot of the transmitter settings shown on the pages
// "Einstellungen", "LEDs" and "Analog". The controls hold the one real copy;
// this value is taken from them whenever something has to be encoded, stored
// or printed, so the encoders can be tested without any window.

#include <QString>

namespace tavix {

// Which cell-constant button is checked (none only after an odd file load).
enum class CellConstantChoice { None = -1, ZK1 = 0, ZK01 = 1, ZK001 = 2 };

// The analog outputs' selectors, by entry.
namespace AnalogSource {
inline constexpr int Conductivity = 0; // "LF"
inline constexpr int Temperature = 1;  // "Temperatur"
} // namespace AnalogSource
namespace AnalogSignal {
inline constexpr int ZeroTo20mA = 0; // "0..20mA"
inline constexpr int FourTo20mA = 1; // "4..20mA"
} // namespace AnalogSignal

struct RangeDerived
{
    int fullScale = 0;   // full scale in the range's unit
    int decimals = 0;    // decimals of the LED edits
    int unitFactor = 0;  // nS per unit: 1000000, 1000 or 1
    QString unitText;    // "mS", "µS" or "nS"
    double ledStep = 0;  // 5, 0.5 or 0.05

    friend bool operator==(const RangeDerived &, const RangeDerived &) = default;
};

struct DeviceConfig
{
    bool measureResistance = false;  // RB_Ohm checked instead of RB_LF
    CellConstantChoice cellConstant = CellConstantChoice::ZK1;
    int rangeIndex = 5;              // -1 when the selector shows no entry
    double cellConstantAdjust = 0.0; // percent, one decimal
    bool compNatural = true;
    bool compLinear = false;
    double linearCoefficient = 3.0;  // percent, one decimal
    bool ref20 = false;
    bool ref25 = true;
    double redFrom = 2000;
    double redTo = 5000;
    double greenFrom = 0;
    double greenTo = 3000;
    int analog1Source = AnalogSource::Conductivity; // -1 no selection
    int analog1Signal = AnalogSignal::ZeroTo20mA;   // -1 no selection
    int analog2Source = AnalogSource::Temperature;
    int analog2Signal = AnalogSignal::ZeroTo20mA;

    RangeDerived derived;   // set by ApplyRange from the selected range

    // Cell factor k: 1, 10 or 100 for cell constant 1, 0.1 or 0.01.
    int cellFactor() const
    {
        switch (cellConstant) {
        case CellConstantChoice::ZK01: return 10;
        case CellConstantChoice::ZK001: return 100;
        default: return 1;
        }
    }
};

} // namespace tavix

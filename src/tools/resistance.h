#pragma once

// Resistance to conductance for the calculator window. Plain module: QtCore only.

#include <QString>

namespace tavix::tools {

// Result shown for an entry whose value is zero: a short circuit has no
// finite conductance, so no number is shown.
QString zeroResistanceText();

// Result shown for an entry that is empty or holds anything but the digits
// 0 to 9 (the keypad never produces one; callers from code might).
QString invalidEntryText();

// Result label text for a resistance entered as decimal digits, in ohms.
// Leading zeros are allowed ("0005" is 5 ohms). The conductance is scaled to
// the unit the measuring ranges use: above 0.9 mS in "mS", above 0.1 µS in
// "µS", otherwise in "nS"; both limits fall to the smaller unit. The number is
// the general text (decimal comma, at most 15 significant digits), then " "
// and the unit: "1000" -> "1 mS", "2000" -> "500 µS".
// An entry too long for a double is read as infinite ohms and gives "0 nS".
QString ConductanceText(const QString &digits);

} // namespace tavix::tools

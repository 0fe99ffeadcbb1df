#pragma once

// Number and time texts. Every number that is shown, stored or printed goes
// through here: decimal comma and full-stop grouping whatever the machine's
// regional settings. Times follow the user's long time format.

#include <QLocale>
#include <QString>
#include <QTime>

namespace tavix {

// The fixed number format: decimal separator ",", thousands separator ".".
QLocale numberLocale();

// number(x, n): fixed-point with exactly n decimals, thousands grouped.
// formatNumber(1234.5, 1) == "1.234,5"
QString formatNumber(double value, int decimals);

// general(x): shortest form with at most 15 significant digits, no grouping,
// no trailing zeros; very large or small values in exponent form ("1E-11").
QString formatGeneral(double value);

// x rounded to n decimals: to the nearest, ties to the even neighbour
// (2002,5 -> 2002; 0,125 -> 0,12), judged on the double's exact value (0,15
// is stored a little below and gives 0,1). The result is the double nearest
// to that decimal, never -0. n below 0 counts as 0; above 22, and for values
// that are not finite, x is returned unchanged.
double roundToDecimals(double value, int decimals);

// Parses a decimal number in the fixed format ("1,5", "-2", "2000"); no
// grouping allowed. Returns false for anything else.
bool parseDecimal(const QString &text, double *value);

// A time in the user's long time format (system locale), without the time
// zone that many locales add to it: "14:03:27", not "14:03:27 UTC".
QString formatLongTime(const QTime &time, const QLocale &locale = QLocale::system());

// A configuration checksum as shown, stored and printed: "0x1A2B".
QString checksumText(quint16 crc);

} // namespace tavix

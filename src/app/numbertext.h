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

// Parses a decimal number in the fixed format ("1,5", "-2", "2000"); no
// grouping allowed. Returns false for anything else.
bool parseDecimal(const QString &text, double *value);

// A time in the user's long time format (system locale), without the time
// zone that many locales add to it: "14:03:27", not "14:03:27 UTC".
QString formatLongTime(const QTime &time, const QLocale &locale = QLocale::system());

} // namespace tavix

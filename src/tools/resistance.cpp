#include "tools/resistance.h"

#include "app/numbertext.h"

namespace tavix::tools {

QString zeroResistanceText()
{
    return QStringLiteral("0 Ohm: kein endlicher Leitwert");
}

QString invalidEntryText()
{
    return QStringLiteral("Keine gültige Eingabe");
}

QString ConductanceText(const QString &digits)
{
    if (digits.isEmpty())
        return invalidEntryText();
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return invalidEntryText();
    }

    // Digits only, so the conversion cannot fail except by overflow, which
    // yields infinity; that is a usable (if useless) resistance.
    const double ohms = digits.toDouble();
    if (ohms == 0.0)
        return zeroResistanceText();

    // Divide first, then scale: 1/R*1000 and 1000/R can differ in the last
    // digit shown, and technicians compare with the results they know.
    double value = 1.0 / ohms * 1000.0;
    const char *unit = "mS";
    if (value <= 0.9) {
        value *= 1000.0;
        unit = "µS";
    }
    if (value <= 0.1) {
        value *= 1000.0;
        unit = "nS";
    }
    return formatGeneral(value) + QLatin1Char(' ') + QString::fromUtf8(unit);
}

} // namespace tavix::tools

#include "app/numbertext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tavix {

QLocale numberLocale()
{
    // German uses exactly the separators the product fixes; the language of
    // the locale is not used for anything else.
    QLocale locale(QLocale::German, QLocale::Germany);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString formatNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return formatGeneral(value);
    return numberLocale().toString(value, 'f', decimals);
}

QString formatGeneral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    if (value == 0.0)
        return QStringLiteral("0");

    // Round to 15 significant digits first; the exponent of the rounded value
    // decides between plain and exponent form.
    const QString scientific = QString::number(value, 'e', 14); // "-d.dddddddddddddde+XX"
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(ePos + 1).toInt();
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    QString digits = scientific.left(ePos);
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text;
    if (exponent >= 15 || exponent < -5) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char(',') + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        text = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text = digits.left(exponent + 1) + QLatin1Char(',') + digits.mid(exponent + 1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

double roundToDecimals(double value, int decimals)
{
    // Powers of ten up to 1e22 are exact doubles.
    static constexpr double Scale[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    decimals = std::max(decimals, 0);
    if (!std::isfinite(value) || decimals >= int(std::size(Scale)))
        return value;
    const double scale = Scale[decimals];
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    double rounded = std::nearbyint(scaled); // ties to even in the default rounding mode
    // The product may itself have been rounded onto a tie; its exact error
    // tells on which side of the tie the value lies.
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5) {
        const double error = std::fma(value, scale, -scaled);
        if (error > 0)
            rounded = std::ceil(scaled);
        else if (error < 0)
            rounded = std::floor(scaled);
    }
    return rounded / scale + 0.0; // + 0.0 turns -0 into 0
}

bool parseDecimal(const QString &text, double *value)
{
    // Digits with an optional sign and one optional comma; nothing else.
    static const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+')))
        ++i;
    bool seenDigit = false;
    bool seenComma = false;
    for (; i < trimmed.size(); ++i) {
        if (isDigit(trimmed[i])) {
            seenDigit = true;
        } else if (trimmed[i] == QLatin1Char(',') && !seenComma) {
            seenComma = true;
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    QString cLocale = trimmed;
    cLocale.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = cLocale.toDouble(&ok);
    if (ok && value)
        *value = parsed;
    return ok;
}

QString formatLongTime(const QTime &time, const QLocale &locale)
{
    // The times shown are local times of this computer, so the zone tells
    // nothing. It is a run of 't' outside quotes, with a space or comma
    // before it or brackets around it, first or last: "HH:mm:ss t",
    // "t HH:mm:ss", "H:mm:ss (t)", "h:mm:ss AP, t".
    QString format = locale.timeFormat(QLocale::LongFormat);
    const auto leadsIn = [](QChar c) { return c.isSpace() || c == u',' || c == u'(' || c == u'['; };
    const auto closes = [](QChar c) { return c == u')' || c == u']'; };
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || format.at(i) != u't')
            continue;
        qsizetype from = i;
        qsizetype to = i;
        while (to < format.size() && format.at(to) == u't')
            ++to;
        while (from > 0 && leadsIn(format.at(from - 1)))
            --from;
        while (to < format.size() && (closes(format.at(to)) || (from == 0 && format.at(to).isSpace())))
            ++to;
        format.remove(from, to - from);
        i = from - 1;
    }
    return locale.toString(time, format).trimmed();
}

QString checksumText(quint16 crc)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace tavix

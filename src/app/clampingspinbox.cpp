#include "app/clampingspinbox.h"

#include "app/numbertext.h"

#include <algorithm>

ClampingSpinBox::ClampingSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void ClampingSpinBox::setValue(double value)
{
    // Already rounded, the value passes QDoubleSpinBox's rounding unchanged.
    QDoubleSpinBox::setValue(tavix::roundToDecimals(value, decimals()));
}

void ClampingSpinBox::setDecimals(int decimals)
{
    // The value first, while it still fits the old decimals; QDoubleSpinBox
    // then finds nothing left to round. Its clamping into the limits and the
    // change reports stay as they are.
    QDoubleSpinBox::setValue(tavix::roundToDecimals(value(), decimals));
    QDoubleSpinBox::setDecimals(decimals);
}

bool ClampingSpinBox::parse(const QString &input, double *value) const
{
    QString text = input.trimmed();
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    bool ok = false;
    const double parsed = locale().toDouble(text.trimmed(), &ok);
    if (ok && value)
        *value = parsed;
    return ok;
}

QValidator::State ClampingSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A well-formed number outside the limits is accepted for now and
    // clamped when it is confirmed.
    double value = 0;
    if (parse(input, &value)) {
        const int dot = input.indexOf(locale().decimalPoint());
        if (dot < 0 || input.size() - dot - 1 <= decimals())
            return QValidator::Intermediate;
    }
    return QValidator::Invalid;
}

void ClampingSpinBox::fixup(QString &input) const
{
    double value = 0;
    if (parse(input, &value))
        input = textFromValue(std::clamp(value, minimum(), maximum()));
    else
        QDoubleSpinBox::fixup(input);
}

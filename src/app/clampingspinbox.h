#pragma once

// A numeric edit that clamps a typed value into its limits instead of
// refusing the keystroke: typing 4995 where 4990 is the maximum gives 4990.
// Changes are reported when the user confirms (Enter, leaving the edit, the
// arrows), not at every keystroke, so half-typed numbers never trigger the
// rules that move other values.

#include <QDoubleSpinBox>

class ClampingSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit ClampingSpinBox(QWidget *parent = nullptr);

    // Round to the decimals shown to the nearest, ties to even: 2002,5 gives
    // 2002 without decimals. QDoubleSpinBox rounds ties away from zero, in
    // setValue and when the decimals become fewer; these two hide its own,
    // so values and decimals are set through this class, not through a
    // QDoubleSpinBox pointer.
    void setValue(double value);
    void setDecimals(int decimals);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    bool parse(const QString &input, double *value) const;
};

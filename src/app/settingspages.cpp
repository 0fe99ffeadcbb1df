/*
 * Binds the form's settings controls to DeviceConfig values. read collects the controls into a
 * configuration. The apply overloads set the controls from a whole configuration, from a device
 * block, or from one compared field of a block. applyRange enforces the range table's rules on the
 * cell-constant buttons and the LED edits. Any change of a watched combo box, radio button or spin
 * box restarts a zero-interval single-shot timer, so a burst of changes made in one go emits
 * changed once, after control returns to the event loop. m_derived carries the current range's
 * scale values; applyRange must refresh it before LED values are set or converted.
 */
#include "app/settingspages.h"

#include "ui_Unit1.h"

#include "app/rangetable.h"
#include "compare/configfields.h"

namespace tavix {

namespace {

// Each call starts again from the default palette, so a colour from an earlier look never
// survives. Red colours the active and inactive text. OffBlue colours only the disabled text,
// which is the text a disabled button shows.
void applyLook(QRadioButton *button, ButtonLook look, const QPalette &defaultPalette)
{
    QPalette palette = defaultPalette;
    switch (look) {
    case ButtonLook::Normal:
        button->setEnabled(true);
        break;
    case ButtonLook::Red:
        button->setEnabled(true);
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::red);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::red);
        break;
    case ButtonLook::Off:
        button->setEnabled(false);
        break;
    case ButtonLook::OffBlue:
        button->setEnabled(false);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::blue);
        break;
    }
    button->setPalette(palette);
}

// With setMinimum false, as for the two "from" edits, the minimum is left as it is; only the "to"
// edits take the gap as their minimum.
void applyLimits(ClampingSpinBox *edit, const EditLimits &limits, double step, bool setMinimum)
{
    // Decimals, then maximum, then minimum; the edit clamps its value and
    // reports the change, so the LED rules run as for a user's edit.
    edit->setDecimals(limits.decimals);
    edit->setMaximum(limits.maximum);
    if (setMinimum)
        edit->setMinimum(limits.minimum);
    edit->setSingleStep(step);
}

// Sets one radio button of a pair. Setting it clears its partner; clearing it
// leaves the partner alone, so a file can leave both off, which an
// auto-exclusive button refuses unless told otherwise for the moment.
void setPairMember(QRadioButton *button, bool checked)
{
    if (checked) {
        button->setChecked(true);
    } else if (button->isChecked()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

} // namespace

// The range selector is filled and set to StartRangeIndex before any change signal is connected,
// so filling it does not start the timer. The palette taken from RB_ZK_1 before any look is
// applied serves as the default palette for all three buttons.
SettingsPages::SettingsPages(Ui::TForm1 *form, ClickHandler click, QObject *parent)
    : QObject(parent), ui(form), m_click(std::move(click))
{
    for (const RangeRow &row : rangeTable())
        ui->CB_Messbereich->addItem(QString::fromUtf8(row.entry));
    ui->CB_Messbereich->setCurrentIndex(StartRangeIndex);
    m_defaultButtonPalette = ui->RB_ZK_1->palette();
    m_changed.setSingleShot(true);
    // With a zero interval, the timeout fires on the next pass of the event loop. Restarting the
    // running single-shot timer leaves only one timeout pending.
    m_changed.setInterval(0);
    connect(&m_changed, &QTimer::timeout, this, &SettingsPages::changed);
    const auto soon = [this] { m_changed.start(); };
    for (QComboBox *box : {ui->CB_Messbereich, ui->CB_analog1_quelle, ui->CB_Analog1Out, ui->CB_analog2_quelle,
                           ui->CB_Analog2Out})
        connect(box, &QComboBox::currentIndexChanged, this, soon);
    for (QRadioButton *button : {ui->RB_LF, ui->RB_Ohm, ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001, ui->RB_TK_NAT,
                                 ui->RB_TK_LIN, ui->RB_RT_20, ui->RB_RT_25})
        connect(button, &QRadioButton::toggled, this, soon);
    for (ClampingSpinBox *edit : {ui->FSE_ZK, ui->SE_TK_LIN, ui->FloatSpinEdit_r_min, ui->FloatSpinEdit_r_max,
                                  ui->FloatSpinEdit_g_min, ui->FloatSpinEdit_g_max})
        connect(edit, &QDoubleSpinBox::valueChanged, this, soon);
}

DeviceConfig SettingsPages::read() const
{
    DeviceConfig config;
    // Resistance counts as measured whenever the conductivity button is off, not only when the
    // resistance button is on.
    config.measureResistance = !ui->RB_LF->isChecked();
    config.cellConstant = selectedCellConstant();
    config.rangeIndex = ui->CB_Messbereich->currentIndex();
    config.cellConstantAdjust = ui->FSE_ZK->value();
    config.compNatural = ui->RB_TK_NAT->isChecked();
    config.compLinear = ui->RB_TK_LIN->isChecked();
    config.linearCoefficient = ui->SE_TK_LIN->value();
    config.ref20 = ui->RB_RT_20->isChecked();
    config.ref25 = ui->RB_RT_25->isChecked();
    config.redFrom = ui->FloatSpinEdit_r_min->value();
    config.redTo = ui->FloatSpinEdit_r_max->value();
    config.greenFrom = ui->FloatSpinEdit_g_min->value();
    config.greenTo = ui->FloatSpinEdit_g_max->value();
    config.analog1Source = ui->CB_analog1_quelle->currentIndex();
    config.analog1Signal = ui->CB_Analog1Out->currentIndex();
    config.analog2Source = ui->CB_analog2_quelle->currentIndex();
    config.analog2Signal = ui->CB_Analog2Out->currentIndex();
    // The derived values come from the last applyRange, not from any control.
    config.derived = m_derived;
    return config;
}

wire::ConfigBlock SettingsPages::block() const
{
    return wire::configBlockFrom(read());
}

SettingsPages::Shown SettingsPages::shown() const
{
    Shown s;
    // cleanText is the edit's text without prefix and suffix, in its displayed number format.
    s.range = ui->CB_Messbereich->currentText();
    s.linearCoefficient = ui->SE_TK_LIN->cleanText();
    s.redFrom = ui->FloatSpinEdit_r_min->cleanText();
    s.redTo = ui->FloatSpinEdit_r_max->cleanText();
    s.greenFrom = ui->FloatSpinEdit_g_min->cleanText();
    s.greenTo = ui->FloatSpinEdit_g_max->cleanText();
    s.analog1Source = ui->CB_analog1_quelle->currentText();
    s.analog2Source = ui->CB_analog2_quelle->currentText();
    return s;
}

CellConstantChoice SettingsPages::selectedCellConstant() const
{
    // The last checked button wins, as the buttons are tested in this order.
    CellConstantChoice choice = CellConstantChoice::None;
    if (ui->RB_ZK_1->isChecked())
        choice = CellConstantChoice::ZK1;
    if (ui->RB_ZK_01->isChecked())
        choice = CellConstantChoice::ZK01;
    if (ui->RB_ZK_001->isChecked())
        choice = CellConstantChoice::ZK001;
    return choice;
}

void SettingsPages::applyRange()
{
    QRadioButton *const buttons[3] = {ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001};
    for (QRadioButton *button : buttons)
        applyLook(button, ButtonLook::Normal, m_defaultButtonPalette);

    const RangeApplication application =
        applyRangeRules(ui->CB_Messbereich->currentIndex(), selectedCellConstant(), m_derived);
    for (int i = 0; i < 3; ++i)
        applyLook(buttons[i], application.buttons[static_cast<std::size_t>(i)], m_defaultButtonPalette);
    if (application.select)
        buttons[static_cast<int>(*application.select)]->setChecked(true);

    // m_derived is updated before any limit is set, because clamping an edit runs the LED rules,
    // and those read m_derived.ledStep.
    m_derived = application.derived;
    const double step = m_derived.ledStep;
    applyLimits(ui->FloatSpinEdit_r_min, application.redFrom, step, false);
    applyLimits(ui->FloatSpinEdit_r_max, application.redTo, step, true);
    applyLimits(ui->FloatSpinEdit_g_min, application.greenFrom, step, false);
    applyLimits(ui->FloatSpinEdit_g_max, application.greenTo, step, true);
}

// Editing the "from" value may move the "to" value (ledRuleA); editing "to" may move "from"
// (ledRuleB). The other edit is changed only when the rule returns a value.
void SettingsPages::applyLedRule(Led led, Point edited)
{
    ClampingSpinBox *const from = led == Led::Red ? ui->FloatSpinEdit_r_min : ui->FloatSpinEdit_g_min;
    ClampingSpinBox *const to = led == Led::Red ? ui->FloatSpinEdit_r_max : ui->FloatSpinEdit_g_max;
    if (edited == Point::From) {
        if (const auto moved = ledRuleA(from->value(), to->value(), m_derived.ledStep))
            to->setValue(*moved);
    } else if (const auto moved = ledRuleB(from->value(), to->value(), m_derived.ledStep)) {
        from->setValue(*moved);
    }
}

void SettingsPages::apply(const DeviceConfig &config)
{
    QRadioButton *const cellConstants[3] = {ui->RB_ZK_1, ui->RB_ZK_01, ui->RB_ZK_001};
    // None maps to index 0, so a configuration without a cell constant checks ZK 1.
    const int cellConstant =
        config.cellConstant == CellConstantChoice::None ? 0 : static_cast<int>(config.cellConstant);
    cellConstants[cellConstant]->setChecked(true);
    // The range is set and applied before the adjustment and LED values, so those values are
    // clamped against the new range's limits, not the old ones.
    ui->CB_Messbereich->setCurrentIndex(config.rangeIndex);
    applyRange();
    ui->FSE_ZK->setValue(config.cellConstantAdjust);
    ui->SE_TK_LIN->setValue(config.linearCoefficient);
    // Pairs go through setPairMember, so a configuration with both buttons of a pair off is shown
    // that way.
    setPairMember(ui->RB_RT_20, config.ref20);
    setPairMember(ui->RB_RT_25, config.ref25);
    setPairMember(ui->RB_TK_NAT, config.compNatural);
    setPairMember(ui->RB_TK_LIN, config.compLinear);
    ui->FloatSpinEdit_r_min->setValue(config.redFrom);
    ui->FloatSpinEdit_r_max->setValue(config.redTo);
    ui->FloatSpinEdit_g_min->setValue(config.greenFrom);
    ui->FloatSpinEdit_g_max->setValue(config.greenTo);
    ui->CB_Analog1Out->setCurrentIndex(config.analog1Signal);
    ui->CB_analog1_quelle->setCurrentIndex(config.analog1Source);
    ui->CB_Analog2Out->setCurrentIndex(config.analog2Signal);
    ui->CB_analog2_quelle->setCurrentIndex(config.analog2Source);
}

void SettingsPages::apply(const wire::ConfigBlock &block)
{
    const quint8 mode = block.modeFlags;
    (mode & wire::ModeFlag::Resistance ? ui->RB_Ohm : ui->RB_LF)->setChecked(true);
    const bool zk01 = mode & wire::ModeFlag::CellConstant01;
    const bool zk001 = mode & wire::ModeFlag::CellConstant001;
    // When both cell-constant bits are set, no button is touched and the previous choice stays.
    if (!zk01 && !zk001)
        ui->RB_ZK_1->setChecked(true);
    else if (zk01 && !zk001)
        ui->RB_ZK_01->setChecked(true);
    else if (zk001 && !zk01)
        ui->RB_ZK_001->setChecked(true);
    (mode & wire::ModeFlag::CompLinear ? ui->RB_TK_LIN : ui->RB_TK_NAT)->setChecked(true);
    (mode & wire::ModeFlag::Ref25 ? ui->RB_RT_25 : ui->RB_RT_20)->setChecked(true);

    ui->CB_Messbereich->setCurrentIndex(block.rangeIndex);
    applyRange();
    ui->SE_TK_LIN->setValue(wire::coefficientFromByte(block.linearCoefficient));
    ui->FSE_ZK->setValue(wire::adjustmentFromByte(quint8(block.adjustment)));

    const struct { ClampingSpinBox *edit; qint32 value; } points[] = {
        {ui->FloatSpinEdit_r_min, block.redFrom},
        {ui->FloatSpinEdit_r_max, block.redTo},
        {ui->FloatSpinEdit_g_min, block.greenFrom},
        {ui->FloatSpinEdit_g_max, block.greenTo},
    };
    // Device units are converted with the unit factor of the range just applied and with the cell
    // factor that read() takes from the buttons and adjustment set above. The buttons, range and
    // adjustment must therefore be applied first.
    for (const auto &point : points)
        point.edit->setValue(wire::FromDeviceUnits(point.value, m_derived.unitFactor, read().cellFactor()));

    const auto applyAnalog = [](quint8 flags, QComboBox *source, QComboBox *signal) {
        source->setCurrentIndex(flags & wire::AnalogFlag::TemperatureSource);
        const int signalIndex = (flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift;
        // A signal index beyond the list leaves the current signal unchanged.
        if (signalIndex < signal->count())
            signal->setCurrentIndex(signalIndex);
    };
    applyAnalog(block.analog1Flags, ui->CB_analog1_quelle, ui->CB_Analog1Out);
    applyAnalog(block.analog2Flags, ui->CB_analog2_quelle, ui->CB_Analog2Out);
}

// Out-of-range indices are ignored. Otherwise the click handler gets the box first; the index is
// then set and activated is emitted, so handlers of user choices run as if the user had picked the
// entry.
void SettingsPages::choose(QComboBox *box, int index)
{
    if (index < 0 || index >= box->count())
        return;
    m_click(box);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void SettingsPages::apply(compare::Field field, const wire::ConfigBlock &source)
{
    using compare::Field;
    // Example: a source in "5.000µS" (factor 1000) while the screen shows "200mS" (factor 1000000)
    // gives a scale of 0.001, so a point of 2000 µS is set as 2 mS.
    const auto points = [&](ClampingSpinBox *from, ClampingSpinBox *to, qint32 sourceFrom, qint32 sourceTo) {
        // Per cm in the source's unit, then in the unit of the screen's range.
        const auto a = compare::switchingPoint(source, sourceFrom);
        const auto b = compare::switchingPoint(source, sourceTo);
        const RangeRow *row = rangeRow(source.rangeIndex);
        // If either point cannot be converted, the source's range is outside the table, or the
        // screen's unit factor is 0, both edits stay unchanged.
        if (!a || !b || !row || m_derived.unitFactor == 0)
            return;
        const double scale = double(row->unitFactor) / m_derived.unitFactor;
        from->setValue(*a * scale);
        to->setValue(*b * scale);
    };
    const quint8 mode = source.modeFlags;
    switch (field) {
    case Field::Range:
        choose(ui->CB_Messbereich, source.rangeIndex);
        break;
    case Field::CellConstant: {
        QRadioButton *button = nullptr;
        // Invalid flags leave button null, and the choice stays as it is.
        switch (wire::liveCellConstantFromFlags(mode)) {
        case wire::LiveCellConstant::ZK1: button = ui->RB_ZK_1; break;
        case wire::LiveCellConstant::ZK01: button = ui->RB_ZK_01; break;
        case wire::LiveCellConstant::ZK001: button = ui->RB_ZK_001; break;
        case wire::LiveCellConstant::Invalid: break;
        }
        // A button the screen's range does not allow cannot be chosen.
        if (button && button->isEnabled())
            button->setChecked(true);
        break;
    }
    case Field::Adjustment:
        ui->FSE_ZK->setValue(wire::adjustmentFromByte(quint8(source.adjustment)));
        break;
    case Field::Compensation:
        (mode & wire::ModeFlag::CompLinear ? ui->RB_TK_LIN : ui->RB_TK_NAT)->setChecked(true);
        break;
    case Field::Coefficient:
        ui->SE_TK_LIN->setValue(wire::coefficientFromByte(source.linearCoefficient));
        break;
    case Field::Reference:
        (mode & wire::ModeFlag::Ref25 ? ui->RB_RT_25 : ui->RB_RT_20)->setChecked(true);
        break;
    case Field::RedRange:
        points(ui->FloatSpinEdit_r_min, ui->FloatSpinEdit_r_max, source.redFrom, source.redTo);
        break;
    case Field::GreenRange:
        points(ui->FloatSpinEdit_g_min, ui->FloatSpinEdit_g_max, source.greenFrom, source.greenTo);
        break;
    case Field::Analog1Source:
        choose(ui->CB_analog1_quelle, source.analog1Flags & wire::AnalogFlag::TemperatureSource);
        break;
    case Field::Analog1Signal:
        choose(ui->CB_Analog1Out, (source.analog1Flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift);
        break;
    case Field::Analog2Source:
        choose(ui->CB_analog2_quelle, source.analog2Flags & wire::AnalogFlag::TemperatureSource);
        break;
    case Field::Analog2Signal:
        choose(ui->CB_Analog2Out, (source.analog2Flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift);
        break;
    case Field::MeasuringMode:
    case Field::Other:
        break; // nothing on the pages shows them
    }
}

// clear drops the selection, so the index chosen before is restored after the two new texts are
// added; an index of -1 stays unselected. Clearing and refilling changes the current index, which
// restarts the change timer.
void SettingsPages::retranslateSources(const QString &conductivity, const QString &temperature)
{
    for (QComboBox *box : {ui->CB_analog1_quelle, ui->CB_analog2_quelle}) {
        const int chosen = box->currentIndex();
        box->clear();
        box->addItem(conductivity);
        box->addItem(temperature);
        box->setCurrentIndex(chosen);
    }
}

} // namespace tavix

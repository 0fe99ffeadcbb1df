// Handlers of the pages "Einstellungen", "LEDs" and "Analog", the common
// refresh, and the configuration model the controls hold.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/settingspages.h"
#include "i18n/messages.h"
#include "tools/Unit5.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

using tavix::i18n::rs;

void TForm1::wireSettingsControls()
{
    m_settings = new tavix::SettingsPages(ui.get(), [this](QComboBox *selector) { selectorClicked(selector); }, this);
    connect(ui->CB_Messbereich, &QComboBox::activated, this, &TForm1::CB_MessbereichChange);
    connect(ui->Sprachwahl, &QComboBox::activated, this, &TForm1::SprachwahlChange);
    connect(ui->RB_ZK_1, &QRadioButton::toggled, this, &TForm1::RB_ZK_1Change);
    connect(ui->RB_ZK_01, &QRadioButton::toggled, this, &TForm1::RB_ZK_01Change);
    connect(ui->RB_ZK_001, &QRadioButton::toggled, this, &TForm1::RB_ZK_001Change);
    connect(ui->FSE_ZK, &QDoubleSpinBox::valueChanged, this, &TForm1::FSE_ZKChange);
    connect(ui->SE_TK_LIN, &QDoubleSpinBox::valueChanged, this, &TForm1::FSE_ZKChange);
    connect(ui->RB_TK_NAT, &QRadioButton::toggled, this, &TForm1::RB_TK_NATChange);
    connect(ui->RB_TK_LIN, &QRadioButton::toggled, this, &TForm1::RB_TK_LINChange);
    connect(ui->RB_RT_20, &QRadioButton::toggled, this, &TForm1::RB_RT_20Change);
    connect(ui->RB_RT_25, &QRadioButton::toggled, this, &TForm1::RB_RT_25Change);
    connect(ui->FloatSpinEdit_r_min, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit_r_minChange);
    connect(ui->FloatSpinEdit_r_max, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit_r_maxChange);
    connect(ui->FloatSpinEdit_g_min, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit_g_minChange);
    connect(ui->FloatSpinEdit_g_max, &QDoubleSpinBox::valueChanged, this, &TForm1::FloatSpinEdit_g_maxChange);
    connect(ui->CB_analog1_quelle, &QComboBox::activated, this, &TForm1::CB_analog1_quelleChange);
    connect(ui->CB_Analog1Out, &QComboBox::activated, this, &TForm1::CB_Analog1OutChange);
    connect(ui->CB_analog2_quelle, &QComboBox::activated, this, &TForm1::CB_analog2_quelleChange);
    connect(ui->CB_Analog2Out, &QComboBox::activated, this, &TForm1::CB_Analog2OutChange);

    // Clicks of the selectors come through the event filter.
    for (QComboBox *box : {ui->CB_Messbereich, ui->CB_analog1_quelle, ui->CB_Analog1Out,
                           ui->CB_analog2_quelle, ui->CB_Analog2Out})
        box->installEventFilter(this);

    // A selector or numeric edit of the settings pages takes the wheel only
    // while it has the focus; otherwise the wheel goes on to the page. A wheel
    // turned over a control nobody chose must not change a setting.
    for (QWidget *page : {ui->TabSheet1, ui->TabSheet2, ui->TabSheet3}) {
        QList<QWidget *> controls;
        for (QComboBox *box : page->findChildren<QComboBox *>())
            controls << box;
        for (QAbstractSpinBox *edit : page->findChildren<QAbstractSpinBox *>())
            controls << edit;
        for (QWidget *control : std::as_const(controls)) {
            control->setFocusPolicy(Qt::StrongFocus); // the wheel gives no focus
            control->installEventFilter(this);
        }
    }

    // Focus leaves a control only when another control of this window takes
    // it. The window losing activation (to another program or the log window)
    // and a popup of the control itself (its list) are no leave, so only
    // focus changes inside this window count, compared with the last one.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this, last = QPointer<QWidget>()](QWidget *, QWidget *now) mutable {
        if (!now || now->window() != this || now == last)
            return;
        QWidget *const left = last;
        last = now;
        const auto inside = [this](QWidget *w) { return w && (w == ui->PageControl1 || ui->PageControl1->isAncestorOf(w)); };
        if (left == ui->CB_Messbereich)
            CB_MessbereichExit();
        if (inside(left) && !inside(now))
            PageControl1Exit();
    });

}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *box = qobject_cast<QComboBox *>(watched))
            selectorClicked(box);
    } else if (event->type() == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && (qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control))
            && !control->hasFocus()) {
            event->ignore(); // passed on to the page
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::selectorClicked(QComboBox *selector)
{
    if (selector == ui->CB_Messbereich)
        CB_MessbereichClick();
    else if (selector == ui->CB_analog1_quelle)
        CB_analog1_quelleClick();
    else if (selector == ui->CB_Analog1Out)
        CB_Analog1OutClick();
    else if (selector == ui->CB_analog2_quelle)
        CB_analog2_quelleClick();
    else if (selector == ui->CB_Analog2Out)
        CB_Analog2OutClick();
}

void TForm1::confirmPendingEdit()
{
    // The focus sits in the edit's text field; the edit is one of its parents.
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
        if (auto *edit = qobject_cast<QAbstractSpinBox *>(w)) {
            edit->interpretText(); // clamps, and reports a changed value
            return;
        }
    }
}

void TForm1::ApplyRange()
{
    m_settings->applyRange();
}

void TForm1::CB_MessbereichChange()
{
    StopLivePolling();
    ApplyRange();
    UpdatePanel(QStringLiteral("CB_MessbereichChange"));
}

void TForm1::CB_MessbereichClick()
{
    StopLivePolling();
}

void TForm1::CB_MessbereichExit()
{
    StopLivePolling();
    ApplyRange();
    UpdatePanel(QStringLiteral("CB_MessbereichExit"));
}

void TForm1::RB_ZK_1Change() { StopLivePolling(); }
void TForm1::RB_ZK_01Change() { StopLivePolling(); }
void TForm1::RB_ZK_001Change() { StopLivePolling(); }
void TForm1::FSE_ZKChange() { StopLivePolling(); }
void TForm1::RB_TK_NATChange() { StopLivePolling(); }
void TForm1::RB_TK_LINChange() { StopLivePolling(); }
void TForm1::RB_RT_20Change() { StopLivePolling(); }
void TForm1::RB_RT_25Change() { StopLivePolling(); }

void TForm1::FloatSpinEdit_r_minChange()
{
    StopLivePolling();
    m_settings->applyLedRule(tavix::SettingsPages::Led::Red, tavix::SettingsPages::Point::From);
    UpdatePanel(QStringLiteral("edit_r_minChange"));
}

void TForm1::FloatSpinEdit_r_maxChange()
{
    StopLivePolling();
    m_settings->applyLedRule(tavix::SettingsPages::Led::Red, tavix::SettingsPages::Point::To);
    UpdatePanel(QStringLiteral("edit_r_maxChange"));
}

void TForm1::FloatSpinEdit_g_minChange()
{
    StopLivePolling();
    m_settings->applyLedRule(tavix::SettingsPages::Led::Green, tavix::SettingsPages::Point::From);
    // "Exit", not "Change": the trace tag is fixed as it reads.
    UpdatePanel(QStringLiteral("edit_g_minExit"));
}

void TForm1::FloatSpinEdit_g_maxChange()
{
    StopLivePolling();
    m_settings->applyLedRule(tavix::SettingsPages::Led::Green, tavix::SettingsPages::Point::To);
    // "Exit", not "Change": the trace tag is fixed as it reads.
    UpdatePanel(QStringLiteral("edit_g_maxExit"));
}

void TForm1::CB_analog1_quelleChange() { UpdatePanel(QStringLiteral("CB_analog1_quelleChange")); }
void TForm1::CB_analog1_quelleClick() { StopLivePolling(); }
void TForm1::CB_Analog1OutChange() { UpdatePanel(QStringLiteral("CB_Analog1OutChange")); }
void TForm1::CB_Analog1OutClick() { StopLivePolling(); }
void TForm1::CB_analog2_quelleChange() { UpdatePanel(QStringLiteral("CB_analog2_quelleChange")); }
void TForm1::CB_analog2_quelleClick() { StopLivePolling(); }
// "Analog12", not "Analog2": the trace tag is fixed as it reads.
void TForm1::CB_Analog2OutChange() { UpdatePanel(QStringLiteral("CB_Analog12OutChange")); }
void TForm1::CB_Analog2OutClick() { StopLivePolling(); }

void TForm1::PageControl1Exit()
{
    UpdatePanel(QStringLiteral("PageControl1Exit"));
}

void TForm1::UpdatePanel(const QString &callerName)
{
    if (Form5)
        Form5->appendLine(QStringLiteral("UpdatePanel von: ") + callerName);
    UpdateScaleLabels();
    DrawScalePanels();
}

void TForm1::UpdateScaleLabels()
{
    const tavix::DeviceConfig config = m_settings->read();
    const QString range = m_settings->shown().range;
    const auto label = [&range](int source) {
        if (source == 1)
            return rs("unit1.rsprftc");
        return rs("unit1.rsprf1") + range;
    };
    ui->LabelAnalog1Scale->setText(label(config.analog1Source));
    ui->LabelAnalog2Scale->setText(label(config.analog2Source));
}

/*
 * Implements the calculator dialog. Digit keys, from the mouse or the keyboard, append to the
 * Edit1 entry, and ButtonClick recomputes Label1 from the whole entry through ConductanceText. The
 * Kilo and Mega keys append zeros without recomputing, and "C" empties only the entry, so in both
 * cases Label1 keeps the last result until the next digit. keyPressEvent routes typed digits
 * through the same buttons.
 */
#include "tools/Unit4.h"
#include "ui_Unit4.h"

#include "i18n/languageswitch.h"
#include "tools/resistance.h"

#include <QKeyEvent>

#include <climits>

TForm4::TForm4(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm4>())
{
    ui->setupUi(this);
    // The entry has no length limit; QLineEdit would cut it at 32767.
    ui->Edit1->setMaxLength(INT_MAX);

    // The ten digit buttons share one slot, which appends the clicked button's caption. A caption
    // other than a plain digit would therefore make the entry invalid.
    for (QPushButton *key : {ui->Button1, ui->Button2, ui->Button3, ui->Button4, ui->Button5,
                             ui->Button6, ui->Button7, ui->Button8, ui->Button9, ui->Button10}) {
        connect(key, &QPushButton::clicked, this, &TForm4::ButtonClick);
    }
    connect(ui->Button11, &QPushButton::clicked, this, &TForm4::Button11Click);
    connect(ui->Button12, &QPushButton::clicked, this, &TForm4::Button12Click);
    connect(ui->Button13, &QPushButton::clicked, this, &TForm4::Button13Click);
    connect(ui->Button14, &QPushButton::clicked, this, &TForm4::Button14Click);
    connect(ui->Button15, &QPushButton::clicked, this, &TForm4::Button15Click);
}

TForm4::~TForm4() = default;

void TForm4::ButtonClick()
{
    // The cast gives null when the slot runs without a QPushButton sender, and then nothing
    // happens.
    const auto *key = qobject_cast<const QPushButton *>(sender());
    if (!key)
        return;
    appendToEntry(key->text());
    // The label is recomputed from the whole entry, for example "2000" gives "500 µS".
    ui->Label1->setText(tavix::tools::ConductanceText(ui->Edit1->text()));
}

void TForm4::Button11Click()
{
}

void TForm4::Button12Click()
{
    // With no recompute, entering "5" and then Kilo leaves the entry "5000" while the label still
    // reads "200 mS".
    appendToEntry(QStringLiteral("000"));
}

void TForm4::Button13Click()
{
    appendToEntry(QStringLiteral("000000"));
}

void TForm4::Button14Click()
{
    close();
}

void TForm4::Button15Click()
{
    // Label1 is left as it is and still shows the last result.
    ui->Edit1->clear();
}

void TForm4::appendToEntry(const QString &digits)
{
    ui->Edit1->setText(ui->Edit1->text() + digits);
}

void TForm4::keyPressEvent(QKeyEvent *event)
{
    // Digits from the keyboard or the number block press the matching key,
    // so the technician need not reach for the mouse. The buttons pass keys
    // they do not use on to the window.
    const QString text = event->text();
    // Only one character counts, with no Ctrl, Alt or Meta held, so combinations such as Ctrl+1 go
    // on to the dialog.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // The array is indexed by the digit: index 0 is Button10, and indexes 1 to 9 are Button1
        // to Button9. Typing '7' gives index 7, which is Button7.
        QPushButton *const keys[] = {ui->Button10, ui->Button1, ui->Button2, ui->Button3, ui->Button4,
                                     ui->Button5, ui->Button6, ui->Button7, ui->Button8, ui->Button9};
        // click() emits clicked, so the digit goes through ButtonClick with the button as its
        // sender.
        keys[text.at(0).unicode() - '0']->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape hides the window
}

void TForm4::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
    QDialog::changeEvent(event);
}

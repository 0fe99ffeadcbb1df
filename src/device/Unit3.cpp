/*
 * A non-modal warning window with three buttons, each of which closes it. The second and third
 * first emit readRequested or differencesRequested, so the listener gets the choice before the
 * window goes. showWarning reuses this one window instead of opening another.
 */
#include "device/Unit3.h"

#include "ui_Unit3.h"

#include "i18n/languageswitch.h"

TForm3::TForm3(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm3>())
{
    ui->setupUi(this);
    // Non-modal, so the main window stays usable while the warning is up.
    setModal(false);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
}

TForm3::~TForm3() = default;

void TForm3::showWarning()
{
    show();
    raise();
    activateWindow();
}

void TForm3::Button1Click()
{
    close();
}

void TForm3::Button2Click()
{
    emit readRequested();
    close();
}

void TForm3::Button3Click()
{
    emit differencesRequested();
    close();
}

void TForm3::Label1Click()
{
}

void TForm3::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
    QDialog::changeEvent(event);
}

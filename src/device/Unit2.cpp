#include "device/Unit2.h"

#include "ui_Unit2.h"

#include "i18n/languageswitch.h"
#include "i18n/messages.h"

using tavix::i18n::rs;

TForm2::TForm2(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    setModal(false);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Every error answer adds lines, also while the dialog is hidden.
    ui->Log->setMaximumBlockCount(LogMaxLines);
    // Closing the dialog (its button, the close box, Escape) gives the
    // transfer up: an answer arriving afterwards finishes nothing.
    connect(this, &QDialog::finished, this, &TForm2::transferAbandoned);
}

TForm2::~TForm2() = default;

void TForm2::StartProgress(const QString &Title)
{
    emit progressStarted();
    TickCount = 0;
    ui->ProgressBar1->setValue(0);
    Timer1.start();
    ui->Label1->setText(Title);
    ui->Log->clear();
    ui->Log->setVisible(false);
}

void TForm2::Timer1Timer()
{
    if (TickCount < TimeoutTicks) {
        ++TickCount;
        ui->ProgressBar1->setValue(TickCount);
    } else {
        ui->Label1->setText(rs("unit2.rstimeout"));
        Timer1.stop();
    }
}

void TForm2::FinishOk()
{
    Timer1.stop();
    close();
    emit progressFinished();
}

void TForm2::FinishError(const QString &Text)
{
    Timer1.stop();
    if (!Text.isEmpty()) {
        ui->Log->setVisible(true);
        // Error texts separate their lines with a carriage return.
        ui->Log->appendPlainText(QString(Text).replace(QChar(13), QLatin1Char('\n')));
    }
}

void TForm2::Button1Click()
{
    close();
}

void TForm2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
    QDialog::changeEvent(event);
}

/*
 * Implements the log window. Its MemoLog holds at most MaxLines lines, takes new lines through
 * appendLine, hands them back through lines(), and is emptied by the Clear button.
 */
#include "tools/Unit5.h"
#include "ui_Unit5.h"

#include "i18n/languageswitch.h"

#include <QFontDatabase>

TForm5::TForm5(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::TForm5>())
{
    ui->setupUi(this);
    // A fixed-pitch font keeps the columns of the lines aligned.
    ui->MemoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Once MaxLines is reached, each new line drops the oldest one.
    ui->MemoLog->setMaximumLineCount(MaxLines);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
}

TForm5::~TForm5() = default;

void TForm5::appendLine(const QString &line)
{
    ui->MemoLog->appendLine(line);
}

QStringList TForm5::lines() const
{
    return ui->MemoLog->lines();
}

void TForm5::Button1Click()
{
    ui->MemoLog->clear();
}

void TForm5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
    QWidget::changeEvent(event);
}

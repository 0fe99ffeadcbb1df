// The protocol log on the "USB" page.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "tools/hexdump.h"

void TForm1::wireLogControls()
{
    connect(ui->BtnClear, &QPushButton::clicked, this, &TForm1::BtnClearClick);
}

void TForm1::BtnClearClick()
{
    ui->Memo_Log->clear();
}

void TForm1::appendProtocolLine(const QString &line)
{
    ui->Memo_Log->appendPlainText(line);
}

void TForm1::appendHexDump(const QByteArray &bytes)
{
    QStringList lines;
    tavix::tools::HexDumpLines(bytes, lines);
    for (const QString &line : std::as_const(lines))
        ui->Memo_Log->appendPlainText(line);
}

QStringList TForm1::protocolLines() const
{
    QString text = ui->Memo_Log->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

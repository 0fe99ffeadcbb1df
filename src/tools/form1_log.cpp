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
    // Memo_Log keeps only its newest lines up to its cap.
    ui->Memo_Log->appendLine(line);
}

void TForm1::appendHexDump(const QByteArray &bytes)
{
    QStringList lines;
    // HexDumpLines appends to the list. Because the list starts empty, it holds only this dump,
    // which is passed on in a single call.
    tavix::tools::HexDumpLines(bytes, lines);
    ui->Memo_Log->appendLines(lines);
}

QStringList TForm1::protocolLines() const
{
    return ui->Memo_Log->lines();
}

// The "Live" page: the polling switch, the polling timer and the two panels.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "device/EasyHID.h"
#include "device/wireformat.h"

void TForm1::wireLiveControls()
{
    connect(ui->SB_Autoget, &QToolButton::clicked, this, &TForm1::SB_AutogetClick);
    connect(&GetTimer, &QTimer::timeout, this, &TForm1::GetTimerTimer);
    connect(ui->GetButton, &QPushButton::clicked, this, &TForm1::GetButtonClick);
    connect(ui->Panel_LF, &ScalePanel::paintRequested, this, &TForm1::Panel_LFPaint);
    connect(ui->Panel_Temperatur, &ScalePanel::paintRequested, this, &TForm1::Panel_TemperaturPaint);
}

void TForm1::SB_AutogetClick()
{
    LivePolling = !LivePolling;
    ApplyLivePolling();
}

void TForm1::GetTimerTimer()
{
    // The timer and the hidden button share one code path.
    ui->GetButton->click();
}

void TForm1::GetButtonClick()
{
    if (!EasyHID1->IsConnected())
        return;
    const tavix::wire::Report request = tavix::wire::measurementRequest();
    EasyHID1->WriteReport(request.data());
}

void TForm1::Panel_LFPaint()
{
    UpdatePanel(QStringLiteral("Panel_LFPaint"));
}

void TForm1::Panel_TemperaturPaint()
{
    UpdatePanel(QStringLiteral("Panel_TemperaturPaint"));
}

void TForm1::DrawScalePanels()
{
    ui->Panel_LF->redraw();
    ui->Panel_Temperatur->redraw();
}

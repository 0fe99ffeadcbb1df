// The "Live" page: the polling switch, the polling timer and the two panels.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "device/EasyHID.h"
#include "app/numbertext.h"
#include "app/rangetable.h"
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

void TForm1::ShowLiveSample(const tavix::wire::LiveSample &sample)
{
    using tavix::wire::LiveCellConstant;
    int cellDivisor = 1;
    switch (sample.cellConstant) {
    case LiveCellConstant::ZK1:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 1"));
        break;
    case LiveCellConstant::ZK01:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 01"));
        cellDivisor = 10;
        break;
    case LiveCellConstant::ZK001:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 001"));
        cellDivisor = 100;
        break;
    case LiveCellConstant::Invalid:
        break; // the label keeps its text
    }

    // A range the list does not know still shows the other values.
    ui->LabelMWLive->setText(QStringLiteral("Messbereich: 0..") + tavix::rangeEntryText(sample.rangeIndex));
    ui->OhmLabel->setText(tavix::formatNumber(sample.resistanceRaw / 10.0 * cellDivisor, 1) + QStringLiteral(" Ohm"));
    const double temperature = sample.temperatureRaw / 10.0;
    ui->TempLabel->setText(tavix::formatGeneral(temperature) + QStringLiteral(" °C"));
    LiveTemperature = temperature;
    ui->LFLabelUnKomp->setText(tavix::formatNumber(sample.conductivityRaw / 1000.0 / cellDivisor, 3) + QStringLiteral(" µS"));
    const double compensated = sample.conductivityCompRaw / 1000.0 / cellDivisor;
    ui->LFLabelKomp->setText(tavix::formatNumber(compensated, 3) + QStringLiteral(" µS"));
    LiveConductivity = compensated * 1000;
    ui->Label43->setText(QStringLiteral("Int. Shunt: ") + QString::number(sample.shunt));
}

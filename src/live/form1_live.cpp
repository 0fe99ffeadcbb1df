// The "Live" page: the polling switch, the polling timer and the two panels.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "app/settingspages.h"
#include "device/devicelink.h"
#include "device/livevalues.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "live/panelgeometry.h"

#include <QDateTime>

using tavix::i18n::rs;

void TForm1::wireLiveControls()
{
    ui->Panel_LF->setQuantity(tavix::live::Panel::Conductivity);
    ui->Panel_Temperatur->setQuantity(tavix::live::Panel::Temperature);
    connect(ui->SB_Autoget, &QToolButton::clicked, this, &TForm1::SB_AutogetClick);
    connect(&GetTimer, &QTimer::timeout, this, &TForm1::GetTimerTimer);
    connect(ui->GetButton, &QPushButton::clicked, this, &TForm1::GetButtonClick);
    connect(ui->Panel_LF, &ScalePanel::paintRequested, this, &TForm1::Panel_LFPaint);
    connect(ui->Panel_Temperatur, &ScalePanel::paintRequested, this, &TForm1::Panel_TemperaturPaint);
    wireTrendControls();
}

void TForm1::SetLastRecv()
{
    // The text changes once a second, and reading the local time costs more
    // than all the other labels of a measurement: it is built once a second.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != m_lastRecv.second) {
        m_lastRecv.second = now / 1000;
        m_lastRecv.text =
            QStringLiteral("Last Recv. OK: ") + tavix::formatLongTime(QDateTime::fromMSecsSinceEpoch(now).time());
    }
    ui->LastRecv->setText(m_lastRecv.text);
}

void TForm1::SB_AutogetClick()
{
    setLivePolling(!LivePolling);
}

void TForm1::GetTimerTimer()
{
    // The timer and the hidden button share one code path.
    ui->GetButton->click();
}

void TForm1::GetButtonClick()
{
    m_link->requestMeasurement();
}

void TForm1::Panel_LFPaint()
{
    UpdatePanel(QStringLiteral("Panel_LFPaint"));
}

void TForm1::Panel_TemperaturPaint()
{
    UpdatePanel(QStringLiteral("Panel_TemperaturPaint"));
}

tavix::live::ScaleInputs TForm1::scaleInputs() const
{
    tavix::live::ScaleInputs inputs;
    // Qt lays out only the page shown: the panel of a hidden page keeps the
    // size it had when last shown. The pages share one area and each panel
    // fills its page, so that area is the size Panel_LF has, or gets when its
    // page is shown.
    const QWidget *shownPage = ui->PageControl2->currentWidget();
    inputs.size = shownPage->contentsRect().marginsRemoved(ui->LeitwertLayout->contentsMargins()).size();
    inputs.temperatureWidth = ui->Panel_Temperatur->width();
    const tavix::DeviceConfig config = m_settings->read();
    inputs.fullScale = config.derived.fullScale;
    inputs.unitFactor = config.derived.unitFactor;
    inputs.unitText = config.derived.unitText;
    inputs.greenFrom = config.greenFrom;
    inputs.greenTo = config.greenTo;
    inputs.redFrom = config.redFrom;
    inputs.redTo = config.redTo;
    inputs.analog1Source = config.analog1Source;
    inputs.analog1Signal = config.analog1Signal;
    inputs.analog2Source = config.analog2Source;
    inputs.analog2Signal = config.analog2Signal;
    inputs.ledGreenText = rs("unit1.rsledgr");
    inputs.ledRedText = rs("unit1.rsledrt");
    inputs.analogText = rs("unit1.rsanalog");
    inputs.panelColour = ui->Panel_LF->palette().color(QPalette::Window);
    inputs.font = ui->Panel_LF->font();
    return inputs;
}

// The panels compute and draw their pictures when they are painted; these two
// hand them what the pictures are made of and ask for the repaint.
void TForm1::DrawScalePanels()
{
    const tavix::live::ScaleInputs inputs = scaleInputs();
    ui->Panel_LF->showScale(inputs);
    ui->Panel_Temperatur->showScale(inputs);
}

void TForm1::DrawLivePointers()
{
    const tavix::live::ScaleInputs inputs = scaleInputs();
    ui->Panel_LF->showPointer(inputs, LiveConductivity, LiveTemperature);
    ui->Panel_Temperatur->showPointer(inputs, LiveConductivity, LiveTemperature);
}

void TForm1::ShowLiveSample(const tavix::wire::LiveSample &sample)
{
    using tavix::wire::LiveCellConstant;
    switch (sample.cellConstant) {
    case LiveCellConstant::ZK1:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 1"));
        break;
    case LiveCellConstant::ZK01:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 01"));
        break;
    case LiveCellConstant::ZK001:
        ui->LabelZKLive->setText(QStringLiteral("ZK: 001"));
        break;
    case LiveCellConstant::Invalid:
        break; // the label keeps its text
    }

    const tavix::wire::PhysicalValues values = tavix::wire::physicalValues(sample);
    // A range the list does not know still shows the other values.
    ui->LabelMWLive->setText(QStringLiteral("Messbereich: 0..") + tavix::rangeEntryText(sample.rangeIndex));
    ui->OhmLabel->setText(tavix::formatNumber(values.resistance, 1) + QStringLiteral(" Ohm"));
    ui->TempLabel->setText(tavix::formatGeneral(values.temperature) + QStringLiteral(" °C"));
    LiveTemperature = values.temperature;
    ui->LFLabelUnKomp->setText(tavix::formatNumber(values.conductivity, 3) + QStringLiteral(" µS"));
    ui->LFLabelKomp->setText(tavix::formatNumber(values.conductivityComp, 3) + QStringLiteral(" µS"));
    LiveConductivity = values.conductivityComp * 1000;
    ui->Label43->setText(QStringLiteral("Int. Shunt: ") + QString::number(sample.shunt));
    DrawLivePointers();
}

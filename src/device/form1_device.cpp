// The main window's side of the USB link: connection state and status texts,
// the commands sent on the user's actions, and the handling of every answer.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "compare/comparewindow.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/transfersession.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "loopcheck/loopcheckwindow.h"

#include <QLabel>
#include <QTextDocument>

using tavix::i18n::rs;
namespace wire = tavix::wire;

namespace {

// Keeps the size the form gives the window; only its position changes.
void centreOver(QWidget *window, const QWidget *over)
{
    const QRect frame = over->frameGeometry();
    window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

void TForm1::wireDeviceControls()
{
    using tavix::device::TEasyHID;
    connect(EasyHID1, &TEasyHID::OnShowStatus, this, &TForm1::EasyHID1ShowStatus);
    connect(EasyHID1, &TEasyHID::OnConnectionEvent, this, &TForm1::EasyHID1ConnectionEvent);
    connect(EasyHID1, &TEasyHID::OnRecvData, this, &TForm1::EasyHID1RecvData);

    connect(ui->BtnLesen, &QPushButton::clicked, this, &TForm1::BtnLesenClick);
    connect(ui->BtnSchreiben, &QPushButton::clicked, this, &TForm1::BtnSchreibenClick);
    connect(ui->BT0mA, &QPushButton::clicked, this, &TForm1::BT0mAClick);
    connect(ui->BT4mA, &QPushButton::clicked, this, &TForm1::BT4mAClick);
    connect(ui->BT10mA, &QPushButton::clicked, this, &TForm1::BT10mAClick);
    connect(ui->BT20mA, &QPushButton::clicked, this, &TForm1::BT20mAClick);
    connect(ui->BTmAMesswert, &QPushButton::clicked, this, &TForm1::BTmAMesswertClick);
    connect(ui->BtnGetVersion, &QPushButton::clicked, this, &TForm1::BtnGetVersionClick);
}

// Without the USB HID service (hid_init failed at start) the reader finds
// nothing and the status stays "USB Getrennt": say once why.
void TForm1::reportUsbServiceFault()
{
    const QString reason = m_environment.port->initError();
    if (reason.isEmpty())
        return;
    const QString text = rs("unit1.rsusbdienst") + reason;
    appendProtocolLine(text);
    statusPanel(2)->setToolTip(text);
}

void TForm1::EasyHID1ShowStatus(const QString &Status)
{
    appendProtocolLine(Status);
}

void TForm1::EasyHID1ConnectionEvent(bool Connectstate)
{
    ui->BtnSchleifentest->setEnabled(Connectstate);
    if (Connectstate) {
        statusPanel(2)->setText(rs("unit1.rsusb_verbunden"));
        statusPanel(3)->setText(EasyHID1->ProductString());
        if (m_loopCheck)
            m_loopCheck->deviceConnected();
    } else {
        if (m_loopCheck)
            m_loopCheck->deviceDisconnected();
        statusPanel(2)->setText(rs("unit1.rsusb_getrennt"));
        statusPanel(3)->clear();
        noteTrendGap(tavix::live::TrendGap::Unplugged);
        // A read for the comparison gets no answer any more; the screen stays.
        if (m_transfer.pending() == tavix::device::Transfer::Compare) {
            m_transfer.abandon();
            if (m_compare)
                m_compare->deviceReadFailed(rs("compare.rsgetrennt"));
        }
    }
    // Whatever is plugged in next may hold another configuration.
    m_reportedDeviceCrc.reset();
    if (Connectstate)
        m_deviceStanding.deviceConnected();
    noteDeviceBlock(std::nullopt, Connectstate ? rs("compare.rsnichtgelesen") : rs("compare.rsgetrennt"));
}

// ---- Commands --------------------------------------------------------------

void TForm1::sendCommand(const wire::Report &command)
{
    // A command that cannot be delivered is lost; the transfers then time out.
    EasyHID1->WriteReport(command.data());
}

void TForm1::showProgress(const QString &title)
{
    if (!Form2)
        return;
    if (!Form2->isVisible())
        centreOver(Form2, this);
    Form2->show();
    Form2->raise();
    Form2->StartProgress(title);
}

wire::Report TForm1::BuildConfigFrame()
{
    const wire::Report frame = wire::BuildConfigFrame(deviceConfig());
    ui->Memo_Log->appendLines(tavix::device::commandLines(frame));
    return frame;
}

void TForm1::BtnLesenClick()
{
    if (!EasyHID1->IsConnected())
        return;
    CurrentFileName.clear();
    m_currentFileSha256.clear();
    statusPanel(1)->setText(CurrentFileName);
    ui->Speichern1->setEnabled(false);
    StopLivePolling();
    sendCommand(wire::configReadRequest());
    m_transfer.begin(tavix::device::TransferSession::Transfer::Read);
    showProgress(rs("unit1.rsleseconfig"));
}

void TForm1::BtnSchreibenClick()
{
    // A value typed without Enter is part of what is written.
    confirmPendingEdit();
    if (!EasyHID1->IsConnected())
        return;
    StopLivePolling();
    ui->Memo_Log->clear();
    const wire::Report frame = BuildConfigFrame();
    sendCommand(frame);
    m_transfer.begin(tavix::device::TransferSession::Transfer::Write);
    m_sentBlock = wire::ConfigBlock::fromBytes(frame.data() + wire::ConfigBlockOffset);
    showProgress(rs("unit1.rsschreibeconfig"));
}

void TForm1::sendOutputTest(quint8 tenthsOfMilliAmp)
{
    if (EasyHID1->IsConnected())
        sendCommand(wire::outputTest(tenthsOfMilliAmp));
}

void TForm1::BT0mAClick() { sendOutputTest(0); }
void TForm1::BT4mAClick() { sendOutputTest(40); }
void TForm1::BT10mAClick() { sendOutputTest(100); }
void TForm1::BT20mAClick() { sendOutputTest(200); }

void TForm1::BTmAMesswertClick()
{
    if (EasyHID1->IsConnected())
        sendCommand(wire::outputRelease());
}

void TForm1::BtnGetVersionClick()
{
    if (EasyHID1->IsConnected())
        sendCommand(wire::versionRequest());
}

// ---- Answers ---------------------------------------------------------------
// The session decides what a report means; the handler applies that to the
// controls and dialogs.

void TForm1::EasyHID1RecvData(const quint8 *Data, qint64 Length)
{
    Q_UNUSED(Length); // every report is 64 bytes; the transport drops others
    using Action = tavix::device::Reception::Action;
    LastReportText = QString::fromLatin1(reinterpret_cast<const char *>(Data), qsizetype(wire::ReportSize));
    const tavix::device::Reception reception =
        m_transfer.receive(Data, [this] { return wire::BuildConfigFrame(deviceConfig()); });
    if (reception.isMeasurement()) {
        // Every measurement frame, accepted or not, clears the pointers and
        // shows its time.
        DrawScalePanels();
        SetLastRecv();
    }
    ui->Memo_Log->appendLines(reception.lines);

    switch (reception.action) {
    case Action::None:
        break;
    case Action::FinishOk:
        // The device now holds what was sent.
        if (m_sentBlock) {
            journalWrite(*m_sentBlock);
            m_deviceStanding.written(m_sentBlock->crc(), QDateTime::currentDateTime());
        }
        noteDeviceBlock(m_sentBlock);
        if (Form2)
            Form2->FinishOk();
        break;
    case Action::FailTransfer:
        if (reception.transfer == tavix::device::Transfer::Compare) {
            if (m_compare)
                m_compare->deviceReadFailed(QString(reception.text).replace(QChar(13), QLatin1Char('\n')));
        } else if (Form2) {
            Form2->FinishError(reception.text);
        }
        break;
    case Action::ApplyBlock: {
        const wire::ConfigBlock screenBefore = wire::configBlockFrom(deviceConfig());
        noteDeviceBlock(reception.block);
        m_deviceStanding.read(reception.block.crc(), QDateTime::currentDateTime());
        if (Form2)
            Form2->FinishOk();
        applyReadConfiguration(reception.block);
        journalRead(screenBefore, reception.block);
        break;
    }
    case Action::CompareBlock:
        noteDeviceBlock(reception.block);
        m_deviceStanding.reported(reception.block.crc(), QDateTime::currentDateTime());
        break;
    case Action::Rejected:
        noteTrendGap(tavix::live::TrendGap::Rejected);
        break;
    case Action::Mismatch:
        m_reportedDeviceCrc = reception.measurement.configCrc;
        m_deviceStanding.reported(reception.measurement.configCrc, QDateTime::currentDateTime());
        // The device changed behind the program's back.
        if (m_deviceBlock && m_deviceBlock->crc() != reception.measurement.configCrc)
            noteDeviceBlock(std::nullopt, rs("compare.rsveraltet"));
        showMismatch();
        break;
    case Action::Sample:
        m_reportedDeviceCrc = reception.measurement.configCrc;
        m_deviceStanding.reported(reception.measurement.configCrc, QDateTime::currentDateTime());
        showAcceptedSample(reception.measurement);
        break;
    }
}

void TForm1::applyReadConfiguration(const wire::ConfigBlock &block)
{
    const quint8 mode = block.modeFlags;
    (mode & wire::ModeFlag::Resistance ? ui->RB_Ohm : ui->RB_LF)->setChecked(true);
    const bool zk01 = mode & wire::ModeFlag::CellConstant01;
    const bool zk001 = mode & wire::ModeFlag::CellConstant001;
    if (!zk01 && !zk001)
        ui->RB_ZK_1->setChecked(true);
    else if (zk01 && !zk001)
        ui->RB_ZK_01->setChecked(true);
    else if (zk001 && !zk01)
        ui->RB_ZK_001->setChecked(true);
    (mode & wire::ModeFlag::CompLinear ? ui->RB_TK_LIN : ui->RB_TK_NAT)->setChecked(true);
    (mode & wire::ModeFlag::Ref25 ? ui->RB_RT_25 : ui->RB_RT_20)->setChecked(true);

    // Range and cell constant first: the switching points convert with them.
    ui->CB_Messbereich->setCurrentIndex(block.rangeIndex);
    ApplyRange();
    ui->SE_TK_LIN->setValue(wire::coefficientFromByte(block.linearCoefficient));
    ui->FSE_ZK->setValue(wire::adjustmentFromByte(quint8(block.adjustment)));

    // Their protocol lines are part of the reception.
    const struct { ClampingSpinBox *edit; qint32 value; } points[] = {
        {ui->FloatSpinEdit_r_min, block.redFrom},
        {ui->FloatSpinEdit_r_max, block.redTo},
        {ui->FloatSpinEdit_g_min, block.greenFrom},
        {ui->FloatSpinEdit_g_max, block.greenTo},
    };
    for (const auto &point : points)
        point.edit->setValue(wire::FromDeviceUnits(point.value, m_derived.unitFactor, deviceConfig().cellFactor()));

    const auto applyAnalog = [](quint8 flags, QComboBox *source, QComboBox *signal) {
        source->setCurrentIndex(flags & wire::AnalogFlag::TemperatureSource);
        const int mode = (flags & wire::AnalogFlag::ModeMask) >> wire::AnalogFlag::ModeShift;
        if (mode < signal->count())
            signal->setCurrentIndex(mode);
    };
    applyAnalog(block.analog1Flags, ui->CB_analog1_quelle, ui->CB_Analog1Out);
    applyAnalog(block.analog2Flags, ui->CB_analog2_quelle, ui->CB_Analog2Out);

    UpdatePanel(QStringLiteral("EasyHID1RecvData"));
}

void TForm1::showMismatch()
{
    // Memo3 is set once per answer, through its document: every edit of the
    // memo lays out its text, and the edit would also move its cursor.
    ui->Memo3->document()->setPlainText(QStringLiteral("CRC Stimmt NICHT mit Konfig überein"));
    noteTrendGap(tavix::live::TrendGap::Rejected);
    StopLivePolling();
    if (Form3) {
        if (!Form3->isVisible())
            centreOver(Form3, this);
        Form3->showWarning();
    }
}

void TForm1::showAcceptedSample(const wire::MeasurementAnswer &answer)
{
    const wire::LiveSample &sample = answer.sample;
    const QStringList memo = {QStringLiteral("CRC Stimmt mit Konfig überein"),
                              QStringLiteral("Ohm: ") + QString::number(sample.resistanceRaw),
                              QStringLiteral("Temp: ") + tavix::formatGeneral(sample.temperatureRaw / 10.0),
                              QStringLiteral("LF UK: ") + QString::number(sample.conductivityRaw),
                              QStringLiteral("LF Komp.: ") + QString::number(sample.conductivityCompRaw)};
    ui->Memo3->document()->setPlainText(memo.join(QLatin1Char('\n')));
    noteAcceptedSample(answer);
    ShowLiveSample(sample);
}

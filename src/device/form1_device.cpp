// The main window's side of the USB link: connection state and status texts,
// the commands sent on the user's actions, and the handling of every answer.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/numbertext.h"
#include "app/rangetable.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "tools/hexdump.h"

#include <QLabel>
#include <QTextDocument>

using tavix::i18n::rs;
namespace wire = tavix::wire;

namespace {

constexpr QChar CarriageReturn(13);

QString hex4(unsigned value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QByteArrayView reportBytes(const quint8 *data, std::size_t from, std::size_t to)
{
    return QByteArrayView(reinterpret_cast<const char *>(data) + from, qsizetype(to - from + 1));
}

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

void TForm1::EasyHID1ShowStatus(const QString &Status)
{
    appendProtocolLine(Status);
}

void TForm1::EasyHID1ConnectionEvent(bool Connectstate)
{
    if (Connectstate) {
        statusPanel(2)->setText(rs("unit1.rsusb_verbunden"));
        statusPanel(3)->setText(EasyHID1->ProductString());
    } else {
        statusPanel(2)->setText(rs("unit1.rsusb_getrennt"));
        statusPanel(3)->clear();
        noteTrendGap(tavix::live::TrendGap::Unplugged);
    }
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
    // The dump shows the bytes as the device receives them: without the
    // report number, padded to 64 bytes.
    QByteArray asReceived(reinterpret_cast<const char *>(frame.data()) + 2, int(frame.size()) - 2);
    asReceived.append(2, '\0');
    appendProtocolLine(QStringLiteral("Config:"));
    appendHexDump(asReceived);
    appendProtocolLine(QStringLiteral("HEXS:") + tavix::tools::HexString(asReceived));
    return frame;
}

void TForm1::BtnLesenClick()
{
    if (!EasyHID1->IsConnected())
        return;
    CurrentFileName.clear();
    statusPanel(1)->setText(CurrentFileName);
    ui->Speichern1->setEnabled(false);
    LivePolling = false;
    ApplyLivePolling();
    sendCommand(wire::configReadRequest());
    PendingTransfer = Transfer::Read;
    showProgress(rs("unit1.rsleseconfig"));
}

void TForm1::BtnSchreibenClick()
{
    // A value typed without Enter is part of what is written.
    confirmPendingEdit();
    if (!EasyHID1->IsConnected())
        return;
    LivePolling = false;
    ApplyLivePolling();
    ui->Memo_Log->clear();
    const wire::Report frame = BuildConfigFrame();
    sendCommand(frame);
    PendingTransfer = Transfer::Write;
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

void TForm1::finishTransferError(const QString &text)
{
    PendingTransfer = Transfer::None;
    if (Form2)
        Form2->FinishError(text);
}

bool TForm1::answerAwaited(Transfer transfer, const QString &receivedLine)
{
    if (PendingTransfer != transfer) {
        // A late answer of a transfer given up, or of one that was replaced:
        // it must neither finish the running transfer nor touch the settings.
        appendProtocolLine(receivedLine + QStringLiteral(": nicht erwartet, verworfen"));
        return false;
    }
    PendingTransfer = Transfer::None;
    appendProtocolLine(receivedLine);
    return true;
}

void TForm1::EasyHID1RecvData(const quint8 *Data, qint64 Length)
{
    Q_UNUSED(Length); // every report is 64 bytes; the transport drops others
    const QByteArray bytes(reinterpret_cast<const char *>(Data), int(wire::ReportSize));
    LastReportText = QString::fromLatin1(bytes);
    appendHexDump(bytes);

    switch (wire::answerType(Data)) {
    case wire::AnswerType::CommunicationError:
        appendProtocolLine(rs("unit1.rskommunikationsfehler"));
        finishTransferError(rs("unit1.rskommunikationsfehler") + CarriageReturn + rs("unit1.rserneutsenden"));
        break;
    case wire::AnswerType::ReceiverCrcError:
        appendProtocolLine(QStringLiteral("Übertragungsproblem / CRC Fehler auf der Empfängerseite"));
        finishTransferError(rs("unit1.rscrc") + CarriageReturn + rs("unit1.rserneutsenden"));
        break;
    case wire::AnswerType::UnknownError:
        appendProtocolLine(QStringLiteral("Fehler unbekannt"));
        finishTransferError(rs("unit1.rskommunikationsfehler") + CarriageReturn + rs("unit1.rserneutsenden"));
        break;
    case wire::AnswerType::ConfigWritten:
        if (answerAwaited(Transfer::Write, QStringLiteral("Config Senden empfangen"))
            && configAnswerAccepted(Data, false) && Form2)
            Form2->FinishOk();
        break;
    case wire::AnswerType::ConfigRead:
        if (answerAwaited(Transfer::Read, QStringLiteral("Config lesen empfangen"))
            && configAnswerAccepted(Data, true))
            applyReadConfiguration(Data);
        break;
    case wire::AnswerType::Measurement:
        receiveMeasurement(Data);
        break;
    case wire::AnswerType::NotAnswer:
    case wire::AnswerType::UnknownType:
        break; // the dump is all
    }
}

bool TForm1::configAnswerAccepted(const quint8 *data, bool readAnswer)
{
    const wire::ConfigAnswer answer = wire::parseConfigAnswer(data);

    if (answer.lengthByte == wire::ConfigAnswerLength) {
        appendProtocolLine(QStringLiteral("Länge OK"));
    } else {
        const QString text = QStringLiteral("Länge NOK: Erwartet %1, empfangen: %2")
                                 .arg(wire::ConfigAnswerLength)
                                 .arg(answer.lengthByte);
        appendProtocolLine(text);
        finishTransferError(text);
        return false;
    }
    if (answer.deviceType == wire::DeviceType) {
        appendProtocolLine(QStringLiteral("Gerätetyp OK"));
    } else {
        appendProtocolLine(QStringLiteral("Gerätetyp NOK"));
        finishTransferError(rs("unit1.rsfalschemesszelle"));
        return false;
    }
    if (answer.formatVersion == wire::FormatVersion) {
        appendProtocolLine(QStringLiteral("Version OK"));
    } else {
        appendProtocolLine(QStringLiteral("Version NOK"));
        finishTransferError(rs("unit1.rsversionskonflikt"));
        return false;
    }

    if (!answer.crcOk) {
        appendProtocolLine(QStringLiteral("!!! CRC Fehler !!!"));
        appendProtocolLine(QStringLiteral("CRC Soll: ") + hex4(answer.expectedCrc));
        if (readAnswer)
            appendProtocolLine(QStringLiteral("CRC Empfangen2: ") + hex4(answer.receivedCrc2));
        appendProtocolLine(QStringLiteral("CRC Empfangen: ") + hex4(answer.receivedCrc));
        finishTransferError(rs("unit1.rscrc1") + CarriageReturn + rs("unit1.rscrc2") + hex4(answer.expectedCrc)
                            + CarriageReturn + rs("unit1.rscrc3") + hex4(answer.receivedCrc));
        appendProtocolLine(QStringLiteral("HEXS:")
                           + tavix::tools::HexString(reportBytes(data, wire::ConfigBlockOffset, wire::CrcOffset + 1)));
        return false;
    }
    return true;
}

void TForm1::applyReadConfiguration(const quint8 *data)
{
    const wire::ConfigBlock block = wire::parseConfigAnswer(data).block;
    appendProtocolLine(QStringLiteral("CRC OK:"));

    // A range the selector does not know would convert the switching points
    // with whatever range is shown: refuse the block instead.
    if (!tavix::rangeRow(block.rangeIndex)) {
        const QString text = rs("unit1.rsmessbereichunbekannt") + QString::number(block.rangeIndex);
        appendProtocolLine(QStringLiteral("Messbereich NOK: %1").arg(block.rangeIndex));
        finishTransferError(text);
        return;
    }
    if (Form2)
        Form2->FinishOk();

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

    const struct { QDoubleSpinBox *edit; qint32 value; const char *label; } points[] = {
        {ui->FloatSpinEdit_r_min, block.redFrom, "LED rot min in 1/10 µS: "},
        {ui->FloatSpinEdit_r_max, block.redTo, "LED rot max in 1/10 µS: "},
        {ui->FloatSpinEdit_g_min, block.greenFrom, "LED gruen min in 1/10 µS: "},
        {ui->FloatSpinEdit_g_max, block.greenTo, "LED gruen max in 1/10 µS: "},
    };
    for (const auto &point : points) {
        point.edit->setValue(wire::FromDeviceUnits(point.value, m_derived.unitFactor, deviceConfig().cellFactor()));
        appendProtocolLine(QString::fromUtf8(point.label) + QString::number(point.value));
    }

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

void TForm1::receiveMeasurement(const quint8 *data)
{
    DrawScalePanels();
    SetLastRecv();
    appendProtocolLine(QStringLiteral("Messdaten empfangen"));

    const wire::MeasurementAnswer answer = wire::parseMeasurementAnswer(data);
    if (answer.lengthByte != wire::MeasurementAnswerLength) {
        appendProtocolLine(QStringLiteral("Länge NOK: Erwartet 29, empfangen: %1").arg(answer.lengthByte));
        noteTrendGap(tavix::live::TrendGap::Rejected);
        return;
    }
    if (answer.deviceType != wire::DeviceType) {
        appendProtocolLine(QStringLiteral("Gerätetyp NOK"));
        noteTrendGap(tavix::live::TrendGap::Rejected);
        return;
    }
    if (answer.formatVersion != wire::FormatVersion) {
        appendProtocolLine(QStringLiteral("Version NOK"));
        noteTrendGap(tavix::live::TrendGap::Rejected);
        return;
    }

    // Memo3 is set once per answer, through its document: every edit of the
    // memo lays out its text, and the edit would also move its cursor.
    const quint16 shownCrc = wire::frameCrc(BuildConfigFrame());
    if (shownCrc != answer.configCrc) {
        ui->Memo3->document()->setPlainText(QStringLiteral("CRC Stimmt NICHT mit Konfig überein"));
        appendProtocolLine(QStringLiteral("CRC Empfangen: ") + hex4(answer.configCrc));
        appendProtocolLine(QStringLiteral("CRC Konfig: ") + hex4(shownCrc));
        noteTrendGap(tavix::live::TrendGap::Rejected);
        LivePolling = false;
        ApplyLivePolling();
        if (Form3) {
            if (!Form3->isVisible())
                centreOver(Form3, this);
            Form3->showWarning();
        }
        return;
    }

    const wire::LiveSample &sample = answer.sample;
    const QStringList memo = {QStringLiteral("CRC Stimmt mit Konfig überein"),
                              QStringLiteral("Ohm: ") + QString::number(sample.resistanceRaw),
                              QStringLiteral("Temp: ") + tavix::formatGeneral(sample.temperatureRaw / 10.0),
                              QStringLiteral("LF UK: ") + QString::number(sample.conductivityRaw),
                              QStringLiteral("LF Komp.: ") + QString::number(sample.conductivityCompRaw)};
    ui->Memo3->document()->setPlainText(memo.join(QLatin1Char('\n')));
    appendProtocolLine(QStringLiteral("CRC Empfangen: ") + hex4(answer.checkValue));
    noteAcceptedSample(answer);
    ShowLiveSample(sample);
}

// The main window's side of the USB link: connection state and status texts,
// the commands sent on the user's actions, and the handling of every answer.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/numbertext.h"
#include "app/settingspages.h"
#include "device/EasyHID.h"
#include "device/devicelink.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/transfersession.h"
#include "device/wireformat.h"
#include "i18n/messages.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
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
    using tavix::device::DeviceLink;
    using tavix::device::ForcedOutputs;
    // The note of a forced output lies beside the journal.
    const QString note = QFileInfo(m_environment.journalPath).dir().filePath(QStringLiteral("outputs-forced.json"));
    m_link = new DeviceLink(*m_environment.port, note, this);
    // A measurement counts only with the checksum of the settings shown.
    m_link->setScreenCommand([this] { return wire::BuildConfigFrame(m_settings->read()); });
    connect(m_link, &DeviceLink::statusText, this, &TForm1::EasyHID1ShowStatus);
    connect(m_link, &DeviceLink::connectionChanged, this, &TForm1::EasyHID1ConnectionEvent);
    connect(m_link, &DeviceLink::reportReceived, this, &TForm1::showReception);
    connect(m_link, &DeviceLink::transferFinished, this, [this] {
        if (Form2)
            Form2->FinishOk();
    });
    connect(m_link, &DeviceLink::configurationRead, this, [this](const wire::ConfigBlock &block) {
        // The screen before is taken now: the dialog's closing changes nothing on it.
        const wire::ConfigBlock screenBefore = m_settings->block();
        applyReadConfiguration(block);
        emit deviceConfigurationShown(screenBefore, block);
    });
    connect(m_link, &DeviceLink::transferFailed, this, [this](tavix::device::Transfer transfer, const QString &text) {
        if (transfer != tavix::device::Transfer::Compare && Form2)
            Form2->FinishError(text);
    });
    connect(m_link, &DeviceLink::sampleRejected, this, [this] { noteTrendGap(tavix::live::TrendGap::Rejected); });
    connect(m_link, &DeviceLink::mismatch, this, &TForm1::showMismatch);
    connect(m_link, &DeviceLink::sampleAccepted, this, &TForm1::showAcceptedSample);

    connect(ui->BtnLesen, &QPushButton::clicked, this, &TForm1::BtnLesenClick);
    connect(ui->BtnSchreiben, &QPushButton::clicked, this, &TForm1::BtnSchreibenClick);
    connect(ui->BT0mA, &QPushButton::clicked, this, &TForm1::BT0mAClick);
    connect(ui->BT4mA, &QPushButton::clicked, this, &TForm1::BT4mAClick);
    connect(ui->BT10mA, &QPushButton::clicked, this, &TForm1::BT10mAClick);
    connect(ui->BT20mA, &QPushButton::clicked, this, &TForm1::BT20mAClick);
    connect(ui->BTmAMesswert, &QPushButton::clicked, this, &TForm1::BTmAMesswertClick);
    connect(ui->BtnGetVersion, &QPushButton::clicked, this, &TForm1::BtnGetVersionClick);

    // Shown while a test current is forced, and for a while after a release
    // of one that an earlier run left.
    m_forcedPanel = new QLabel(ui->StatusBar1);
    m_forcedPanel->setObjectName(QStringLiteral("StatusForced"));
    ui->StatusBar1->addPermanentWidget(m_forcedPanel);
    m_forcedPanel->hide();
    m_forcedNotice.setSingleShot(true);
    m_forcedNotice.setInterval(30000);
    connect(&m_forcedNotice, &QTimer::timeout, this, &TForm1::showForcedOutputs);
    ForcedOutputs *outputs = &m_link->outputs();
    connect(outputs, &ForcedOutputs::changed, this, &TForm1::showForcedOutputs);
    connect(outputs, &ForcedOutputs::released, this, [this](ForcedOutputs::Release how, const ForcedOutputs::Forcing &what) {
        switch (how) {
        case ForcedOutputs::Release::Leftover: {
            const QString line = QStringLiteral("Outputs released: %1 mA was left forced on %2 since %3")
                                     .arg(tavix::formatNumber(what.milliAmp(), 1), what.device.text(),
                                          what.since.toString(Qt::ISODate));
            appendProtocolLine(line);
            qWarning().noquote() << line;
            m_forcedPanel->setText(rs("unit1.rsfreigegebenfrueher").arg(tavix::formatNumber(what.milliAmp(), 1)));
            m_forcedPanel->setStyleSheet(QString());
            m_forcedPanel->show();
            m_forcedNotice.start();
            break;
        }
        case ForcedOutputs::Release::OnReturn:
        case ForcedOutputs::Release::Retried:
        case ForcedOutputs::Release::Sent:
            break; // a loop check says so in its window
        }
    });
}

tavix::device::TEasyHID *TForm1::easyHID() const
{
    return &m_link->transport();
}

void TForm1::showForcedOutputs()
{
    const tavix::device::ForcedOutputs &outputs = m_link->outputs();
    if (outputs.forcedNow()) {
        m_forcedNotice.stop();
        m_forcedPanel->setText(rs("loop.rsfest").arg(tavix::formatNumber(outputs.forcing()->milliAmp(), 1)));
        m_forcedPanel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
        m_forcedPanel->show();
    } else if (!m_forcedNotice.isActive()) {
        m_forcedPanel->hide();
    }
}

void TForm1::releaseOutputsBeforeExit()
{
    if (m_link)
        m_link->outputs().releaseBeforeExit();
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
    statusPanel(StatusPanel::Connection)->setToolTip(text);
}

void TForm1::EasyHID1ShowStatus(const QString &Status)
{
    appendProtocolLine(Status);
}

void TForm1::EasyHID1ConnectionEvent(bool Connectstate)
{
    if (Connectstate) {
        statusPanel(StatusPanel::Connection)->setText(rs("unit1.rsusb_verbunden"));
        statusPanel(StatusPanel::Device)->setText(m_link->knowledge().identity().product);
    } else {
        statusPanel(StatusPanel::Connection)->setText(rs("unit1.rsusb_getrennt"));
        statusPanel(StatusPanel::Device)->clear();
        noteTrendGap(tavix::live::TrendGap::Unplugged);
    }
}

// ---- Commands --------------------------------------------------------------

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
    const wire::Report frame = wire::BuildConfigFrame(m_settings->read());
    ui->Memo_Log->appendLines(tavix::device::commandLines(frame));
    return frame;
}

void TForm1::BtnLesenClick()
{
    if (!m_link->isConnected())
        return;
    CurrentFileName.clear();
    m_currentFileSha256.clear();
    statusPanel(StatusPanel::File)->setText(CurrentFileName);
    ui->Speichern1->setEnabled(false);
    StopLivePolling();
    m_link->read();
    showProgress(rs("unit1.rsleseconfig"));
}

void TForm1::BtnSchreibenClick()
{
    // A value typed without Enter is part of what is written.
    confirmPendingEdit();
    if (!m_link->isConnected())
        return;
    StopLivePolling();
    ui->Memo_Log->clear();
    m_link->write(BuildConfigFrame());
    showProgress(rs("unit1.rsschreibeconfig"));
}

void TForm1::sendOutputTest(quint8 tenthsOfMilliAmp)
{
    // Noted, so that no way out of the program leaves it forced.
    m_link->outputs().force(tenthsOfMilliAmp);
}

void TForm1::BT0mAClick() { sendOutputTest(0); }
void TForm1::BT4mAClick() { sendOutputTest(40); }
void TForm1::BT10mAClick() { sendOutputTest(100); }
void TForm1::BT20mAClick() { sendOutputTest(200); }

void TForm1::BTmAMesswertClick()
{
    m_link->outputs().release();
}

void TForm1::BtnGetVersionClick()
{
    m_link->requestVersion();
}

// ---- Answers ---------------------------------------------------------------
// The link decides what a report means; these apply it to the controls and
// dialogs.

void TForm1::EasyHID1RecvData(const quint8 *Data, qint64 Length)
{
    Q_UNUSED(Length); // every report is 64 bytes; the transport drops others
    m_link->receive(Data);
}

void TForm1::showReception(const tavix::device::Reception &reception, const QString &reportText)
{
    LastReportText = reportText;
    if (reception.isMeasurement()) {
        // Every measurement frame, accepted or not, clears the pointers and
        // shows its time.
        DrawScalePanels();
        SetLastRecv();
    }
    ui->Memo_Log->appendLines(reception.lines);
}

void TForm1::applyReadConfiguration(const wire::ConfigBlock &block)
{
    m_settings->apply(block);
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

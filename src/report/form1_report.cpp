// "Drucken" and "Report Setup" of the main window: choosing the template of
// the selected language and answering the report's variables from the
// controls.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "device/devicelink.h"
#include "device/wireformat.h"
#include "i18n/messages.h"
#include "journal/journal.h"
#include "loopcheck/loopcheck.h"
#include "report/frreport.h"
#include "report/reportvariables.h"

#include <QDir>
#include <QFileInfo>

using tavix::i18n::rs;

namespace {

// Only A to Z change; the code comes from a file name and stays as it is otherwise.
QString asciiLower(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

} // namespace

void TForm1::wireReportControls()
{
    frReport1 = new TfrReport(this);
    frReport1->setObjectName(QStringLiteral("frReport1"));
    frReport1->OnGetValue = [this](const QString &ParName, QVariant &ParValue) { frReport1GetValue(ParName, ParValue); };
    frReport1->templatesFolder = QDir(m_environment.programDir).filePath(QStringLiteral("reports"));
    frReport1->suggestPdfName = [this] {
        // The file's name ties the PDF to the configuration; else the device's.
        QString base = QFileInfo(CurrentFileName).completeBaseName();
        if (base.isEmpty())
            base = m_link->knowledge().identity().product;
        if (base.isEmpty())
            base = rs("unit1.rsname");
        return tavix::report::suggestedPdfName(base, QDate::currentDate());
    };
    connect(ui->BtnDrucken, &QPushButton::clicked, this, &TForm1::BtnDruckenClick);
    connect(ui->BtnReportEdit, &QToolButton::clicked, this, &TForm1::BtnReportEditClick);
}

QString TForm1::reportTemplatePath()
{
    const QDir folder(QDir(m_environment.programDir).filePath(QStringLiteral("reports")));
    // Without a selected language entry there is no code; the German
    // template is used, as the texts are German then unless the start
    // language chose another.
    const int selected = ui->Sprachwahl->currentIndex();
    const QString code = selected >= 0 ? asciiLower(ui->Sprachwahl->itemText(selected).left(2)) : QString();
    appendProtocolLine(QStringLiteral("SP:") + code);
    const QString own = folder.filePath(QStringLiteral("led_") + code + QStringLiteral(".lrf"));
    if (!code.isEmpty() && QFileInfo(own).isFile())
        return own;
    return folder.filePath(QStringLiteral("led_de.lrf"));
}

void TForm1::BtnDruckenClick()
{
    confirmPendingEdit();
    if (frReport1->LoadFromFile(reportTemplatePath()))
        frReport1->ShowReport();
}

void TForm1::BtnReportEditClick()
{
    const QString path = reportTemplatePath();
    // Unsaved changes of an open designer are settled first, so the designer
    // opens on the file as it is on disk after that.
    if (!frReport1->closeDesigner())
        return;
    if (frReport1->LoadFromFile(path))
        frReport1->DesignReport();
}

tavix::report::ReportControls TForm1::reportControls() const
{
    tavix::report::ReportControls c;
    c.deviceName = rs("unit1.rsname");
    // As the status bar shows it.
    c.currentFileName = QDir::toNativeSeparators(CurrentFileName);
    c.version = tavix::ReadFileVersion();
    c.fullScale = m_derived.fullScale;
    c.unitText = m_derived.unitText;
    c.zk1 = ui->RB_ZK_1->isChecked();
    c.zk01 = ui->RB_ZK_01->isChecked();
    c.zk001 = ui->RB_ZK_001->isChecked();
    c.cellConstantAdjust = ui->FSE_ZK->value();
    c.compNatural = ui->RB_TK_NAT->isChecked();
    c.linearCoefficient = ui->SE_TK_LIN->cleanText();
    c.ref20 = ui->RB_RT_20->isChecked();
    c.redMin = ui->FloatSpinEdit_r_min->cleanText();
    c.redMax = ui->FloatSpinEdit_r_max->cleanText();
    c.greenMin = ui->FloatSpinEdit_g_min->cleanText();
    c.greenMax = ui->FloatSpinEdit_g_max->cleanText();
    c.analog1Source = ui->CB_analog1_quelle->currentIndex();
    c.analog1Signal = ui->CB_Analog1Out->currentIndex();
    c.analog2Source = ui->CB_analog2_quelle->currentIndex();
    c.analog2Signal = ui->CB_Analog2Out->currentIndex();
    c.sourceConductivity = rs("unit1.rsquellelf");
    c.sourceTemperature = rs("unit1.rsquelletemp");

    c.printedAt = QDateTime::currentDateTime();
    c.connected = m_link->isConnected();
    if (c.connected)
        c.usbDevice = m_link->knowledge().identity();
    c.rangeText = ui->CB_Messbereich->currentText();
    c.configCrc = tavix::wire::configBlockFrom(deviceConfig()).crc();
    c.standing = m_link->knowledge().standingOf(c.configCrc);
    if (!CurrentFileName.isEmpty()) {
        c.fileSha256 = m_currentFileSha256;
        c.fileMatchesScreen = m_currentFileCrc == c.configCrc;
    }
    if (const std::optional<tavix::journal::JournalEntry> entry = latestLoopCheckEntry()) {
        c.loopCheck = tavix::report::ReportControls::LoopCheck{entry->time, tavix::loopcheck::resultLine(entry->loopCheck),
                                                              tavix::loopcheck::tableLines(entry->loopCheck),
                                                              entry->checksumAfter};
    }
    return c;
}

void TForm1::noteCurrentFile(const QByteArray &sha256, quint16 fileCrc)
{
    // The checksum of the values the file holds: once the screen's differs,
    // the printed hash is no longer the screen's.
    m_currentFileSha256 = QString::fromLatin1(sha256);
    m_currentFileCrc = fileCrc;
}

void TForm1::frReport1GetValue(const QString &ParName, QVariant &ParValue)
{
    // Answered afresh from the controls each time; nothing is kept.
    ParValue = tavix::report::variableValue(ParName, reportControls());
}

// "Drucken" and "Report Setup" of the main window: choosing the template of
// the selected language and answering the report's variables from the
// controls.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "app/settingspages.h"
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
    const tavix::DeviceConfig config = m_settings->read();
    const tavix::SettingsPages::Shown shown = m_settings->shown();
    c.fullScale = config.derived.fullScale;
    c.unitText = config.derived.unitText;
    c.zk1 = config.cellConstant == tavix::CellConstantChoice::ZK1;
    c.zk01 = config.cellConstant == tavix::CellConstantChoice::ZK01;
    c.zk001 = config.cellConstant == tavix::CellConstantChoice::ZK001;
    c.cellConstantAdjust = config.cellConstantAdjust;
    c.compNatural = config.compNatural;
    c.linearCoefficient = shown.linearCoefficient;
    c.ref20 = config.ref20;
    c.redMin = shown.redFrom;
    c.redMax = shown.redTo;
    c.greenMin = shown.greenFrom;
    c.greenMax = shown.greenTo;
    c.analog1Source = config.analog1Source;
    c.analog1Signal = config.analog1Signal;
    c.analog2Source = config.analog2Source;
    c.analog2Signal = config.analog2Signal;
    c.sourceConductivity = rs("unit1.rsquellelf");
    c.sourceTemperature = rs("unit1.rsquelletemp");

    c.printedAt = QDateTime::currentDateTime();
    c.connected = m_link->isConnected();
    if (c.connected)
        c.usbDevice = m_link->knowledge().identity();
    c.rangeText = shown.range;
    c.configCrc = m_settings->block().crc();
    c.standing = m_link->knowledge().standingOf(c.configCrc);
    if (!CurrentFileName.isEmpty()) {
        c.fileSha256 = m_currentFileSha256;
        c.fileMatchesScreen = m_currentFileCrc == c.configCrc;
    }
    const std::optional<tavix::journal::JournalEntry> entry =
        m_recordSources.latestLoopCheck && c.connected ? m_recordSources.latestLoopCheck() : std::nullopt;
    if (entry) {
        c.loopCheck = tavix::report::ReportControls::LoopCheck{entry->time, tavix::loopcheck::resultLine(entry->loopCheck),
                                                              tavix::loopcheck::tableLines(entry->loopCheck),
                                                              entry->checksumAfter};
    }
    if (m_recordSources.journalStand)
        c.journalStand = m_recordSources.journalStand();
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

// The "Datei" menu: saving the settings shown to a configuration file and
// loading them from one.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "app/rangetable.h"
#include "app/settingspages.h"
#include "configfile/configfile.h"
#include "journal/journalentry.h"
#include "i18n/messages.h"

#include <QDir>
#include <QLabel>

using tavix::i18n::rs;
namespace configfile = tavix::configfile;

void TForm1::wireConfigFileControls()
{
    connect(ui->Speichern1, &QAction::triggered, this, &TForm1::Speichern1Click);
    connect(ui->Speichernunter1, &QAction::triggered, this, &TForm1::Speichernunter1Click);
    connect(ui->ffnen1, &QAction::triggered, this, &TForm1::ffnen1Click);
}

TForm1::FileQuestion TForm1::configFileQuestion(FileQuestion::Kind kind) const
{
    const QAction *command = kind == FileQuestion::Kind::Open ? ui->ffnen1 : ui->Speichernunter1;
    return {kind, command->text().remove(QLatin1Char('&')), CurrentFileName,
            rs("unit1.rskonfigurationsdatei") + QStringLiteral(" (*.qob)")};
}

void TForm1::Speichern1Click()
{
    confirmPendingEdit(); // Ctrl+S leaves the focus in an edit being typed
    if (CurrentFileName.isEmpty())
        return;
    SaveAs(CurrentFileName);
}

void TForm1::Speichernunter1Click()
{
    confirmPendingEdit();
    const QString path = m_prompts.askFilePath(configFileQuestion(FileQuestion::Kind::Save));
    if (!path.isEmpty())
        SaveAs(path);
}

void TForm1::SaveAs(const QString &chosenPath)
{
    UpdatePanel(QStringLiteral("SaveAs"));
    const QString path = configfile::withFileExtension(chosenPath);
    QByteArray sha256;
    const configfile::FileResult result =
        configfile::saveConfiguration(path, tavix::ReadFileVersion(), m_settings->read(), &sha256);
    statusPanel(StatusPanel::Spare)->clear();
    if (!result.ok()) {
        // The path did not become the current file: "Speichern" still
        // writes where it wrote before.
        m_prompts.showMessage(configfile::fileProblemMessage("unit1.rsnichtgespeichert", path, result));
        return;
    }
    CurrentFileName = path;
    ui->Speichern1->setEnabled(true);
    statusPanel(StatusPanel::File)->setText(QDir::toNativeSeparators(CurrentFileName));
    noteCurrentFile(sha256, m_settings->block().crc());
    emit configurationFileSaved(path, sha256);
}

void TForm1::ffnen1Click()
{
    const QString path = m_prompts.askFilePath(configFileQuestion(FileQuestion::Kind::Open));
    if (path.isEmpty())
        return;

    // A refused file does not become the current file, or the next
    // "Speichern" would overwrite it with these settings.
    const configfile::LoadedConfiguration loaded = configfile::loadConfiguration(path);
    if (!loaded.ok()) {
        m_prompts.showMessage(configfile::refusalText(loaded, path));
        return;
    }
    const configfile::StoredConfiguration &stored = loaded.stored;

    CurrentFileName = path;
    statusPanel(StatusPanel::File)->setText(QDir::toNativeSeparators(CurrentFileName));
    ui->Speichern1->setEnabled(true);

    const QString programVersion = tavix::ReadFileVersion();
    if (stored.version != programVersion) {
        m_prompts.showMessage(rs("unit1.rsversionswarnung1") + QLatin1Char('\n')
                        + rs("unit1.rsversionswarnung2") + QStringLiteral(": ") + stored.version + QLatin1Char('\n')
                        + rs("unit1.rsversionswarnung3") + QStringLiteral(": ") + programVersion + QLatin1Char('\n')
                        + rs("unit1.rsversionswarnung4"));
    }

    const tavix::wire::ConfigBlock screenBefore = m_settings->block();
    m_settings->apply(stored.config);
    statusPanel(StatusPanel::Spare)->clear();
    UpdatePanel(QStringLiteral("ffnen1Click"));
    // The file's own values, before the range's limits clamped any of them:
    // a clamped value makes the screen differ from the file.
    tavix::DeviceConfig fileOwn = stored.config;
    fileOwn.measureResistance = m_settings->read().measureResistance; // not kept in files
    fileOwn.derived = tavix::applyRangeRules(fileOwn.rangeIndex, fileOwn.cellConstant, m_settings->derived()).derived;
    noteCurrentFile(loaded.sha256, tavix::wire::configBlockFrom(fileOwn).crc());
    emit configurationFileOpened(path, loaded.sha256, screenBefore);
}

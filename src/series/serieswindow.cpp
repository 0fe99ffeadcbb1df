/*
 * Builds a SeriesRun::Setup from the set-up controls, either from a configuration file that must
 * pass the same checks as opening it or from the screen's configuration through the Host, and
 * hands it to the run's start. After that the window only forwards the technician's input: tags
 * from the scanner field, the end button and the simulation button. Every emission of the run's
 * changed signal redraws the whole window from the run's state: enabled controls, the instruction,
 * the progress, the summary and the table. Escape and closing both go through mayClose. A running
 * series ends only after confirmation, and the window stays open while a write or read-back still
 * waits for its answer.
 */
#include "series/serieswindow.h"

#include "app/rangetable.h"
#include "compare/configfields.h"
#include "configfile/configfile.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "report/reportvariables.h"
#include "series/seriesrecord.h"
#include "ui_serieswindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>

using tavix::i18n::rs;
using tavix::series::SeriesRun;
using Stage = tavix::series::SeriesRun::Stage;

SeriesWindow::SeriesWindow(SeriesRun *run, Host host, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SeriesWindow>()), m_run(run), m_host(std::move(host))
{
    ui->setupUi(this);
    // Qt's parent ownership deletes the run together with the window; m_run stays a plain pointer
    // to it.
    m_run->setParent(this);
    m_prompts = Prompts::standard(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // Read from a distance while both hands hold a transmitter.
    QFont large = ui->LblAnweisung->font();
    // The factor scales the label's own size, so a 9-point label becomes 14.4 points.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    ui->LblAnweisung->setFont(large);
    QFont progress = ui->LblFortschritt->font();
    progress.setPointSizeF(progress.pointSizeF() * 1.3);
    progress.setBold(true);
    ui->LblFortschritt->setFont(progress);
    ui->Tabelle->horizontalHeader()->setStretchLastSection(true);
    ui->Tabelle->setWordWrap(true);
    ui->Tabelle->verticalHeader()->setVisible(false);
    ui->Ordner->setText(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));

    // A scanner's Enter belongs to the tag field: no button of the dialog
    // takes it (the simulation's would pull the device out mid-write).
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // Both flags are cleared because in a dialog an autoDefault button becomes the default
        // whenever it has focus, even when setDefault(false) was called.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Only the simulated transmitter can be told to plug in the next device.
    ui->BtnSimulation->setVisible(bool(m_host.simulateNextDevice));

    connect(ui->BtnStart, &QPushButton::clicked, this, &SeriesWindow::BtnStartClick);
    connect(ui->BtnBeenden, &QPushButton::clicked, this, &SeriesWindow::BtnBeendenClick);
    connect(ui->BtnDatei, &QPushButton::clicked, this, &SeriesWindow::BtnDateiClick);
    connect(ui->BtnOrdner, &QPushButton::clicked, this, &SeriesWindow::BtnOrdnerClick);
    connect(ui->BtnDrucken, &QPushButton::clicked, this, &SeriesWindow::BtnDruckenClick);
    connect(ui->BtnSimulation, &QPushButton::clicked, this, &SeriesWindow::BtnSimulationClick);
    // A barcode scanner types the tag and Enter.
    connect(ui->Messstelle, &QLineEdit::returnPressed, this, &SeriesWindow::TagEntered);
    // Choosing the file source without a path opens the picker at once. If it is cancelled,
    // BtnDateiClick checks the screen source again, so this route never leaves a file chosen with
    // no path.
    connect(ui->RB_Datei, &QRadioButton::toggled, this, [this](bool on) {
        if (on && ui->Datei->text().isEmpty())
            BtnDateiClick();
    });
    connect(m_run, &SeriesRun::changed, this, &SeriesWindow::showRun);
    // The first call shows the idle set-up hint and disables the controls of a running series
    // before the run has changed at all.
    showRun();
}

SeriesWindow::~SeriesWindow() = default;

SeriesWindow::SetupResult SeriesWindow::setupFromControls() const
{
    SetupResult result;
    SeriesRun::Setup &setup = result.setup;
    if (ui->RB_Datei->isChecked()) {
        const QString path = QDir::fromNativeSeparators(ui->Datei->text());
        if (path.isEmpty()) {
            result.problem = rs("series.rskeinedatei");
            return result;
        }
        // The reader and the refusals of "Öffnen".
        const tavix::configfile::LoadedConfiguration loaded = tavix::configfile::loadConfiguration(path);
        if (!loaded.ok()) {
            result.problem = tavix::configfile::refusalText(loaded, path);
            return result;
        }
        // The stored configuration is taken only after loading succeeded; every earlier refusal
        // returns a setup with its problem set.
        setup.config = loaded.stored.config;
        // The screen would clamp or move such values on "Öffnen"; a series
        // writes only what a technician could have seen and checked there.
        const QList<tavix::compare::Field> changed = tavix::compare::fieldsTheScreenWouldChange(setup.config);
        if (!changed.isEmpty()) {
            QStringList labels;
            for (const tavix::compare::Field field : changed)
                labels.append(tavix::compare::fieldLabel(field));
            // Each field the screen would alter adds its label, so two such fields read as "A, B"
            // in the message.
            result.problem = rs("series.rsdateiwerte").arg(labels.join(QStringLiteral(", ")));
            return result;
        }
        // The derived values are computed again from the range index and cell constant,
        // overwriting the ones stored in the file.
        setup.config.derived =
            tavix::applyRangeRules(setup.config.rangeIndex, setup.config.cellConstant, {}).derived;
        setup.configFile = path;
        setup.configFileSha256 = loaded.sha256;
    } else {
        // Without a screenConfig hook the series would write a default-constructed configuration.
        setup.config = m_host.screenConfig ? m_host.screenConfig() : tavix::DeviceConfig{};
    }
    // The folder is not checked here; start refuses an empty folder or one that does not exist.
    setup.folder = QDir::fromNativeSeparators(ui->Ordner->text().trimmed());
    setup.loopCheck = ui->CB_Schleifentest->isChecked();
    setup.technician = ui->Techniker->text().trimmed();
    // A count of 0 means the series takes as many devices as come.
    setup.count = ui->Anzahl->value();
    return result;
}

void SeriesWindow::BtnStartClick()
{
    const SetupResult result = setupFromControls();
    QString problem = result.problem;
    // The run is started only when the controls gave a complete setup; its own refusal is shown
    // the same way.
    if (problem.isEmpty())
        problem = m_run->start(result.setup);
    if (!problem.isEmpty()) {
        m_prompts.showMessage(problem);
        return;
    }
    // The previous series' summary line is cleared only once a new series has really started.
    // Focus goes to the tag field, where the scanner types.
    ui->LblUebersicht->clear();
    ui->Messstelle->setFocus();
}

void SeriesWindow::BtnBeendenClick()
{
    // finish refuses while a write or read-back waits; the series then goes on and the technician
    // is asked to wait.
    if (!m_run->finish())
        m_prompts.showMessage(rs("series.rswarten"));
}

void SeriesWindow::BtnDateiClick()
{
    tavix::FileQuestion question;
    question.kind = tavix::FileQuestion::Kind::Open;
    question.caption = rs("series.rsdateititel");
    question.suggestion = QDir::fromNativeSeparators(ui->Datei->text());
    question.filter = rs("unit1.rskonfigurationsdatei") + QStringLiteral(" (*.qob)");
    const QString path = m_prompts.askFilePath(question);
    if (path.isEmpty()) {
        // A cancelled picker keeps an earlier path and only falls back to the screen source when
        // no file was chosen before.
        if (ui->Datei->text().isEmpty())
            ui->RB_Bildschirm->setChecked(true);
        return;
    }
    ui->Datei->setText(QDir::toNativeSeparators(path));
    ui->RB_Datei->setChecked(true);
}

void SeriesWindow::BtnOrdnerClick()
{
    const QString folder = QFileDialog::getExistingDirectory(this, rs("series.rsordnertitel"),
                                                             QDir::fromNativeSeparators(ui->Ordner->text()));
    // An empty result means the dialog was cancelled, so the previous folder stays.
    if (!folder.isEmpty())
        ui->Ordner->setText(QDir::toNativeSeparators(folder));
}

tavix::report::ReportTemplate SeriesWindow::tablePage() const
{
    const SeriesRun::Setup &setup = m_run->setup();
    QStringList lines;
    // The date is printed in ISO form; a missing technician shows as a dash.
    lines << rs("series.rsseitedatum").arg(setup.date.toString(Qt::ISODate),
                                         setup.technician.isEmpty() ? QStringLiteral("–") : setup.technician);
    // The configuration is identified by the checksum of the block built from it, and by its file
    // or the screen as its source.
    lines << rs("series.rsseitekonfig")
                 .arg(tavix::series::checksumText(tavix::wire::configBlockFrom(setup.config).crc()),
                      setup.configFile.isEmpty() ? rs("series.rsbildschirm") : QDir::toNativeSeparators(setup.configFile));
    lines << rs("series.rsstand").arg(m_run->doneCount()).arg(m_run->failedCount());
    return tavix::series::seriesPage(m_run->rows(), {rs("series.rsseitetitel"), lines.join(QLatin1Char('\n'))});
}

void SeriesWindow::BtnDruckenClick()
{
    // Without a showPage hook the button does nothing.
    if (m_host.showPage)
        m_host.showPage(tablePage(), rs("series.rsseitetitel"));
}

void SeriesWindow::BtnSimulationClick()
{
    // A false result means the simulation has no further device to present.
    if (m_host.simulateNextDevice && !m_host.simulateNextDevice())
        m_prompts.showMessage(rs("series.rssimulationende"));
}

void SeriesWindow::TagEntered()
{
    // The field is cleared only when the run accepted the tag, so a rejected name stays for
    // correction.
    if (m_run->enterTag(ui->Messstelle->text()))
        ui->Messstelle->clear();
}

void SeriesWindow::showRun()
{
    const Stage stage = m_run->stage();
    const bool running = m_run->running();
    ui->GB_Einrichtung->setEnabled(!running);
    ui->BtnStart->setEnabled(!running);
    ui->BtnBeenden->setEnabled(running);
    // The tag field accepts input only while the run waits for a tag. It takes focus only while
    // the window is visible.
    ui->Messstelle->setEnabled(stage == Stage::Tag);
    if (stage == Stage::Tag && isVisible())
        ui->Messstelle->setFocus();
    ui->BtnDrucken->setEnabled(!m_run->rows().isEmpty());

    QString instruction = m_run->instruction();
    // An idle run has no instruction of its own, so the set-up hint is shown instead.
    if (stage == Stage::Idle)
        instruction = rs("series.rseinrichten");
    ui->LblAnweisung->setText(instruction);
    // A screen reader reads what the label shows.
    ui->LblAnweisung->setAccessibleName(instruction);
    const QString progress = m_run->progressText();
    ui->LblFortschritt->setText(progress);
    ui->LblFortschritt->setAccessibleName(progress);
    // The summary is set only once the series has finished; the next successful start clears it.
    if (stage == Stage::Finished) {
        const QString summary = m_run->summaryPath().isEmpty()
                                    ? m_run->summaryProblem()
                                    : rs("series.rsuebersicht").arg(QDir::toNativeSeparators(m_run->summaryPath()));
        ui->LblUebersicht->setText(summary);
        ui->LblUebersicht->setAccessibleName(summary);
    }
    showTable();
}

void SeriesWindow::showTable()
{
    const QList<tavix::series::DeviceRow> &rows = m_run->rows();
    ui->Tabelle->setHorizontalHeaderLabels(tavix::series::tableHeader());
    // The table is rebuilt completely on every change. setItem takes ownership of each new item
    // and deletes the one it replaces.
    ui->Tabelle->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = tavix::series::tableCells(rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Columns 3, 4 and 6 hold the read-back, the loop check and the result, as the
            // conditions pair them. Only the failed cell turns dark red, not the whole row.
            const bool bad = (c == 3 && rows[r].readBack == tavix::series::Check::Failed)
                             || (c == 4 && rows[r].loopCheck == tavix::series::Check::Failed)
                             || (c == 6 && rows[r].result == tavix::series::Result::Failed);
            if (bad)
                item->setForeground(QColor(0xb0, 0x00, 0x00));
            item->setToolTip(cells[c]);
            ui->Tabelle->setItem(r, c, item);
        }
    }
    // The result's reason wraps in its column; the others fit their texts.
    ui->Tabelle->resizeColumnsToContents();
    // Sizing to contents comes first; the result column then stretches over the remaining width so
    // its reason wraps.
    ui->Tabelle->horizontalHeader()->setSectionResizeMode(tavix::series::ResultColumn, QHeaderView::Stretch);
    ui->Tabelle->resizeRowsToContents();
    // The newest device, always the last row, is kept in view.
    if (!rows.isEmpty())
        ui->Tabelle->scrollToItem(ui->Tabelle->item(int(rows.size()) - 1, 0));
}

void SeriesWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        // retranslateUi resets the static texts; showRun then composes the run's instruction and
        // progress in the new language.
        showRun();
    }
    QDialog::changeEvent(event);
}

bool SeriesWindow::mayClose()
{
    // An idle or finished series lets the window close without asking.
    if (!m_run->running())
        return true;
    if (!m_prompts.confirm(rs("series.rsbeendenfrage"), rs("series.rsbeenden")))
        return false;
    // A cancelled question keeps the series running. Otherwise the window closes only if finish
    // succeeds, which fails while a write or read-back is pending.
    if (m_run->finish())
        return true;
    m_prompts.showMessage(rs("series.rswarten"));
    return false;
}

void SeriesWindow::reject()
{
    // Escape goes through the same confirmation as closing the window.
    if (mayClose())
        QDialog::reject();
}

void SeriesWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        // Ignoring the event keeps the window open and the series running.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

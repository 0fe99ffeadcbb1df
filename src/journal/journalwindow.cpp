/*
 * Shows the journal's records in a list, newest first, filtered by a device combo and an action
 * combo, with the chosen record's details in a second tree, and runs the chain check and the CSV
 * export. refresh() copies the journal's records into m_records and rebuilds the filters, then
 * fillList() builds m_shown and the list from them. The list rows and m_shown are built in the
 * same order, so a row's index is its record's index in m_shown. The combos and the list are
 * rebuilt with their signals blocked, and the details are redrawn explicitly afterwards.
 */
#include "journal/journalwindow.h"

#include "app/numbertext.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "journal/journalanchor.h"
#include "journal/journaltexts.h"
#include "tools/csv.h"
#include "ui_journalwindow.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using tavix::i18n::rs;
using namespace tavix::journal;

namespace {

// The order must match the column values each list item gets in fillList(); FileColumn is last,
// the stretched column, and is left out of the column resizing.
enum Column { TimeColumn, ActionColumn, DeviceColumn, UserColumn, ComputerColumn, ChecksumColumn, FileColumn };

// A device filter's entry: the device text; the "all" entry holds none.
QVariant deviceKey(const JournalEntry &entry)
{
    // Returned as a QVariant so fillList() can compare it with the device combo's item data; an
    // entry without device gives an empty but valid text, which matches its own combo entry and
    // not the "all" one.
    return deviceText(entry);
}

QString deviceShown(const QString &device)
{
    // The combo keeps the empty text as its item data; only the label shown changes.
    return device.isEmpty() ? rs("journal.rsohnegeraet") : device;
}

void addDetail(QTreeWidget *details, const QString &name, const QString &value)
{
    auto *item = new QTreeWidgetItem(details, {name, value});
    // The tool tip shows a value in full when the column cuts it off.
    item->setToolTip(1, value);
}

} // namespace

JournalWindow::JournalWindow(Journal *journal, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::JournalWindow>()), m_journal(journal)
{
    ui->setupUi(this);
    ui->Eintraege->header()->setStretchLastSection(true);
    ui->Details->header()->setStretchLastSection(true);
    ui->Splitter->setStretchFactor(0, 3);
    ui->Splitter->setStretchFactor(1, 2);

    m_prompts = Prompts::standard(this);

    // Changing either filter rebuilds the list, and a new current row redraws the details.
    connect(ui->CB_Geraet, &QComboBox::currentIndexChanged, this, &JournalWindow::fillList);
    connect(ui->CB_Aktion, &QComboBox::currentIndexChanged, this, &JournalWindow::fillList);
    connect(ui->Eintraege, &QTreeWidget::currentItemChanged, this, &JournalWindow::showDetails);
    connect(ui->BtnExport, &QPushButton::clicked, this, &JournalWindow::BtnExportClick);
    connect(ui->BtnKette, &QPushButton::clicked, this, &JournalWindow::BtnKetteClick);
    // Typed from the paper and Enter: checked at once.
    connect(ui->EditGedruckt, &QLineEdit::returnPressed, this, &JournalWindow::BtnKetteClick);
    connect(ui->BtnSchliessen, &QPushButton::clicked, this, &QDialog::close);
    refresh();
}

JournalWindow::~JournalWindow() = default;

// The filters must hold the new records' devices before fillList() reads them; showChainResult()
// reads m_checkedPrinted, which BtnKetteClick() sets before calling this.
void JournalWindow::refresh()
{
    m_records = m_journal->entries();
    fillFilters();
    fillList();
    showChainResult();
}

// The filters keep what was chosen; a device no longer seen falls back to all.
void JournalWindow::fillFilters()
{
    // The chosen data is read before clear() discards it; the blockers keep each clear() and
    // addItem() from calling fillList() on a half-built combo.
    const QVariant device = ui->CB_Geraet->currentData();
    const QVariant action = ui->CB_Aktion->currentData();
    const QSignalBlocker blockDevice(ui->CB_Geraet);
    const QSignalBlocker blockAction(ui->CB_Aktion);

    ui->CB_Geraet->clear();
    ui->CB_Geraet->addItem(rs("journal.rsallegeraete"));
    QStringList devices;
    for (const JournalRecord &r : std::as_const(m_records)) {
        const QString text = deviceText(r.entry);
        if (!devices.contains(text))
            devices.append(text);
    }
    devices.sort(Qt::CaseInsensitive);
    for (const QString &text : std::as_const(devices))
        ui->CB_Geraet->addItem(deviceShown(text), text);
    // findData() gives -1 for a device no longer in the records, and max() turns that into 0, the
    // "all" entry; with invalid data ("all" chosen, or the first fill) the index is 0 directly.
    ui->CB_Geraet->setCurrentIndex(std::max(0, device.isValid() ? ui->CB_Geraet->findData(device) : 0));

    ui->CB_Aktion->clear();
    // Unqualified AllActions here is the class constant -1; the loop below iterates
    // tavix::journal::AllActions, the journal's list of actions.
    ui->CB_Aktion->addItem(rs("journal.rsalleaktionen"), AllActions);
    for (Action a : tavix::journal::AllActions)
        ui->CB_Aktion->addItem(actionText(a), int(a));
    ui->CB_Aktion->setCurrentIndex(std::max(0, ui->CB_Aktion->findData(action.isValid() ? action : AllActions)));
}

void JournalWindow::fillList()
{
    // The selection stays on the same entry.
    QString selectedFile;
    qint64 selectedLine = -1;
    if (QTreeWidgetItem *item = ui->Eintraege->currentItem()) {
        const JournalRecord &r = m_shown.at(ui->Eintraege->indexOfTopLevelItem(item));
        selectedFile = r.file;
        // A pending record has no line yet, so -1 makes selectRecord() select nothing and the
        // fallback below picks a row.
        selectedLine = r.pending ? -1 : r.line;
    }

    const QVariant device = ui->CB_Geraet->currentData();
    const int action = ui->CB_Aktion->currentData().toInt();
    m_shown.clear();
    // Walking backwards gives newest first; invalid device data means all devices, and action -1
    // means all actions.
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (device.isValid() && deviceKey(it->entry) != device)
            continue;
        if (action != AllActions && int(it->entry.action) != action)
            continue;
        m_shown.append(*it);
    }

    // Blocked to the end of the function, so clearing and reselecting do not call showDetails() on
    // a half-built list; it is called once at the end.
    const QSignalBlocker block(ui->Eintraege);
    ui->Eintraege->clear();
    QList<QTreeWidgetItem *> items;
    for (const JournalRecord &r : std::as_const(m_shown)) {
        const JournalEntry &e = r.entry;
        auto *item = new QTreeWidgetItem(
            {displayTime(e.time), actionText(e.action), deviceText(e), e.user, e.computer, checksumsText(e),
             QFileInfo(e.path).fileName()});
        item->setToolTip(FileColumn, QDir::toNativeSeparators(e.path));
        const QString status = recordStatus(r);
        if (!status.isEmpty()) {
            // Waiting or after a break: told on every column, and set apart.
            for (int c = 0; c < item->columnCount(); ++c)
                item->setToolTip(c, status);
            // Replaces the file column's tip set just above, keeping the path below the status.
            item->setToolTip(FileColumn, status + QLatin1Char('\n') + QDir::toNativeSeparators(e.path));
            QFont font = ui->Eintraege->font();
            font.setItalic(true);
            for (int c = 0; c < item->columnCount(); ++c) {
                item->setFont(c, font);
                // Both kinds are italic; only a record after a break is red, a pending one is
                // merely waiting.
                if (!r.pending)
                    item->setForeground(c, QColor(0xB0, 0x00, 0x00));
            }
        }
        items.append(item);
    }
    ui->Eintraege->addTopLevelItems(items);
    // The file column is skipped because it stretches to fill the rest.
    for (int c = 0; c < FileColumn; ++c)
        ui->Eintraege->resizeColumnToContents(c);
    selectRecord(selectedFile, selectedLine);
    // When the previous entry is filtered out or pending, the newest shown row is chosen.
    if (!ui->Eintraege->currentItem() && !items.isEmpty())
        ui->Eintraege->setCurrentItem(items.first());
    showDetails();
}

void JournalWindow::selectRecord(const QString &file, qint64 line)
{
    // A negative line selects nothing; a record not found leaves the current row as it is.
    if (line < 0)
        return;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (!m_shown[i].pending && m_shown[i].file == file && m_shown[i].line == line) {
            ui->Eintraege->setCurrentItem(ui->Eintraege->topLevelItem(int(i)));
            ui->Eintraege->scrollToItem(ui->Eintraege->currentItem());
            return;
        }
    }
}

void JournalWindow::showDetails()
{
    // Cleared first, so an empty list leaves an empty details tree.
    ui->Details->clear();
    QTreeWidgetItem *item = ui->Eintraege->currentItem();
    if (!item)
        return;
    const JournalRecord &r = m_shown.at(ui->Eintraege->indexOfTopLevelItem(item));
    const JournalEntry &e = r.entry;
    QTreeWidget *d = ui->Details;
    if (e.continues)
        addDetail(d, rs("journal.rsfortsetzung"), continuationText(*e.continues));
    for (const Change &c : e.changes)
        addDetail(d, fieldLabelOf(c.field), changeText(c));
    for (const Setting &s : e.configuration)
        addDetail(d, fieldLabelOf(s.field), s.text);
    if (!e.path.isEmpty())
        addDetail(d, rs("journal.rscsvdatei"), QDir::toNativeSeparators(e.path));
    if (!e.sha256.isEmpty())
        addDetail(d, QStringLiteral("SHA-256"), e.sha256);
    if (!e.loopCheck.isEmpty()) {
        for (const QString &line : loopCheckLines(e.loopCheck))
            addDetail(d, rs("journal.rsschleifenpruefung"), line);
    }
    // A write with no changes but a configuration gets a heading row inserted at the very top,
    // above even the continuation.
    if (e.action == Action::Write && e.changes.isEmpty() && !e.configuration.isEmpty())
        d->insertTopLevelItem(0, new QTreeWidgetItem({rs("journal.rsganzekonfiguration"), QString()}));
    addDetail(d, rs("journal.rscsvzeit"), entryTimeText(e.time));
    // A pending record has no journal line yet, so its status replaces file and line; a written
    // but untrusted one gets its status after the position.
    if (r.pending)
        addDetail(d, rs("journal.rscsvjournal"), recordStatus(r));
    else
        addDetail(d, rs("journal.rscsvjournal"),
                  rs("journal.rsjournalzeile").arg(QDir::toNativeSeparators(r.file), tavix::formatNumber(double(r.line), 0))
                      + (r.trusted ? QString() : QStringLiteral(" – ") + recordStatus(r)));
    d->resizeColumnToContents(0);
}

void JournalWindow::showChainResult()
{
    // Starts from the journal's last verification; a printed position entered at the last check
    // adds, on a second line, the result of checking it, or a note that it could not be read.
    QString text = m_journal->verification().text();
    if (!m_checkedPrinted.isEmpty()) {
        const std::optional<PrintedAnchor> printed = parsePrintedAnchor(m_checkedPrinted);
        text += QLatin1Char('\n') + (printed ? checkAnchor(*m_journal, *printed).text() : rs("journal.rsgedrucktunlesbar"));
    }
    ui->LabelKette->setText(text);
}

void JournalWindow::BtnKetteClick()
{
    // Stored before refresh(), which puts the chain result in the label through showChainResult().
    m_checkedPrinted = ui->EditGedruckt->text().trimmed();
    const Verification &result = m_journal->verify();
    refresh();
    // Both filters go back to "all" under blockers so the list is rebuilt only once; the list's
    // own signals stay live, so selecting the broken row redraws its details.
    if (const JournalFile *broken = result.firstBroken()) {
        // The first broken entry is shown, whatever the filters hid.
        const QSignalBlocker blockDevice(ui->CB_Geraet);
        const QSignalBlocker blockAction(ui->CB_Aktion);
        ui->CB_Geraet->setCurrentIndex(0);
        ui->CB_Aktion->setCurrentIndex(0);
        fillList();
        selectRecord(broken->path, broken->firstBreak.line);
    }
}

void JournalWindow::BtnExportClick()
{
    // The last export's path is suggested again; an empty answer from the dialog cancels.
    const QString suggestion = m_exportPath.isEmpty() ? QDir::home().filePath(QStringLiteral("journal.csv")) : m_exportPath;
    QString path = m_prompts.askFilePath(
        {tavix::FileQuestion::Kind::Save, rs("journal.rsexporttitel"), suggestion, rs("journal.rscsvfilter")});
    if (path.isEmpty())
        return;
    path = tavix::tools::withCsvExtension(path);
    if (QFileInfo::exists(path) && !m_prompts.askOverwrite(path))
        return;
    // Oldest first, as a spreadsheet reads down.
    QList<JournalRecord> records(m_shown.crbegin(), m_shown.crend());
    QString reason;
    // On failure the message names path and reason, and the last export's label and fields stay as
    // they were.
    if (!writeJournalCsv(path, records, &reason)) {
        m_prompts.showMessage(rs("journal.rsexportfehler").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    // Kept so changeEvent() can rebuild the label in a new language and the next export suggests
    // the same path.
    m_exportPath = path;
    m_exportCount = records.size();
    ui->LabelExport->setText(rs("journal.rsexportiert").arg(tavix::formatNumber(double(m_exportCount), 0), QDir::toNativeSeparators(path)));
}

void JournalWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        // Everything the window composes, composed again in the new language.
        refresh();
        // m_exportCount starts at -1, so the label is rebuilt only after a successful export.
        if (m_exportCount >= 0)
            ui->LabelExport->setText(
                rs("journal.rsexportiert").arg(tavix::formatNumber(double(m_exportCount), 0), QDir::toNativeSeparators(m_exportPath)));
    }
    QDialog::changeEvent(event);
}

/*
 * Keeps a Comparison of up to three configuration blocks (screen, device, file) and rebuilds the
 * whole table from it after every change. The main window is reached only through the Host
 * callbacks. showComparison takes the screen block and may start a read, whose result arrives
 * later through deviceRead or deviceReadFailed. m_reading separates those answers from
 * deviceUnknown notices. m_noteKeys holds, per column, the message key of its note, so a language
 * change can render the note again; a column holding a block, or a literal reason, has a null key.
 * The take-over buttons pass a value through Host.takeOver and report whether the screen kept it.
 */
#include "compare/comparewindow.h"

#include "ui_comparewindow.h"

#include "app/windowplacement.h"
#include "configfile/configfile.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

using tavix::i18n::rs;
namespace compare = tavix::compare;
using compare::Column;
using compare::Field;

namespace {

// The take-over columns sit right of the column they copy from and get empty headings in refresh.
enum TableColumn { FieldColumn, ScreenColumn, DeviceColumn, TakeDeviceColumn, FileColumn, TakeFileColumn };

// The trailing return covers a value outside the enum.
int tableColumn(Column column)
{
    switch (column) {
    case Column::Screen:
        return ScreenColumn;
    case Column::Device:
        return DeviceColumn;
    case Column::File:
        return FileColumn;
    }
    return ScreenColumn;
}

// Background of cells marked as differing from the screen; refresh makes their text bold too.
const QColor DifferenceFill(0xff, 0xf0, 0xb3);

} // namespace

CompareWindow::CompareWindow(Host host, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CompareWindow>()), m_host(std::move(host))
{
    ui->setupUi(this);
    // Non-modal, so the main window stays usable; its edits reach the table through screenChanged.
    setModal(false);
    ui->Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->Tabelle->horizontalHeader()->setStretchLastSection(false);

    connect(ui->BtnGeraetLesen, &QPushButton::clicked, this, &CompareWindow::BtnGeraetLesenClick);
    connect(ui->BtnDatei, &QPushButton::clicked, this, &CompareWindow::BtnDateiClick);
    connect(ui->BtnSchreiben, &QPushButton::clicked, this, &CompareWindow::BtnSchreibenClick);
    connect(ui->BtnDrucken, &QPushButton::clicked, this, &CompareWindow::BtnDruckenClick);
    connect(ui->BtnSchliessen, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->CB_NurUnterschiede, &QCheckBox::toggled, this, &CompareWindow::refresh);

    m_prompts = Prompts::standard(this);

    // Both columns start empty with a keyed note, so their text follows later language changes.
    clearColumn(Column::Device, "compare.rsnichtgelesen");
    clearColumn(Column::File, "compare.rskeinedatei");
}

void CompareWindow::clearColumn(Column column, const char *noteKey)
{
    // Only the pointer is kept; changeEvent reads it again, so it has to outlive the window, as
    // the string literals passed here do.
    m_noteKeys[int(column)] = noteKey;
    m_comparison.clear(column, rs(noteKey));
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::showComparison(bool readDevice)
{
    setMessage(QString());
    // The screen block is taken fresh on every showing, since screenChanged ignores changes while
    // the window is hidden.
    m_comparison.setBlock(Column::Screen, m_host.screenBlock());
    refresh();
    tavix::showOver(this, parentWidget());
    if (readDevice)
        startRead();
}

void CompareWindow::screenChanged()
{
    // A hidden window takes the screen as it is when it is shown again.
    if (!isVisible())
        return;
    const tavix::wire::ConfigBlock screen = m_host.screenBlock();
    // An unchanged block skips the rebuild of the table and its buttons.
    if (m_comparison.block(Column::Screen) == screen)
        return;
    m_comparison.setBlock(Column::Screen, screen);
    refresh();
}

void CompareWindow::startRead()
{
    // An empty text means the read started; otherwise the text says why, and the device column
    // keeps what it had.
    const QString refused = m_host.readDevice();
    if (!refused.isEmpty()) {
        setMessage(refused);
        return;
    }
    // While this is set, deviceUnknown leaves the reading note alone and deviceReadFailed accepts
    // a failure.
    m_reading = true;
    clearColumn(Column::Device, "compare.rslese");
    refresh();
}

void CompareWindow::deviceRead(const tavix::wire::ConfigBlock &block)
{
    m_reading = false;
    // The key must be nulled because changeEvent calls clear for keyed columns, which would drop
    // this block.
    m_noteKeys[int(Column::Device)] = nullptr;
    m_comparison.setBlock(Column::Device, block);
    refresh();
}

void CompareWindow::deviceReadFailed(const QString &why)
{
    // A failure with no read of this window under way is ignored.
    if (!m_reading)
        return;
    m_reading = false;
    m_noteKeys[int(Column::Device)] = nullptr;
    // The reason is literal text, so the null key keeps it as given across language changes.
    m_comparison.clear(Column::Device, why);
    setMessage(why);
    refresh();
}

void CompareWindow::deviceUnknown(const QString &why)
{
    // The read under way will replace the column, so this notice is dropped.
    if (m_reading)
        return;
    m_noteKeys[int(Column::Device)] = nullptr;
    m_comparison.clear(Column::Device, why);
    refresh();
}

void CompareWindow::BtnGeraetLesenClick()
{
    setMessage(QString());
    startRead();
}

void CompareWindow::BtnDateiClick()
{
    const QString path =
        m_prompts.askFilePath({tavix::FileQuestion::Kind::Open, ui->BtnDatei->text().remove(QLatin1Char('&')).remove(QChar(0x2026)),
                               m_filePath, rs("unit1.rskonfigurationsdatei") + QStringLiteral(" (*.qob)")});
    // A cancelled dialog gives an empty path and changes nothing.
    if (!path.isEmpty())
        compareWithFile(path);
}

void CompareWindow::compareWithFile(const QString &path)
{
    // The path is kept even when loading fails, so the next dialog starts there; the print names
    // it only when a block loaded.
    m_filePath = path;
    setMessage(QString());
    const tavix::configfile::LoadedConfiguration loaded = tavix::configfile::loadConfiguration(path);
    m_noteKeys[int(Column::File)] = nullptr;
    if (loaded.ok()) {
        m_comparison.setBlock(Column::File, compare::blockOf(loaded.stored.config));
    } else {
        // The column says why; the whole text (with the path) goes below.
        const QString why = tavix::configfile::refusalText(loaded, path);
        // section(-1) keeps the text after the last newline; a one-line refusal stays whole.
        m_comparison.clear(Column::File, why.section(QLatin1Char('\n'), -1));
        setMessage(why);
    }
    refresh();
}

void CompareWindow::takeOver(Field field, Column from)
{
    const std::optional<tavix::wire::ConfigBlock> &source = m_comparison.block(from);
    // An empty source column does nothing.
    if (!source)
        return;
    m_host.takeOver(field, *source);
    // The screen is pulled now rather than on the settings' coalesced changed() signal, so the
    // comparison below sees this take-over's result.
    screenChanged();
    const tavix::wire::ConfigBlock screen = *m_comparison.block(Column::Screen);
    const QString label = compare::fieldLabel(field);
    // Equal values mean the field was taken as is; otherwise the message names the wanted and the
    // resulting value.
    if (compare::sameValue(field, *source, screen)) {
        setMessage(rs("compare.rsuebernommen").arg(label, compare::fieldText(field, screen)));
    } else {
        // The screen's rules (limits of its range, the LED rules, the cell
        // constants a range allows) made another value of it.
        setMessage(rs("compare.rsbegrenzt").arg(label, compare::fieldText(field, *source),
                                                compare::fieldText(field, screen)));
    }
}

void CompareWindow::BtnSchreibenClick()
{
    // Without a device block there is nothing to list the write's changes against.
    if (!m_comparison.block(Column::Device)) {
        setMessage(rs("compare.rserstlesen"));
        return;
    }
    const QList<compare::FieldChange> changes = m_comparison.changesOnWrite();
    if (changes.isEmpty()) {
        setMessage(rs("compare.rskeineaenderung"));
        return;
    }
    QString question = rs("compare.rsschreibenaendert");
    for (const compare::FieldChange &change : changes) {
        // One line per field, old device text then new screen text, e.g. "• Field: a → b".
        question += QStringLiteral("\n• ") + compare::fieldLabel(change.field) + QStringLiteral(": ") + change.oldText
            + QStringLiteral(" → ") + change.newText;
    }
    question += QStringLiteral("\n\n") + rs("compare.rsjetztschreiben");
    // Cancelling writes nothing.
    if (!m_prompts.confirm(question, rs("compare.rsschreiben")))
        return;
    // The device's new block reaches this window later through the device link, not through this
    // return value.
    if (!m_host.write())
        setMessage(rs("compare.rskeingeraet"));
}

void CompareWindow::BtnDruckenClick()
{
    const QString title = rs("compare.rstitel");
    const QDateTime now = QDateTime::currentDateTime();
    // The date in the system locale's long format, then the time as HH:mm.
    QStringList subtitle{rs("compare.rsstand").arg(QLocale::system().toString(now.date(), QLocale::LongFormat)
                                                   + QStringLiteral(", ") + now.toString(QStringLiteral("HH:mm")))};
    const QString device = m_host.deviceName();
    if (!device.isEmpty())
        subtitle << rs("compare.rsgeraet").arg(device);
    // The file line appears only when a file's block loaded, not after a refused file.
    if (m_comparison.block(Column::File))
        subtitle << rs("compare.rsdatei").arg(QDir::toNativeSeparators(m_filePath));
    const compare::Comparison::PageTexts texts{
        title,
        subtitle.join(QLatin1Char('\n')),
        rs("compare.rsfeld"),
        {rs("compare.rsbildschirm"), rs("compare.rsgeraetspalte"), rs("compare.rsdateispalte")},
        rs("compare.rspruefsumme")};
    // The page follows the same "only differences" choice as the table.
    m_host.showPage(m_comparison.page(texts, ui->CB_NurUnterschiede->isChecked()), title);
}

void CompareWindow::setMessage(const QString &text)
{
    ui->LabelMeldung->setText(text);
}

QString CompareWindow::message() const
{
    return ui->LabelMeldung->text();
}

void CompareWindow::refresh()
{
    QTableWidget *table = ui->Tabelle;
    const QString headings[] = {rs("compare.rsfeld"), rs("compare.rsbildschirm"), rs("compare.rsgeraetspalte"),
                                QString(), rs("compare.rsdateispalte"), QString()};
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels(QStringList(std::begin(headings), std::end(headings)));

    const QList<compare::ComparisonRow> rows = m_comparison.rows(ui->CB_NurUnterschiede->isChecked());
    // Rows away first, so their buttons go with them.
    table->setRowCount(0);
    // One extra row on top for the checksums; the field rows start at row 1.
    table->setRowCount(int(rows.size()) + 1);

    const auto cell = [table](int row, int column, const QString &text, bool marked) {
        auto *item = new QTableWidgetItem(text);
        if (marked) {
            item->setBackground(DifferenceFill);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        table->setItem(row, column, item);
    };

    // The checksums at the top, or why a column is empty.
    cell(0, FieldColumn, rs("compare.rspruefsumme"), false);
    for (Column c : {Column::Screen, Column::Device, Column::File}) {
        // Only the Device and File columns are marked, and only when both they and the screen hold
        // a block and the CRCs differ.
        const bool differs = c != Column::Screen && m_comparison.block(c) && m_comparison.block(Column::Screen)
            && m_comparison.block(c)->crc() != m_comparison.block(Column::Screen)->crc();
        cell(0, tableColumn(c), m_comparison.heading(c), differs);
    }

    for (int r = 0; r < rows.size(); ++r) {
        const compare::ComparisonRow &row = rows.at(r);
        cell(r + 1, FieldColumn, compare::fieldLabel(row.field), false);
        for (Column c : {Column::Screen, Column::Device, Column::File})
            cell(r + 1, tableColumn(c), row.texts[int(c)], row.differs[int(c)]);
        for (Column from : {Column::Device, Column::File}) {
            // A button only where that column differs from the screen and the field may be taken
            // over.
            if (!row.differs[int(from)] || !compare::canTakeOver(row.field))
                continue;
            auto *button = new QToolButton(table);
            button->setText(rs("compare.rsuebernehmen"));
            button->setToolTip(from == Column::Device ? rs("compare.rsvomgeraet") : rs("compare.rsausdatei"));
            // For example, field key X taken from the file gives "TakeXFile".
            button->setObjectName(QStringLiteral("Take%1%2").arg(compare::fieldKey(row.field),
                                                                  from == Column::Device ? QStringLiteral("Device")
                                                                                         : QStringLiteral("File")));
            const Field field = row.field;
            // field and from are captured by value, since row is a local of this rebuild.
            connect(button, &QToolButton::clicked, this, [this, field, from] { takeOver(field, from); });
            table->setCellWidget(r + 1, from == Column::Device ? TakeDeviceColumn : TakeFileColumn, button);
        }
    }
    table->resizeColumnsToContents();
    // "Schreiben…" needs a device block to list changes against.
    ui->BtnSchreiben->setEnabled(m_comparison.block(Column::Device).has_value());
}

void CompareWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        for (Column c : {Column::Device, Column::File}) {
            // Only keyed notes are rendered again; other columns keep their block or literal
            // reason.
            if (m_noteKeys[int(c)])
                m_comparison.clear(c, rs(m_noteKeys[int(c)]));
        }
        refresh();
    }
    // The base class still gets every event, the language change included.
    QDialog::changeEvent(event);
}

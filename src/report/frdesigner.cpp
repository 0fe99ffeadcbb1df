/*
 * Edits a report template on screen. DesignCanvas draws the page with item outlines and the
 * selection, and turns clicks, drags and arrow keys into grid-snapped moves and resizes of the
 * selected item. TfrDesigner owns the edited copy, m_template; the canvas holds a pointer to it
 * and reports through selectionChanged, itemChanged and deleteRequested. The side panel mirrors
 * the selected item in showSelection, guarded by m_filling so the controls' own signals do not
 * write back. applyPanel, applyColumns and applyCellText write edits into the item, refuse values
 * the page cannot take and name them in the notice line. Saving goes through report::saveTemplate;
 * Save As rewrites relative picture names for the new folder, and closing asks about unsaved
 * changes.
 */
#include "report/frdesigner.h"

#include "ui_frdesigner.h"

#include "app/numbertext.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "report/frreport.h"
#include "report/reportvariables.h"
#include "report/templatefile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>

#include <cmath>
#include <optional>

using tavix::i18n::rs;
namespace report = tavix::report;
using report::ItemKind;

namespace {

// Rounds a distance to the nearest whole multiple of DesignCanvas::Snap, so drags land on the
// grid; halfway values round away from zero, as std::round does.
double snapped(double mm)
{
    return std::round(mm / DesignCanvas::Snap) * DesignCanvas::Snap;
}

// Where a new item goes: below the selection, or near the top left.
QPointF placeForNew(const report::ReportTemplate &page, int selection)
{
    // A selection of -1, or an index past the end, falls back to the fixed spot at 20, 20.
    if (selection >= 0 && selection < page.items.size()) {
        const QRectF box = page.items[selection].bounds();
        // The new item starts 4 below the selection's bottom edge, but never lower than 10 above
        // the page's end, so it stays on the page.
        return {box.left(), std::min(box.bottom() + 4, report::PageHeight - 10)};
    }
    return {20, 20};
}

// "74; 50,5; 50": with the decimal comma of every other field, and a
// separator that cannot be taken for it.
QString widthsText(const QList<double> &columns)
{
    QStringList parts;
    for (const double width : columns)
        parts.append(tavix::formatGeneral(width));
    // The "; " joiner is the separator that parseWidths always splits on, so the shown text can be
    // read back unchanged.
    return parts.join(QStringLiteral("; "));
}

// Widths as typed: "80; 60,5" or "80, 60,5". A semicolon always separates;
// a comma separates where a blank or the end follows it, and is the decimal
// comma otherwise. A full stop is a decimal point as in the file.
std::optional<QList<double>> parseWidths(const QString &text)
{
    // Splits at every semicolon and at each comma followed by a blank or the end: "80, 60,5" gives
    // "80" and " 60,5", while "60,5" stays one part. Static, so the pattern is built only once.
    static const QRegularExpression separator(QStringLiteral(";|,(?=\\s|$)"));
    QList<double> widths;
    for (const QString &part : text.split(separator)) {
        double width = 0;
        // A full stop becomes a comma before parsing, so "60.5" and "60,5" both give 60.5; one
        // part that does not parse refuses the whole list.
        if (!tavix::parseDecimal(part.trimmed().replace(QLatin1Char('.'), QLatin1Char(',')), &width))
            return std::nullopt;
        widths.append(width);
    }
    return widths;
}

} // namespace

// ---- Canvas -------------------------------------------------------------

DesignCanvas::DesignCanvas(QWidget *parent) : ReportPageView(parent)
{
    // Strong focus lets the canvas receive the arrow and Delete keys after a click.
    setFocusPolicy(Qt::StrongFocus);
    // Without mouse tracking, Qt delivers mouseMoveEvent only while a button is held, which is the
    // only time a drag can be under way.
    setMouseTracking(false);
}

// The canvas keeps only a pointer and does not own the template. The selection is reset because
// old indexes mean nothing in a new item list; no selectionChanged is emitted here, so callers
// refresh their panels themselves.
void DesignCanvas::setTemplate(report::ReportTemplate *page)
{
    m_template = page;
    m_selection = -1;
    setPage(page);
}

void DesignCanvas::setSelection(int index)
{
    // Any index outside the item list becomes -1, meaning no selection.
    if (!m_template || index < -1 || index >= m_template->items.size())
        index = -1;
    // Setting the same selection again neither repaints nor emits, so listeners run only on a real
    // change.
    if (index == m_selection)
        return;
    m_selection = index;
    update();
    emit selectionChanged(index);
}

// The resize handle is a 10 by 10 pixel square centred on the item's bottom-right corner, or on a
// line's end point. It is empty when nothing is selected and for tables, whose size is not
// dragged.
QRectF DesignCanvas::handleRect() const
{
    if (!m_template || m_selection < 0)
        return {};
    const report::ReportItem &item = m_template->items[m_selection];
    if (item.kind == ItemKind::Table)
        return {};
    const QPointF corner = item.kind == ItemKind::Line ? QPointF(item.x2, item.y2) : item.bounds().bottomRight();
    // toWidget maps rectangles, so the corner is passed as a zero-size rectangle and its top-left
    // is read back.
    const QPointF at = toWidget(QRectF(corner, QSizeF())).topLeft();
    return QRectF(at - QPointF(5, 5), QSizeF(10, 10));
}

void DesignCanvas::paintOverlay(QPainter &painter)
{
    if (!m_template)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Every item's outline, so an empty text or a white box can be found.
    QPen outline(QColor(0x4f, 0x9d, 0xde, 120), 1, Qt::DotLine);
    painter.setPen(outline);
    for (const report::ReportItem &item : m_template->items) {
        // A line gets no outline, since its bounds would draw a box around it.
        if (item.kind != ItemKind::Line)
            painter.drawRect(toWidget(item.bounds()));
    }
    if (m_selection >= 0) {
        const report::ReportItem &item = m_template->items[m_selection];
        painter.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2));
        if (item.kind == ItemKind::Line) {
            painter.drawLine(toWidget(QRectF(QPointF(item.x, item.y), QSizeF())).topLeft(),
                             toWidget(QRectF(QPointF(item.x2, item.y2), QSizeF())).topLeft());
        } else {
            // The selection frame sits 2 pixels outside the item, so it does not hide the item's
            // own border.
            painter.drawRect(toWidget(item.bounds()).adjusted(-2, -2, 2, 2));
        }
        const QRectF handle = handleRect();
        // A table's handle is empty, so no square is drawn for it.
        if (!handle.isEmpty())
            painter.fillRect(handle, QColor(0x15, 0x65, 0xc0));
    }
    painter.restore();
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_template || event->button() != Qt::LeftButton)
        return;
    // The press point in page coordinates is the origin of every later drag delta.
    m_pressedAt = toPage(event->position());
    // The handle is tested before hit-testing items, so it wins even where it overlaps a
    // neighbouring item.
    if (handleRect().contains(event->position())) {
        m_drag = Drag::Resize;
    } else {
        setSelection(report::itemAt(*m_template, m_pressedAt));
        // A click on empty page clears the selection and starts no drag.
        m_drag = m_selection >= 0 ? Drag::Move : Drag::None;
    }
    // A snapshot of the item from before the drag; each move is computed from it, so snapping
    // never adds up errors across move events.
    if (m_selection >= 0)
        m_beforeDrag = m_template->items[m_selection];
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None || m_selection < 0)
        return;
    // The delta runs from the press point, not from the last event, and is then snapped.
    const QPointF delta = toPage(event->position()) - m_pressedAt;
    const double dx = snapped(delta.x());
    const double dy = snapped(delta.y());
    report::ReportItem item = m_beforeDrag;
    if (m_drag == Drag::Move) {
        report::moveItem(item, dx, dy);
    } else if (item.kind == ItemKind::Line) {
        // A line's end point is clamped to the page, so the resize cannot push it off.
        item.x2 = std::clamp(item.x2 + dx, 0.0, report::PageWidth);
        item.y2 = std::clamp(item.y2 + dy, 0.0, report::PageHeight);
    } else {
        // A box keeps at least MinItemSize and cannot grow past the page's right or bottom edge
        // from its current x and y.
        item.width = std::clamp(item.width + dx, report::MinItemSize, report::PageWidth - item.x);
        item.height = std::clamp(item.height + dy, report::MinItemSize, report::PageHeight - item.y);
    }
    // Mouse moves smaller than a snap step leave the item equal to its stored state, so nothing
    // repaints and nothing is marked modified.
    if (item == m_template->items[m_selection])
        return;
    m_template->items[m_selection] = item;
    update();
    emit itemChanged(m_selection);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // Any button's release ends the drag.
    m_drag = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Without a selection, keys go to the base view unchanged.
    if (!m_template || m_selection < 0) {
        ReportPageView::keyPressEvent(event);
        return;
    }
    // Shift gives BigStep; otherwise an arrow key nudges by one snap step.
    const double step = event->modifiers() & Qt::ShiftModifier ? BigStep : Snap;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    // Deletion is left to the designer, which owns the item list.
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    default:
        ReportPageView::keyPressEvent(event);
        return;
    }
    // The arrow-key nudge changes the stored item directly, without a drag snapshot.
    report::moveItem(m_template->items[m_selection], dx, dy);
    update();
    emit itemChanged(m_selection);
}

// ---- Designer window ----------------------------------------------------

TfrDesigner::TfrDesigner(TfrReport *report, QWidget *owner)
    : QWidget(owner, Qt::Window), ui(std::make_unique<Ui::TfrDesigner>()), m_report(report)
{
    ui->setupUi(this);
    m_canvas = new DesignCanvas;
    m_canvas->setObjectName(QStringLiteral("Canvas"));
    // The canvas points at the member m_template; openTemplate later assigns into that same
    // object, so the pointer stays valid for the designer's lifetime.
    m_canvas->setTemplate(&m_template);
    ui->CanvasScroll->setWidget(m_canvas);
    ui->CanvasScroll->setBackgroundRole(QPalette::Dark);
    ui->VariableList->addItems(report::variableNames());
    // The warning sign of a crossed variable no taller than its name.
    const int line = ui->VariableList->fontMetrics().height();
    ui->VariableList->setIconSize(QSize(line, line));
    // Runs after the icon size is set, so the warning icons come out at line height.
    describeVariables();
    ui->NoticeLabel->setStyleSheet(QStringLiteral("color: #b71c1c;"));
    ui->TableCells->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    wireControls();
    // With the first variable current, the hint line shows its description from the start.
    ui->VariableList->setCurrentRow(0);
    // Nothing is selected yet, so this shows the panel's empty state.
    showSelection();
}

TfrDesigner::~TfrDesigner() = default;

void TfrDesigner::wireControls()
{
    connect(ui->BtnAddText, &QPushButton::clicked, this, &TfrDesigner::BtnAddTextClick);
    connect(ui->BtnAddLine, &QPushButton::clicked, this, &TfrDesigner::BtnAddLineClick);
    connect(ui->BtnAddRect, &QPushButton::clicked, this, &TfrDesigner::BtnAddRectClick);
    connect(ui->BtnAddImage, &QPushButton::clicked, this, &TfrDesigner::BtnAddImageClick);
    connect(ui->BtnAddTable, &QPushButton::clicked, this, &TfrDesigner::BtnAddTableClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TfrDesigner::BtnDeleteClick);
    connect(ui->BtnPreview, &QPushButton::clicked, this, &TfrDesigner::BtnPreviewClick);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TfrDesigner::save);
    connect(ui->BtnSaveAs, &QPushButton::clicked, this, &TfrDesigner::saveAs);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->BtnInsertVariable, &QPushButton::clicked, this, &TfrDesigner::BtnInsertVariableClick);
    connect(ui->VariableList, &QListWidget::itemDoubleClicked, this, &TfrDesigner::BtnInsertVariableClick);
    connect(ui->BtnAddRow, &QPushButton::clicked, this, &TfrDesigner::BtnAddRowClick);
    connect(ui->BtnRemoveRow, &QPushButton::clicked, this, &TfrDesigner::BtnRemoveRowClick);
    connect(ui->BtnChooseImage, &QPushButton::clicked, this, &TfrDesigner::BtnChooseImageClick);
    // Ctrl+S or the platform's save key saves from anywhere in the window.
    new QShortcut(QKeySequence::Save, this, this, &TfrDesigner::save);

    // Every panel edit goes through applyPanel; showSelection's own setValue calls also arrive
    // there and are stopped by m_filling.
    for (QDoubleSpinBox *spin : {ui->SpinX, ui->SpinY, ui->SpinWidth, ui->SpinHeight, ui->SpinFontSize, ui->SpinRowHeight})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &TfrDesigner::applyPanel);
    connect(ui->AlignBox, &QComboBox::currentIndexChanged, this, &TfrDesigner::applyPanel);
    connect(ui->CheckBold, &QCheckBox::toggled, this, &TfrDesigner::applyPanel);
    connect(ui->TextEdit, &QPlainTextEdit::textChanged, this, &TfrDesigner::applyPanel);
    // Column widths are applied only when editing ends, since half-typed text such as "80," would
    // be refused on each keystroke.
    connect(ui->ColumnsEdit, &QLineEdit::editingFinished, this, &TfrDesigner::applyColumns);
    connect(ui->TableCells, &QTableWidget::cellChanged, this, &TfrDesigner::applyCellText);
    // Moving to another row shows that row's header flag; m_filling keeps the toggled handler
    // below from writing it back.
    connect(ui->TableCells, &QTableWidget::currentCellChanged, this, [this](int row) {
        const report::ReportItem *item = selected();
        m_filling = true;
        ui->CheckHeaderRow->setChecked(item && row >= 0 && row < item->rows.size() && item->rows[row].header);
        m_filling = false;
    });
    connect(ui->CheckHeaderRow, &QCheckBox::toggled, this, [this](bool header) {
        report::ReportItem *item = selected();
        const int row = ui->TableCells->currentRow();
        // Nothing is written while filling, for a row outside the table, or when the flag is
        // already as toggled.
        if (m_filling || !item || row < 0 || row >= item->rows.size() || item->rows[row].header == header)
            return;
        item->rows[row].header = header;
        // itemMoved marks the template modified, repaints and refreshes the panel.
        itemMoved(selectedItem());
    });

    connect(ui->VariableList, &QListWidget::currentItemChanged, this, &TfrDesigner::showVariableHint);
    // A new selection clears the old item's refusal notice before the panel is refilled.
    connect(m_canvas, &DesignCanvas::selectionChanged, this, [this] {
        setNotice(QString());
        showSelection();
    });
    connect(m_canvas, &DesignCanvas::itemChanged, this, &TfrDesigner::itemMoved);
    connect(m_canvas, &DesignCanvas::deleteRequested, this, &TfrDesigner::BtnDeleteClick);
}

void TfrDesigner::openTemplate(const report::ReportTemplate &page, const QString &fileName)
{
    m_template = page;
    m_fileName = fileName;
    // Setting the template again drops the selection, because indexes into the previous template
    // no longer apply.
    m_canvas->setTemplate(&m_template);
    m_canvas->setZoom(1.0);
    showSelection();
    setNotice(QString());
    // A freshly opened template counts as unmodified, so closing right away asks nothing.
    setModified(false);
    ui->StatusLabel->setText(QDir::toNativeSeparators(m_fileName));
}

report::ReportItem *TfrDesigner::selected()
{
    const int index = m_canvas->selection();
    // The pointer goes into m_template.items and must not be kept across an append or a removal,
    // which may move or drop the item.
    return index >= 0 && index < m_template.items.size() ? &m_template.items[index] : nullptr;
}

void TfrDesigner::setModified(bool modified)
{
    m_modified = modified;
    updateTitle();
}

void TfrDesigner::updateTitle()
{
    setWindowTitle(rs("unit1.rsreportdesigner") + QStringLiteral(" - ") + QFileInfo(m_fileName).fileName()
                   + (m_modified ? QStringLiteral(" *") : QString()));
}

void TfrDesigner::showSelection()
{
    const report::ReportItem *item = selected();
    // While m_filling is set, the setValue, setChecked and setText calls below trigger applyPanel,
    // applyCellText and the header handler, which return at once.
    m_filling = true;
    // With no item the kind counts as Text, so the empty text panel stays visible.
    const ItemKind kind = item ? item->kind : ItemKind::Text;
    const bool hasText = item && (kind == ItemKind::Text || kind == ItemKind::Table);
    const bool isLine = kind == ItemKind::Line;
    const bool isTable = kind == ItemKind::Table;
    ui->GroupItem->setEnabled(item != nullptr);
    ui->BtnDelete->setEnabled(item != nullptr);
    ui->TextPanel->setVisible(!item || kind == ItemKind::Text);
    ui->TablePanel->setVisible(item && isTable);
    ui->ImagePanel->setVisible(item && kind == ItemKind::Image);
    ui->SpinWidth->setEnabled(!isTable);
    ui->SpinHeight->setEnabled(!isTable);
    ui->SpinFontSize->setEnabled(hasText);
    ui->CheckBold->setEnabled(hasText);
    ui->AlignBox->setEnabled(item && kind == ItemKind::Text);
    // A line's size is the way to its end, which may point up or left.
    ui->SpinWidth->setMinimum(isLine ? -report::PageWidth : report::MinItemSize);
    ui->SpinHeight->setMinimum(isLine ? -report::PageHeight : report::MinItemSize);
    if (item) {
        const QRectF box = item->bounds();
        ui->SpinX->setValue(item->x);
        ui->SpinY->setValue(item->y);
        ui->SpinWidth->setValue(isLine ? item->x2 - item->x : box.width());
        ui->SpinHeight->setValue(isLine ? item->y2 - item->y : box.height());
        ui->SpinFontSize->setValue(item->fontSize);
        ui->CheckBold->setChecked(item->bold);
        ui->AlignBox->setCurrentIndex(int(item->align));
        // The text is replaced only when it differs. applyPanel calls showSelection after each
        // keystroke, and setPlainText would move the cursor back to the start.
        if (ui->TextEdit->toPlainText() != item->text)
            ui->TextEdit->setPlainText(item->text);
        ui->ImageSource->setText(item->source);
        if (isTable) {
            ui->ColumnsEdit->setText(widthsText(item->columns));
            ui->SpinRowHeight->setValue(item->rowHeight);
            QTableWidget *cells = ui->TableCells;
            // The current cell is saved because changing the row and column counts may move it.
            const int currentRow = cells->currentRow();
            const int currentColumn = cells->currentColumn();
            cells->setColumnCount(int(item->columns.size()));
            cells->setRowCount(int(item->rows.size()));
            for (int r = 0; r < item->rows.size(); ++r) {
                for (int c = 0; c < item->columns.size(); ++c) {
                    const QString text = c < item->rows[r].cells.size() ? item->rows[r].cells[c].text : QString();
                    // Existing cells are reused and their text set only when it differs, which
                    // keeps the editor from flickering while typing.
                    if (!cells->item(r, c))
                        cells->setItem(r, c, new QTableWidgetItem(text));
                    else if (cells->item(r, c)->text() != text)
                        cells->item(r, c)->setText(text);
                }
            }
            // The saved cell is put back within the new bounds, for example row 5 becomes row 3
            // once the table has four rows.
            cells->setCurrentCell(qBound(0, currentRow, cells->rowCount() - 1),
                                  qBound(0, currentColumn, cells->columnCount() - 1));
            const int row = cells->currentRow();
            // The header checkbox follows whichever row is current after the bounds are applied.
            ui->CheckHeaderRow->setChecked(row >= 0 && item->rows[row].header);
        }
    } else {
        ui->TextEdit->clear();
    }
    m_filling = false;
}

void TfrDesigner::applyPanel()
{
    report::ReportItem *item = selected();
    // Panel signals during filling, or with nothing selected, change nothing.
    if (m_filling || !item)
        return;
    // Edits go into a copy, so the item is replaced only if something really changed.
    report::ReportItem changed = *item;
    const QRectF was = item->bounds();
    changed.x = fieldValue(ui->SpinX, item->x);
    changed.y = fieldValue(ui->SpinY, item->y);
    if (changed.kind == ItemKind::Line) {
        // The start moves, the way to the end stays.
        changed.x2 = changed.x + fieldValue(ui->SpinWidth, item->x2 - item->x);
        changed.y2 = changed.y + fieldValue(ui->SpinHeight, item->y2 - item->y);
        // A line shorter than MinItemSize keeps its old direction and length, moved to the new
        // start.
        if (std::hypot(changed.x2 - changed.x, changed.y2 - changed.y) < report::MinItemSize) {
            changed.x2 = changed.x + (item->x2 - item->x);
            changed.y2 = changed.y + (item->y2 - item->y);
        }
    } else if (changed.kind != ItemKind::Table) {
        changed.width = fieldValue(ui->SpinWidth, was.width());
        changed.height = fieldValue(ui->SpinHeight, was.height());
    }
    changed.fontSize = fieldValue(ui->SpinFontSize, item->fontSize);
    changed.bold = ui->CheckBold->isChecked();
    // The alignment index is held to 0 to 2, the values cast to report::Align here.
    changed.align = static_cast<report::Align>(qBound(0, ui->AlignBox->currentIndex(), 2));
    if (changed.kind == ItemKind::Text)
        changed.text = ui->TextEdit->toPlainText();
    // The row height is tried on a copy of the table and taken only if the table then still fits
    // on the page; otherwise the old height stays.
    if (changed.kind == ItemKind::Table) {
        report::ReportItem resized = changed;
        resized.rowHeight = fieldValue(ui->SpinRowHeight, item->rowHeight);
        if (report::fitsOnPage(resized))
            changed.rowHeight = resized.rowHeight;
    }
    // keepOnPage may pull the item back within the page, and the check below detects exactly that.
    report::keepOnPage(changed);

    // Each field whose value the item did not take is named.
    const QRectF box = changed.bounds();
    const bool isLine = changed.kind == ItemKind::Line;
    const std::pair<QDoubleSpinBox *, double> fields[] = {
        {ui->SpinX, changed.x},
        {ui->SpinY, changed.y},
        {ui->SpinWidth, isLine ? changed.x2 - changed.x : box.width()},
        {ui->SpinHeight, isLine ? changed.y2 - changed.y : box.height()},
        {ui->SpinRowHeight, changed.rowHeight},
    };
    QStringList refused;
    for (const auto &[spin, taken] : fields) {
        // A field counts only when it is enabled, and the row height only for tables, since it is
        // not shown otherwise.
        const bool shown = spin->isEnabled() && (spin != ui->SpinRowHeight || changed.kind == ItemKind::Table);
        // A refused field shows a value the item did not take. For example, an X that keepOnPage
        // pulled back is named with the value typed.
        if (shown && fieldValue(spin, taken) != taken) {
            const auto *label = qobject_cast<QLabel *>(ui->PositionLayout->labelForField(spin));
            const auto *tableLabel = qobject_cast<QLabel *>(ui->ColumnsLayout->labelForField(spin));
            // The label is looked up in the position layout, then in the table layout, and its
            // ampersand mnemonic marker is removed.
            const QString name = (label ? label->text() : tableLabel ? tableLabel->text() : QString()).remove(QLatin1Char('&'));
            refused.append(name + QLatin1Char(' ') + spin->textFromValue(spin->value()));
        }
    }
    // Only a real change is stored and marks the template modified.
    if (changed != *item) {
        *item = changed;
        m_canvas->update();
        setModified(true);
    }
    setNotice(refused.isEmpty() ? QString() : rs("unit1.rsnichtuebernommen").arg(refused.join(QStringLiteral(", "))));
    // The panel shows the item as it is now.
    showSelection();
}

// With 1 decimal the tolerance is 0.05 plus 1e-9 for floating error: an item at 12.25 shown as
// 12.2 or 12.3 stays 12.25, while a typed 12.4 is taken.
double TfrDesigner::fieldValue(const QDoubleSpinBox *spin, double own)
{
    // A field rounds to its decimals: while it still shows the item's value,
    // that value stays as it is (a template may hold 12.25 mm).
    return std::abs(spin->value() - own) <= 0.5 * std::pow(10.0, -spin->decimals()) + 1e-9 ? own : spin->value();
}

void TfrDesigner::setNotice(const QString &text)
{
    ui->NoticeLabel->setText(text);
}

void TfrDesigner::describeVariables()
{
    for (int i = 0; i < ui->VariableList->count(); ++i) {
        QListWidgetItem *entry = ui->VariableList->item(i);
        // The description serves as the tooltip and, through showVariableHint, as the hint line.
        entry->setToolTip(report::variableDescription(entry->text()));
        // The crossed LED variables carry the other row than their names say.
        entry->setIcon(report::isCrossedVariable(entry->text()) ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                                                : QIcon());
    }
    // The hint is refreshed here too, since after a language change the current entry's tooltip is
    // new.
    showVariableHint();
}

void TfrDesigner::showVariableHint()
{
    const QListWidgetItem *current = ui->VariableList->currentItem();
    // The hint line repeats the current entry's tooltip, or stays empty without a current entry.
    ui->VariableHint->setText(current ? current->toolTip() : QString());
}

// The changed index is ignored; the panel always follows the canvas's current selection.
void TfrDesigner::itemMoved(int)
{
    setModified(true);
    m_canvas->update();
    showSelection();
}

void TfrDesigner::applyCellText(int row, int column)
{
    report::ReportItem *item = selected();
    // Edits from filling the grid, and cells of rows the item lacks, are ignored.
    if (m_filling || !item || item->kind != ItemKind::Table || row < 0 || row >= item->rows.size())
        return;
    QList<report::TableCell> &cells = item->rows[row].cells;
    // A row stored with fewer cells than columns is padded up to the edited column.
    while (cells.size() <= column)
        cells.append(report::TableCell());
    cells[column].text = ui->TableCells->item(row, column)->text();
    setModified(true);
    m_canvas->update();
}

void TfrDesigner::applyColumns()
{
    report::ReportItem *item = selected();
    if (m_filling || !item || item->kind != ItemKind::Table)
        return;
    const QString typed = ui->ColumnsEdit->text().trimmed();
    const std::optional<QList<double>> widths = parseWidths(typed);
    report::ReportItem changed = *item;
    QString refusal;
    // The list is refused if it does not parse, has more than MaxColumns widths, or holds a width
    // below 1 or above PageWidth; the message repeats the typed text and the limit.
    if (!widths || widths->size() > report::MaxColumns
        || std::any_of(widths->begin(), widths->end(), [](double w) { return w < 1 || w > report::PageWidth; })) {
        refusal = rs("unit1.rsspaltenungueltig").arg(typed).arg(report::MaxColumns);
    } else {
        changed.columns = *widths;
        for (report::TableRow &row : changed.rows) {
            // A column goes only when it is empty: its texts are not lost unseen.
            for (qsizetype c = widths->size(); c < row.cells.size() && refusal.isEmpty(); ++c) {
                if (!row.cells[c].text.isEmpty())
                    refusal = rs("unit1.rsspaltemittext").arg(typed).arg(c + 1);
            }
            // Cells beyond the new column count are cut from the copy only; on any refusal the
            // copy is dropped and the rows stay whole.
            if (row.cells.size() > widths->size())
                row.cells.resize(widths->size());
        }
        // A list that passes every other check can still be too wide for the page at the table's
        // position.
        if (refusal.isEmpty() && !report::fitsOnPage(changed))
            refusal = rs("unit1.rsspaltenzubreit").arg(typed);
    }
    if (refusal.isEmpty() && changed != *item) {
        // keepOnPage runs only on an accepted change, just before it replaces the item.
        report::keepOnPage(changed);
        *item = changed;
        setModified(true);
        m_canvas->update();
    }
    setNotice(refusal);
    showSelection(); // a width list the page does not take shows the old one again
}

void TfrDesigner::BtnAddRowClick()
{
    report::ReportItem *item = selected();
    if (!item || item->kind != ItemKind::Table)
        return;
    if (item->rows.size() >= report::MaxRows) {
        setNotice(rs("unit1.rskeinezeile").arg(report::MaxRows));
        return;
    }
    report::ReportItem changed = *item;
    // The new row goes below the current one; with no current row (-1) it goes to the top.
    const int at = ui->TableCells->currentRow() + 1;
    report::TableRow row;
    row.cells.resize(changed.columns.size());
    changed.rows.insert(qBound(0, at, int(changed.rows.size())), row);
    // A row that would push the table past the page is refused with the same message as the row
    // limit.
    if (!report::fitsOnPage(changed)) {
        setNotice(rs("unit1.rskeinezeile").arg(report::MaxRows));
        return;
    }
    setNotice(QString());
    report::keepOnPage(changed);
    *item = changed;
    setModified(true);
    m_canvas->update();
    showSelection();
    // The new row becomes the current cell, held within the refreshed grid.
    ui->TableCells->setCurrentCell(qBound(0, at, ui->TableCells->rowCount() - 1), 0);
}

void TfrDesigner::BtnRemoveRowClick()
{
    report::ReportItem *item = selected();
    const int row = ui->TableCells->currentRow();
    if (!item || item->kind != ItemKind::Table || row < 0 || row >= item->rows.size())
        return;
    // A table always keeps at least one row.
    if (item->rows.size() <= 1) {
        setNotice(rs("unit1.rsletztezeile"));
        return;
    }
    setNotice(QString());
    item->rows.removeAt(row);
    setModified(true);
    m_canvas->update();
    showSelection();
}

void TfrDesigner::addItem(const report::ReportItem &item)
{
    m_template.items.append(item);
    setModified(true);
    // Selecting the new last item emits selectionChanged, which clears the notice and fills the
    // panel.
    m_canvas->setSelection(int(m_template.items.size()) - 1);
    m_canvas->update();
    showSelection();
}

void TfrDesigner::BtnAddTextClick()
{
    const QPointF at = placeForNew(m_template, m_canvas->selection());
    report::ReportItem item = report::newItem(ItemKind::Text, at.x(), at.y());
    // A new text item starts with a placeholder text, so its box has something to show.
    item.text = rs("unit1.rsneuertext");
    addItem(item);
}

void TfrDesigner::BtnAddLineClick()
{
    const QPointF at = placeForNew(m_template, m_canvas->selection());
    addItem(report::newItem(ItemKind::Line, at.x(), at.y()));
}

void TfrDesigner::BtnAddRectClick()
{
    const QPointF at = placeForNew(m_template, m_canvas->selection());
    addItem(report::newItem(ItemKind::Rect, at.x(), at.y()));
}

void TfrDesigner::BtnAddTableClick()
{
    const QPointF at = placeForNew(m_template, m_canvas->selection());
    addItem(report::newItem(ItemKind::Table, at.x(), at.y()));
}

void TfrDesigner::BtnAddImageClick()
{
    const QPointF at = placeForNew(m_template, m_canvas->selection());
    report::ReportItem item = report::newItem(ItemKind::Image, at.x(), at.y());
    // An image item is added only once a readable picture has been chosen.
    if (pickImage(item))
        addItem(item);
}

void TfrDesigner::BtnChooseImageClick()
{
    report::ReportItem *item = selected();
    if (item && item->kind == ItemKind::Image && pickImage(*item)) {
        setModified(true);
        m_canvas->update();
        showSelection();
    }
}

bool TfrDesigner::pickImage(report::ReportItem &item)
{
    // The file dialog starts in the template's folder, and picture names are made relative to that
    // folder.
    const QString folder = m_template.folder;
    const QString path = m_report->askFilePath(this, TfrReport::FileKind::Image,
                                               ui->BtnChooseImage->text().remove(QLatin1Char('&')), folder);
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    // Auto-transform applies the orientation stored in the image file, so photos come out upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_report->showMessage(this, rs("unit1.rsbildnichtlesbar") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                                        + QLatin1Char('\n') + reader.errorString());
        return false;
    }
    // The name stored in the template comes from pictureName; the decoded image is kept on the
    // item for drawing.
    item.source = pictureName(QFileInfo(path).absoluteFilePath(), folder);
    item.image = image;
    return true;
}

void TfrDesigner::BtnDeleteClick()
{
    const int index = m_canvas->selection();
    if (index < 0)
        return;
    // The selection is cleared before removal, so no signal or repaint runs with an index past the
    // end.
    m_canvas->setSelection(-1);
    m_template.items.removeAt(index);
    setModified(true);
    m_canvas->update();
    showSelection();
}

void TfrDesigner::BtnInsertVariableClick()
{
    const QListWidgetItem *chosen = ui->VariableList->currentItem();
    if (!chosen)
        return;
    // A variable is inserted as its name in square brackets.
    const QString token = QLatin1Char('[') + chosen->text() + QLatin1Char(']');
    report::ReportItem *item = selected();
    if (item && item->kind == ItemKind::Text) {
        ui->TextEdit->insertPlainText(token); // applyPanel takes it over
        ui->TextEdit->setFocus();
    } else if (item && item->kind == ItemKind::Table) {
        QTableWidget *cells = ui->TableCells;
        // With no current cell, the token goes into the first row and column.
        const int row = qMax(0, cells->currentRow());
        const int column = qMax(0, cells->currentColumn());
        // The cell's new text raises cellChanged, and applyCellText stores it in the item.
        if (QTableWidgetItem *cell = cells->item(row, column))
            cell->setText(cell->text() + token); // applyCellText takes it over
    } else {
        // Without a text or table selected, the token becomes a new text item of its own.
        const QPointF at = placeForNew(m_template, m_canvas->selection());
        report::ReportItem text = report::newItem(ItemKind::Text, at.x(), at.y());
        text.text = token;
        addItem(text);
    }
}

void TfrDesigner::BtnPreviewClick()
{
    // The preview uses the template in memory, so unsaved edits show.
    m_report->showPrepared(m_template, QFileInfo(m_fileName).fileName());
}

QString TfrDesigner::picturePath(const QString &source) const
{
    // A name kept for the templates folder, in a template saved elsewhere.
    const QString templates = m_report->templatesFolder;
    // This only applies when the template lives outside the templates folder, and a name is taken
    // from there only if it stays inside that folder and the file exists.
    if (!templates.isEmpty() && QDir(m_template.folder) != QDir(templates)) {
        const QString there = QDir(templates).absoluteFilePath(source);
        if (isUnder(there, templates) && QFileInfo(there).isFile())
            return QDir::cleanPath(there);
    }
    // Otherwise the name is resolved against the template's own folder.
    return QDir::cleanPath(QDir(m_template.folder).absoluteFilePath(source));
}

QString TfrDesigner::pictureName(const QString &path, const QString &folder) const
{
    // A template saved elsewhere is there to be copied into the templates
    // folder: a picture of that folder keeps its name as seen from it, any
    // other picture its full path, so the copy finds both. In the
    // templates folder itself a name is relative and moves with the folder.
    const QString templates = m_report->templatesFolder;
    // Without a templates folder, the name is relative to the given folder, or the full path when
    // that folder is empty.
    if (templates.isEmpty())
        return folder.isEmpty() ? path : QDir(folder).relativeFilePath(path);
    // A picture inside the templates folder, or any picture of a template saved there, is named
    // relative to the templates folder.
    if (isUnder(path, templates) || QDir(folder) == QDir(templates))
        return QDir(templates).relativeFilePath(path);
    // Any other picture keeps its absolute path.
    return path;
}

bool TfrDesigner::isUnder(const QString &path, const QString &folder)
{
    // For folder /a/r, /a/r/img/x.png gives "img/x.png" (inside) and /a/x.png gives "../x.png"
    // (outside); on another Windows drive relativeFilePath returns an absolute path, which the
    // last test rejects.
    const QString inside = QDir(folder).relativeFilePath(path);
    return !inside.isEmpty() && !inside.startsWith(QLatin1String("../")) && inside != u".." && QFileInfo(inside).isRelative();
}

bool TfrDesigner::writeTo(const QString &fileName)
{
    QString reason;
    // The message names the file and saveTemplate's reason; the template in memory is left as it
    // was.
    if (!report::saveTemplate(fileName, m_template, &reason)) {
        m_report->showMessage(this, rs("unit1.rsvorlagenichtgespeichert") + QLatin1Char('\n')
                                        + QDir::toNativeSeparators(fileName) + QLatin1Char('\n') + reason);
        return false;
    }
    return true;
}

bool TfrDesigner::save()
{
    // A template with no file name yet is saved through Save As.
    if (m_fileName.isEmpty())
        return saveAs();
    if (!writeTo(m_fileName))
        return false;
    // The modified mark is cleared only after a successful write.
    setModified(false);
    return true;
}

bool TfrDesigner::saveAs()
{
    QString fileName = m_report->askFilePath(this, TfrReport::FileKind::Template,
                                             ui->BtnSaveAs->text().remove(QLatin1Char('&')), m_fileName);
    if (fileName.isEmpty())
        return false;
    // ".lrf" is appended unless the name already ends in it, in any letter case.
    if (!fileName.endsWith(QLatin1String(".lrf"), Qt::CaseInsensitive))
        fileName += QLatin1String(".lrf");
    // A copy is rewritten for the new folder: each relative picture name is resolved from the old
    // place and named again from the new one; absolute names stay.
    report::ReportTemplate moved = m_template;
    const QDir newFolder(QFileInfo(fileName).absolutePath());
    for (report::ReportItem &item : moved.items) {
        if (item.kind == ItemKind::Image && QFileInfo(item.source).isRelative())
            item.source = pictureName(picturePath(item.source), newFolder.absolutePath());
    }
    moved.folder = newFolder.absolutePath();
    // The old template is kept so that a failed write leaves the designer as it was, with folder
    // and picture names matching the old file.
    const report::ReportTemplate kept = m_template;
    m_template = moved;
    if (!writeTo(fileName)) {
        m_template = kept;
        return false;
    }
    // Only after a successful write does the designer switch to the new file name.
    m_fileName = QFileInfo(fileName).absoluteFilePath();
    ui->StatusLabel->setText(QDir::toNativeSeparators(m_fileName));
    setModified(false);
    showSelection();
    return true;
}

void TfrDesigner::closeEvent(QCloseEvent *event)
{
    if (m_modified) {
        // Save that fails, or a Save As whose dialog is cancelled, keeps the window open.
        switch (m_report->askSaveChanges(this, rs("unit1.rsvorlagegeaendert"))) {
        case QMessageBox::Save:
            if (!save()) {
                event->ignore();
                return;
            }
            break;
        case QMessageBox::Discard:
            // Discarding clears the modified mark, so no later check asks again.
            setModified(false);
            break;
        default:
            // Any other answer, such as cancel, keeps the window open.
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TfrDesigner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        updateTitle();
        // The variable tooltips and hint depend on the language, so they are built again.
        describeVariables();
    }
    QWidget::changeEvent(event);
}

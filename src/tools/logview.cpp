/*
 * Shows a LogLines ring through a list model that copies lines only when asked. While the view is
 * visible, each append starts a 50 ms timer. When the timer fires, or when the view is shown,
 * showNewLines refreshes the row size if needed and lets the model follow the ring; if the view
 * was at the bottom, it stays there. While the view is hidden, the model is not updated, except
 * that rows the ring has already dropped are released. All rows share one size hint, taken from
 * the longest line since the last clear.
 */
#include "tools/logview.h"

#include "i18n/messages.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <deque>

using tavix::i18n::rs;
using tavix::tools::LogLines;

// The rows the list knows of: a copy of a stretch of the log's lines (the
// copies share their text with the log). It follows the log only when asked,
// in one step, so the list's layout runs once per batch instead of per line.
class LogLinesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // This is a flat list, so only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_rows[std::size_t(index.row())];
        // Every row reports the same size, which fits the uniform item sizes set on the view.
        if (role == Qt::SizeHintRole)
            return m_rowSize;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Every row has this size, wide enough for the longest line.
    void setRowSize(QSize size)
    {
        if (size == m_rowSize)
            return;
        m_rowSize = size;
        // All rows are announced as changed so that the view lays them out again at the new width.
        if (!m_rows.empty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::SizeHintRole});
    }

    // True when there are rows and the log has dropped all of them.
    bool onlyRowsBefore(quint64 firstKept) const { return !m_rows.empty() && m_first + m_rows.size() <= firstKept; }

    // Removing all rows at once is a model reset, and shrink_to_fit returns the deque's memory.
    void dropAll()
    {
        if (m_rows.empty())
            return;
        beginResetModel();
        m_rows.clear();
        m_rows.shrink_to_fit();
        endResetModel();
    }

    // Makes the rows the lines of `lines`: drops from the top what the log
    // has dropped, adds at the bottom what it has added.
    void follow(const LogLines &lines)
    {
        // rowsEnd is the running number just past the last row.
        const quint64 rowsEnd = m_first + m_rows.size();
        // For example, with rows 100 to 149 and a log that now starts at 150, nothing overlaps, so
        // the rows are rebuilt from the log. After LogLines::clear, firstNumber equals endNumber,
        // so this path also empties the rows.
        if (m_rows.empty() || lines.firstNumber() >= rowsEnd) {
            // Nothing shown is still in the log: start afresh.
            if (m_rows.empty() && lines.isEmpty()) {
                // With nothing shown and nothing to show, only m_first moves, so that later
                // numbers line up without a reset.
                m_first = lines.firstNumber();
                return;
            }
            beginResetModel();
            m_rows.clear();
            for (qsizetype i = 0; i < lines.size(); ++i)
                m_rows.push_back(lines.at(i));
            m_first = lines.firstNumber();
            endResetModel();
            return;
        }
        if (lines.firstNumber() > m_first) {
            // With m_first at 100 and the log now starting at 130, 30 rows (rows 0 to 29) are
            // removed from the top.
            const auto gone = qsizetype(lines.firstNumber() - m_first);
            beginRemoveRows({}, 0, int(gone) - 1);
            m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
            m_first += quint64(gone);
            endRemoveRows();
        }
        if (lines.endNumber() > rowsEnd) {
            const int firstRow = int(m_rows.size());
            // With rowsEnd at 150 and endNumber at 160, ten rows are inserted at the bottom.
            beginInsertRows({}, firstRow, firstRow + int(lines.endNumber() - rowsEnd) - 1);
            for (quint64 number = rowsEnd; number < lines.endNumber(); ++number)
                m_rows.push_back(lines.byNumber(number));
            endInsertRows();
        }
    }

private:
    std::deque<QString> m_rows;
    // This value is meaningful only together with m_rows; row i has running number m_first + i.
    quint64 m_first = 0; // running number of the first row
    QSize m_rowSize;
};

LogView::LogView(QWidget *parent)
    : QListView(parent), m_lines(10000), m_model(new LogLinesModel(this))
{
    setModel(m_model);
    // Uniform sizes let the view take the size of one row for all of them, so layout does not grow
    // with the line count.
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

LogView::~LogView() = default;

void LogView::setMaximumLineCount(int lines)
{
    m_lines.setCapacity(lines);
    // While hidden, the model catches up at the next show event.
    if (isVisible())
        showNewLines();
}

void LogView::appendLine(const QString &line)
{
    m_lines.append(line);
    lineAdded(line);
}

void LogView::appendLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        m_lines.append(line);
        lineAdded(line);
    }
}

void LogView::lineAdded(const QString &line)
{
    // The row width follows the longest line since the last clear, even after that line has left
    // the ring.
    if (line.size() > m_longestLine.size()) {
        m_longestLine = line;
        m_rowSizeStale = true;
    }
    if (isVisible()) {
        // A running timer is not restarted, so a steady stream of appends still reaches the list
        // within 50 ms of the first line in a batch.
        if (!m_showTimer.isActive())
            m_showTimer.start(ShowDelayMs, this);
    } else if (m_model->onlyRowsBefore(m_lines.firstNumber())) {
        // The hidden list holds only lines the log has dropped: let them go.
        m_model->dropAll();
    }
}

void LogView::clear()
{
    m_lines.clear();
    m_longestLine.clear();
    m_rowSizeStale = true;
    m_showTimer.stop();
    // The model follows at once, even while the view is hidden, so no rows for cleared lines stay
    // behind.
    m_model->follow(m_lines);
}

void LogView::showNewLines()
{
    m_showTimer.stop();
    if (m_rowSizeStale)
        updateRowSize();
    QScrollBar *bar = verticalScrollBar();
    // This is checked before the rows change. A user who has scrolled up keeps their position; one
    // at the bottom follows new lines.
    const bool followEnd = bar->value() == bar->maximum();
    m_model->follow(m_lines);
    if (followEnd)
        scrollToBottom();
}

void LogView::updateRowSize()
{
    m_rowSizeStale = false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A blank stands in for an empty log, so the row still has the height of one line of text.
    option.text = m_longestLine.isEmpty() ? QStringLiteral(" ") : m_longestLine;
    option.features |= QStyleOptionViewItem::HasDisplay;
    QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // Room for the text margins of the item and a little slack at the end.
    size.rwidth() += 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    m_model->setRowSize(size);
}

QString LogView::selectedText() const
{
    QModelIndexList selected = selectionModel()->selectedRows();
    // selectedRows comes in selection order; sorting by row gives the lines in log order.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList text;
    text.reserve(selected.size());
    for (const QModelIndex &index : std::as_const(selected))
        text.append(index.data().toString());
    return text.join(QLatin1Char('\n'));
}

void LogView::copy()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LogView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    showNewLines();
}

void LogView::hideEvent(QHideEvent *event)
{
    m_showTimer.stop();
    QListView::hideEvent(event);
}

void LogView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_showTimer.timerId()) {
        // The timer is used as a one-shot: it is stopped on its first expiry.
        m_showTimer.stop();
        if (isVisible())
            showNewLines();
        return;
    }
    QListView::timerEvent(event);
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    // Comparing with QKeySequence::Copy matches the platform's copy keys.
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void LogView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(rs("unit5.rskopieren"), this, &LogView::copy);
    // The shortcut labels the menu entry; the key itself is handled in keyPressEvent.
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selectionModel()->hasSelection());
    QAction *selectAllAction = menu.addAction(rs("unit5.rsallesmarkieren"), this, &QAbstractItemView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(m_model->rowCount() > 0);
    menu.exec(event->globalPos());
}

void LogView::changeEvent(QEvent *event)
{
    // A change of font or style changes the row size. It is recomputed at once if the view is
    // visible; otherwise it waits for the next showNewLines.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_rowSizeStale = true;
    QListView::changeEvent(event);
    if (m_rowSizeStale && isVisible())
        updateRowSize();
}

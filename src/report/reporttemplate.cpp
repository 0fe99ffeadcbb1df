/*
 * Holds the page model's logic. A scanner splits texts into plain runs and [Name] variables, and
 * on it rest variable listing, substitution and prepareReport, which builds a printable copy with
 * the values filled in and the places of path values noted as TextSpans for the painter.
 * forEachText visits every text item and table cell, in item and row order, and serves both
 * variable collection and text search. Geometry helpers compute item and cell rectangles in mm,
 * find the topmost item at a point, and clamp moves and sizes to the page.
 */
#include "report/reporttemplate.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace tavix::report {

namespace {

// Calls `plain` for each run of plain text and `variable` for each variable.
void scan(const QString &text, const std::function<void(QStringView)> &plain,
          const std::function<void(const QString &)> &variable)
{
    // runStart is where the plain run not yet passed on begins.
    qsizetype runStart = 0;
    qsizetype i = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart && plain)
            plain(QStringView(text).mid(runStart, end - runStart));
    };
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            ++i;
            continue;
        }
        // For "[[", the plain text up to and including the first "[" is passed on and the second
        // is skipped, so the pair prints as one "[".
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            flush(i + 1); // keeps one "["
            i += 2;
            runStart = i;
            continue;
        }
        qsizetype end = i + 1;
        // A name ends at "]"; a "[", a newline or the text's end before it means there is no
        // variable.
        while (end < text.size() && text[end] != QLatin1Char(']') && text[end] != QLatin1Char('[')
               && text[end] != QLatin1Char('\n'))
            ++end;
        // end > i + 1 rejects "[]", which stays plain text. Example: "a [X] b" passes on "a ",
        // calls variable with "X", then passes on " b".
        if (end < text.size() && text[end] == QLatin1Char(']') && end > i + 1) {
            flush(i);
            if (variable)
                variable(text.mid(i + 1, end - i - 1));
            i = end + 1;
            runStart = i;
        } else {
            // Only the "[" is skipped and the scan goes on inside what follows, so "[a[B]" gives
            // plain "[a" and the variable B.
            ++i; // no variable: the "[" is plain text
        }
    }
    flush(text.size());
}

// A text item is reported with row and column -1, a table cell with its indices; other kinds are
// skipped.
template <typename TextOf>
void forEachText(const ReportTemplate &report, TextOf textOf)
{
    for (qsizetype i = 0; i < report.items.size(); ++i) {
        const ReportItem &item = report.items[i];
        if (item.kind == ItemKind::Text) {
            textOf(item.text, TextMatch{int(i), -1, -1});
        } else if (item.kind == ItemKind::Table) {
            for (qsizetype r = 0; r < item.rows.size(); ++r) {
                for (qsizetype c = 0; c < item.rows[r].cells.size(); ++c)
                    textOf(item.rows[r].cells[c].text, TextMatch{int(i), int(r), int(c)});
            }
        }
    }
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    // t is p's projection onto the segment as a fraction of its length, clamped to 0..1 so the
    // nearest point stays on the segment. A zero-length segment measures to its start. Example: a
    // = (0,0), b = (10,0), p = (13,4) gives t 1.3, clamped to 1, and distance 5.
    double t = lengthSquared > 0 ? QPointF::dotProduct(p - a, ab) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

} // namespace

QRectF ReportItem::bounds() const
{
    switch (kind) {
    case ItemKind::Line:
        // Normalizing gives a line drawn right to left or upwards a positive size.
        return QRectF(QPointF(x, y), QPointF(x2, y2)).normalized();
    case ItemKind::Table: {
        double total = 0;
        for (const double column : columns)
            total += column;
        return QRectF(x, y, total, rowHeight * rows.size());
    }
    default:
        return QRectF(x, y, width, height);
    }
}

QRectF ReportItem::cellBounds(int row, int column) const
{
    // A non-table item or an index out of range gives an empty QRectF.
    if (kind != ItemKind::Table || row < 0 || row >= rows.size() || column < 0 || column >= columns.size())
        return {};
    double left = x;
    for (int c = 0; c < column; ++c)
        left += columns[c];
    return QRectF(left, y + row * rowHeight, columns[column], rowHeight);
}

QStringList variablesIn(const QString &text)
{
    QStringList names;
    // flush skips the plain callback when it is null.
    scan(text, nullptr, [&names](const QString &name) { names.append(name); });
    return names;
}

QStringList variablesUsed(const ReportTemplate &report)
{
    QStringList names;
    // The items' texts are collected first and the title after them; a name already listed is not
    // added again.
    forEachText(report, [&names](const QString &text, const TextMatch &) {
        for (const QString &name : variablesIn(text)) {
            if (!names.contains(name))
                names.append(name);
        }
    });
    for (const QString &name : variablesIn(report.title)) {
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

QString substitute(const QString &text, const std::function<QString(const QString &)> &valueOf)
{
    QString result;
    result.reserve(text.size());
    scan(text, [&result](QStringView run) { result += run; },
         [&result, &valueOf](const QString &name) { result += valueOf(name); });
    return result;
}

namespace {

// As substitute, noting where the values of path variables went.
QString substituteNoting(const QString &text, const std::function<QString(const QString &)> &valueOf,
                         const std::function<bool(const QString &)> &isPath, QList<TextSpan> *paths, int row = -1,
                         int column = -1)
{
    QString result;
    result.reserve(text.size());
    scan(text, [&result](QStringView run) { result += run; },
         [&](const QString &name) {
             const QString value = valueOf(name);
             // A span is noted only for a non-empty path value. Its start is the value's place in
             // the result so far, which stays right because the result only grows.
             if (isPath && isPath(name) && !value.isEmpty())
                 paths->append(TextSpan{.start = result.size(), .length = value.size(), .row = row, .column = column});
             result += value;
         });
    return result;
}

} // namespace

PreparedReport prepareReport(const ReportTemplate &report, const std::function<QString(const QString &)> &valueOf,
                             const std::function<bool(const QString &)> &isPath)
{
    PreparedReport prepared;
    // valueOf is called once for each distinct name; later lookups read the stored pairs.
    for (const QString &name : variablesUsed(report))
        prepared.values.append({name, valueOf(name)});
    const auto lookUp = [&prepared](const QString &name) {
        // The search is linear, and a name not asked for gives an empty text.
        for (const auto &[asked, value] : std::as_const(prepared.values)) {
            if (asked == name)
                return value;
        }
        return QString();
    };
    prepared.page = report;
    prepared.page.title = substitute(report.title, lookUp);
    for (ReportItem &item : prepared.page.items) {
        if (item.kind == ItemKind::Text)
            item.text = substituteNoting(item.text, lookUp, isPath, &item.paths);
        for (qsizetype r = 0; r < item.rows.size(); ++r) {
            for (qsizetype c = 0; c < item.rows[r].cells.size(); ++c) {
                QString &text = item.rows[r].cells[c].text;
                // Every cell of a table appends to the one item.paths list, each span tagged with
                // its row and column, which paintTable filters by.
                text = substituteNoting(text, lookUp, isPath, &item.paths, int(r), int(c));
            }
        }
    }
    return prepared;
}

QList<TextMatch> findText(const ReportTemplate &report, const QString &needle)
{
    QList<TextMatch> matches;
    // An empty needle gives no matches rather than every text.
    if (needle.isEmpty())
        return matches;
    forEachText(report, [&](const QString &text, const TextMatch &where) {
        if (text.contains(needle, Qt::CaseInsensitive))
            matches.append(where);
    });
    return matches;
}

QRectF matchBounds(const ReportTemplate &report, const TextMatch &match)
{
    if (match.item < 0 || match.item >= report.items.size())
        return {};
    const ReportItem &item = report.items[match.item];
    return match.row < 0 ? item.bounds() : item.cellBounds(match.row, match.column);
}

int itemAt(const ReportTemplate &report, QPointF point, double tolerance)
{
    // The search runs from the last item down, because later items are painted on top.
    for (qsizetype i = report.items.size() - 1; i >= 0; --i) {
        const ReportItem &item = report.items[i];
        if (item.kind == ItemKind::Line) {
            // Lines are hit by their distance; every other kind is hit anywhere in its bounds.
            if (distanceToSegment(point, {item.x, item.y}, {item.x2, item.y2}) <= tolerance)
                return int(i);
        } else if (item.bounds().contains(point)) {
            return int(i);
        }
    }
    return -1;
}

void moveItem(ReportItem &item, double dx, double dy)
{
    const QRectF box = item.bounds();
    // A box larger than the page does not move along that side at all.
    dx = box.width() > PageWidth ? 0 : std::min(std::max(dx, -box.left()), PageWidth - box.right());
    dy = box.height() > PageHeight ? 0 : std::min(std::max(dy, -box.top()), PageHeight - box.bottom());
    item.x += dx;
    item.y += dy;
    if (item.kind == ItemKind::Line) {
        item.x2 += dx;
        item.y2 += dy;
    }
}

bool fitsOnPage(const ReportItem &item)
{
    const QRectF box = item.bounds();
    return box.width() <= PageWidth && box.height() <= PageHeight;
}

void keepOnPage(ReportItem &item)
{
    // Boxed kinds are clamped in size, and lines at their end points. A table's size comes from
    // its columns and rows and is left alone.
    if (item.kind != ItemKind::Line && item.kind != ItemKind::Table) {
        item.width = std::clamp(item.width, MinItemSize, PageWidth);
        item.height = std::clamp(item.height, MinItemSize, PageHeight);
    } else if (item.kind == ItemKind::Line) {
        item.x = std::clamp(item.x, 0.0, PageWidth);
        item.y = std::clamp(item.y, 0.0, PageHeight);
        item.x2 = std::clamp(item.x2, 0.0, PageWidth);
        item.y2 = std::clamp(item.y2, 0.0, PageHeight);
    }
    // A zero move still applies the clamp, which pulls an item that fits back inside the page.
    moveItem(item, 0, 0);
}

ReportItem newItem(ItemKind kind, double x, double y)
{
    ReportItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    switch (kind) {
    case ItemKind::Text:
        item.width = 60;
        item.height = 8;
        break;
    case ItemKind::Line:
        item.x2 = x + 60;
        item.y2 = y;
        item.color = Qt::black;
        break;
    case ItemKind::Rect:
        item.width = 60;
        item.height = 20;
        item.border = Qt::black;
        break;
    case ItemKind::Image:
        item.width = 25;
        item.height = 25;
        break;
    case ItemKind::Table:
        item.columns = {60, 60};
        // Two rows of two empty cells, neither of them a header.
        item.rows = {TableRow{{TableCell{}, TableCell{}}, false}, TableRow{{TableCell{}, TableCell{}}, false}};
        item.border = QColor(0x90, 0xa4, 0xae);
        break;
    }
    // Near the right or bottom edge, the new item is moved onto the page.
    keepOnPage(item);
    return item;
}

} // namespace tavix::report

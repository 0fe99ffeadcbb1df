#pragma once

// A report template: one A4 page (portrait) of items placed in millimetres
// from the page's top left corner, painted in their order, so a later item
// lies on an earlier one. Texts hold variables as [Name]; "[[" stands for a
// literal "[". The file format is described in docs/report-templates.md.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavix::report {

inline constexpr double PageWidth = 210.0;  // mm
inline constexpr double PageHeight = 297.0; // mm
// The least width and height of a box and length of a line, in mm: a smaller
// item could neither be seen on the page nor picked in the designer.
inline constexpr double MinItemSize = 1.0;

enum class ItemKind { Text, Line, Rect, Image, Table };
enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class FontFamily { Sans, Serif, Mono };

// A part of a text: where it starts and how many characters it has; in a
// table, the row and column of its cell.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    int row = -1;
    int column = -1;
    friend bool operator==(const TextSpan &, const TextSpan &) = default;
};

struct TableCell
{
    QString text;
    Align align = Align::Left;
    bool bold = false;
    friend bool operator==(const TableCell &, const TableCell &) = default;
};

struct TableRow
{
    QList<TableCell> cells;  // at most one per column; missing cells are empty
    bool header = false;     // bold, on the header fill
    friend bool operator==(const TableRow &, const TableRow &) = default;
};

struct ReportItem
{
    ItemKind kind = ItemKind::Text;

    // Box of a text, rectangle, image; a table's top left corner (its size
    // follows from its columns and rows). A line runs from (x, y) to (x2, y2).
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double x2 = 0;
    double y2 = 0;

    // Text and table.
    QString text;                   // a text item's content
    double fontSize = 10;           // points
    bool bold = false;
    bool italic = false;
    FontFamily font = FontFamily::Sans;
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    QColor color = Qt::black;       // text; the colour of a line
    QList<TextSpan> paths;          // the file paths in a prepared text or its cells; never in a file

    // Frames and fills (text, rectangle, table grid). An invalid colour is none.
    QColor fill;
    QColor border;
    double borderWidth = 0.3;       // mm; also a line's thickness
    double radius = 0;              // rectangle corners, mm

    // Image: the file, relative to the template's folder, and its picture
    // (null when the file could not be read; a placeholder is painted).
    QString source;
    QImage image;

    // Table.
    QList<double> columns;          // widths in mm
    double rowHeight = 7;           // mm
    QList<TableRow> rows;
    QColor headerFill;
    QColor headerColor = Qt::white;
    QColor stripeFill;              // every second row after the header

    // The area the item covers on the page, in mm.
    QRectF bounds() const;
    // A table cell's area; empty outside the table.
    QRectF cellBounds(int row, int column) const;

    friend bool operator==(const ReportItem &, const ReportItem &) = default;
};

struct ReportTemplate
{
    QList<ReportItem> items;
    QString title;   // of the printed document (PDF title, print job); may hold variables
    QString folder;  // where image files are looked up; the template's own folder
    friend bool operator==(const ReportTemplate &, const ReportTemplate &) = default;
};

// ---- Variables ----------------------------------------------------------

// The variables a text uses, in order (a name used twice is listed twice).
// A "[" without its "]" on the same line is plain text.
QStringList variablesIn(const QString &text);

// The variables a template uses, each once, in the order of first use.
QStringList variablesUsed(const ReportTemplate &report);

// The text with every variable replaced by valueOf(name), in one pass: a
// value that itself holds "[Name]" is printed as it is.
QString substitute(const QString &text, const std::function<QString(const QString &)> &valueOf);

// ---- Preparing ----------------------------------------------------------

struct PreparedReport
{
    ReportTemplate page;                          // the texts with the values in place
    QList<std::pair<QString, QString>> values;    // the names asked for and their texts, in order
};

// Asks valueOf once for each variable the template uses and fills the
// values in. The template itself is left as it is. The values of the
// variables that isPath names are file paths: their places are noted in
// the texts, so the page prints their file names whole.
PreparedReport prepareReport(const ReportTemplate &report, const std::function<QString(const QString &)> &valueOf,
                             const std::function<bool(const QString &)> &isPath = {});

// ---- Finding ------------------------------------------------------------

struct TextMatch
{
    int item = -1;
    int row = -1;     // table cell, or -1 for a text item
    int column = -1;
    friend bool operator==(const TextMatch &, const TextMatch &) = default;
};

// The texts and table cells that contain `needle` (letter case ignored), in
// the order of the items and, within a table, row by row.
QList<TextMatch> findText(const ReportTemplate &report, const QString &needle);

// The area of a match, in mm.
QRectF matchBounds(const ReportTemplate &report, const TextMatch &match);

// ---- Editing ------------------------------------------------------------

// The topmost item at a point (mm); -1 when none. A line is hit within
// `tolerance` of its course.
int itemAt(const ReportTemplate &report, QPointF point, double tolerance = 1.5);

// Moves an item by (dx, dy) mm, but no further than the page's edges.
void moveItem(ReportItem &item, double dx, double dy);

// Whether an item's size lets it lie on the page at all.
bool fitsOnPage(const ReportItem &item);

// Moves an item onto the page and, when it is larger than the page,
// shrinks it to the page (a table keeps its size).
void keepOnPage(ReportItem &item);

// A new item of a kind, with a sensible size, placed at (x, y) mm.
ReportItem newItem(ItemKind kind, double x, double y);

} // namespace tavix::report

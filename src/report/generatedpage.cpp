/*
 * Builds the shared parts of pages the program generates: a text escaped against variable syntax,
 * a page with a heading and subtitle, and an empty styled table.
 */
#include "report/generatedpage.h"

#include <QColor>

namespace tavix::report {

namespace {

const QColor Ink(0x1f, 0x4e, 0x79);
const QColor Grey(0x45, 0x5a, 0x64);

} // namespace

QString literalText(const QString &text)
{
    // Every "[" is doubled so it prints literally: "a[b" becomes "a[[b".
    return QString(text).replace(QLatin1Char('['), QLatin1String("[["));
}

ReportTemplate headedPage(const QString &title, const QString &subtitle, double left, double width)
{
    ReportTemplate page;
    ReportItem heading = newItem(ItemKind::Text, left, 15);
    heading.width = width;
    heading.height = 10;
    heading.text = literalText(title);
    heading.fontSize = 16;
    heading.bold = true;
    heading.color = Ink;
    page.items.append(heading);

    // The heading spans 15 to 25 mm, so the subtitle at 26 mm leaves a 1 mm gap.
    ReportItem below = newItem(ItemKind::Text, left, 26);
    below.width = width;
    below.height = 16;
    below.text = literalText(subtitle);
    below.fontSize = 9;
    below.color = Grey;
    page.items.append(below);
    return page;
}

ReportItem styledTable(double left, double top)
{
    ReportItem table = newItem(ItemKind::Table, left, top);
    table.border = QColor(0xc5, 0xd1, 0xdc);
    table.borderWidth = 0.2;
    table.headerFill = Ink;
    table.headerColor = Qt::white;
    table.stripeFill = QColor(0xf1, 0xf5, 0xf9);
    // Rows are emptied, so only the rows the caller adds appear.
    table.rows.clear();
    return table;
}

} // namespace tavix::report

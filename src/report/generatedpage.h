#pragma once

// The pages the program makes itself beside the templates (the comparison, a
// series' table) share one look: a heading in the templates' blue, a line of
// explanation under it, and tables with the templates' borders, header and
// stripes. Plain module: QtCore, QtGui for the colours.

#include "report/reporttemplate.h"

#include <QString>

namespace tavix::report {

// A text as it stands on the page: "[" would open a report variable.
QString literalText(const QString &text);

// A page holding `title` and, under it, `subtitle`, from `left` across
// `width` mm. Its own title (the preview's) is left to the caller.
ReportTemplate headedPage(const QString &title, const QString &subtitle, double left, double width);

// A table at (left, top) mm in the templates' colours; its columns, row
// height, font size and rows are the caller's.
ReportItem styledTable(double left, double top);

} // namespace tavix::report

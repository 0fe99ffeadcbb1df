#pragma once

// Paints a report page onto any paint device. The PDF writer, the printer,
// the preview and the designer all paint through paintReport, so each shows
// the same page. Millimetres become device pixels by the device's resolution;
// font sizes are points of that device.

#include "report/reporttemplate.h"

#include <QFont>
#include <QImage>
#include <QStringList>

class QIODevice;
class QPaintDevice;
class QPainter;

namespace tavix::report {

// Device pixels per millimetre on a device, at a zoom (1 = real size).
double pixelsPerMillimetre(const QPaintDevice *device, double zoom = 1.0);

// The font of a text item or table at a zoom.
QFont itemFont(const ReportItem &item, double zoom = 1.0);

// Paints the items of a page; the painter's origin is the page's top left
// corner. The page's white is left to the device.
void paintReport(QPainter &painter, const ReportTemplate &page, double zoom = 1.0);

// Paints the page into `area` (device pixels from the painter's origin):
// on A4 portrait 1:1 from the corner, on any other paper or orientation made
// smaller to fit, with its proportions, centred. Never larger than A4.
void paintReportFitted(QPainter &painter, const ReportTemplate &page, const QRectF &area);

// How a text is set into a box (device pixels of `device`): the lines it
// prints, each whole, in the font it prints them. A text that does not fit
// loses whole lines at its end; a one-line text (a table cell) loses its
// middle; the first line always prints. The parts that are file paths
// (`paths`, in order; their row and column are not read) shorten their
// folders instead and print their file names whole; only when even then a
// file name does not fit is the font made smaller.
struct TextSetting
{
    QStringList lines;
    QFont font;
};
TextSetting setText(const QString &text, const QList<TextSpan> &paths, const QFont &font, const QPaintDevice *device,
                    const QSizeF &box, bool oneLine);

// The page as a picture at `dotsPerInch`, on white.
QImage renderPage(const ReportTemplate &page, double dotsPerInch);

// Writes the page as a one-page A4 PDF. False when it could not be painted.
bool writePdf(const ReportTemplate &page, QIODevice *device, const QString &title);

} // namespace tavix::report

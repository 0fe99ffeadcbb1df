#pragma once

// Paints a report page onto any paint device. The PDF writer, the printer,
// the preview and the designer all paint through paintReport, so each shows
// the same page. Millimetres become device pixels by the device's resolution;
// font sizes are points of that device.

#include "report/reporttemplate.h"

#include <QFont>
#include <QImage>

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

// The page as a picture at `dotsPerInch`, on white.
QImage renderPage(const ReportTemplate &page, double dotsPerInch);

// Writes the page as a one-page A4 PDF. False when it could not be painted.
bool writePdf(const ReportTemplate &page, QIODevice *device, const QString &title);

} // namespace tavix::report

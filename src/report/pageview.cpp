/*
 * Paints a report page at a zoom inside a fixed pixel margin, with a drop shadow, an optional
 * highlight and an overlay drawn by subclasses. The widget's size follows the zoom, so a scroll
 * area sees the whole page. toWidget and toPage convert between millimetres and pixels using the
 * same margin and scale.
 */
#include "report/pageview.h"

#include "report/reportpainter.h"

#include <QPainter>

namespace report = tavix::report;

ReportPageView::ReportPageView(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void ReportPageView::setPage(const report::ReportTemplate *page)
{
    m_page = page;
    update();
}

void ReportPageView::setZoom(double zoom)
{
    // Fit zooms from a tiny or huge viewport are clamped to 0.1 through 8.0.
    m_zoom = qBound(0.1, zoom, 8.0);
    // Resizing to the new hint lets an enclosing scroll area update its scroll range.
    resize(sizeHint());
    update();
}

double ReportPageView::pixelsPerMm() const
{
    return report::pixelsPerMillimetre(this, m_zoom);
}

double ReportPageView::zoomToFitWidth(const QSize &size) const
{
    // Subtracts both margins, then divides by the page width's pixels at zoom 1. For example, a
    // width of 828 px leaves 800 px, which is zoom 1.0 if the page is 800 px wide at zoom 1.
    return (size.width() - 2.0 * Margin) / (report::PageWidth * report::pixelsPerMillimetre(this, 1.0));
}

double ReportPageView::zoomToFitPage(const QSize &size) const
{
    return qMin(zoomToFitWidth(size),
                (size.height() - 2.0 * Margin) / (report::PageHeight * report::pixelsPerMillimetre(this, 1.0)));
}

QPointF ReportPageView::toPage(const QPointF &widgetPoint) const
{
    // The inverse of toWidget: removes the margin, then divides by the scale.
    return (widgetPoint - QPointF(Margin, Margin)) / pixelsPerMm();
}

QRectF ReportPageView::toWidget(const QRectF &pageRect) const
{
    const double scale = pixelsPerMm();
    return QRectF(pageRect.x() * scale + Margin, pageRect.y() * scale + Margin, pageRect.width() * scale,
                  pageRect.height() * scale);
}

void ReportPageView::setHighlight(const QRectF &pageRect)
{
    m_highlight = pageRect;
    update();
}

QSize ReportPageView::sizeHint() const
{
    const double scale = pixelsPerMm();
    return QSize(qRound(report::PageWidth * scale) + 2 * Margin, qRound(report::PageHeight * scale) + 2 * Margin);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF sheet = toWidget(QRectF(0, 0, report::PageWidth, report::PageHeight));
    // The shadow is the sheet offset by 3 px, painted before the sheet so only its right and
    // bottom edges show.
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 70));
    painter.fillRect(sheet, Qt::white);
    if (m_page) {
        painter.save();
        // paintReport draws from the sheet's corner; the clip keeps items that stick out from
        // drawing over the margin.
        painter.translate(Margin, Margin);
        painter.setClipRect(QRectF(QPointF(0, 0), sheet.size()));
        report::paintReport(painter, *m_page, m_zoom);
        painter.restore();
    }
    if (!m_highlight.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xe6, 0x7e, 0x22), 2));
        painter.setBrush(QColor(0xff, 0xeb, 0x3b, 90));
        // The highlight is grown by 1 px on each side so its outline does not cover the found
        // text.
        painter.drawRect(toWidget(m_highlight).adjusted(-1, -1, 1, 1));
    }
    // The overlay is painted last, over both the page and the highlight.
    paintOverlay(painter);
}

void ReportPageView::paintOverlay(QPainter &)
{
}

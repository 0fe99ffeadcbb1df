#pragma once

// A report page on screen, at a zoom, with a margin around it. The preview
// shows the prepared page in it; the designer's canvas adds selection and
// mouse handling on top.

#include "report/reporttemplate.h"

#include <QWidget>

class ReportPageView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPageView(QWidget *parent = nullptr);

    // The page is not copied; it must live as long as the view shows it.
    void setPage(const tavix::report::ReportTemplate *page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    // Zoom at which the page's width or the whole page fits into `size`.
    double zoomToFitWidth(const QSize &size) const;
    double zoomToFitPage(const QSize &size) const;

    // Between millimetres on the page and this widget's pixels.
    QPointF toPage(const QPointF &widgetPoint) const;
    QRectF toWidget(const QRectF &pageRect) const;

    // A rectangle (mm) to mark, as a found text; empty for none.
    void setHighlight(const QRectF &pageRect);
    QRectF highlight() const { return m_highlight; }

    QSize sizeHint() const override;

    static constexpr int Margin = 14; // px around the page

protected:
    void paintEvent(QPaintEvent *event) override;
    // Drawn over the page, in widget pixels.
    virtual void paintOverlay(QPainter &painter);

    const tavix::report::ReportTemplate *page() const { return m_page; }
    double pixelsPerMm() const;

private:
    const tavix::report::ReportTemplate *m_page = nullptr;
    double m_zoom = 1.0;
    QRectF m_highlight;
};

#pragma once

// The chart on the "Verlauf" page. It shows a trend buffer it does not own
// and computes and draws its picture only in its paint events. New entries
// ask for a repaint at most every RepaintIntervalMs, so a burst of answers
// costs one picture; a hidden chart is drawn when it is shown. The texts are
// read at every paint, so a language switch shows at once. Moving the mouse
// over the plot shows the exact values of the sample (or the reason of the
// gap) under it.

#include "live/trendchart.h"

#include <QTimer>
#include <QWidget>

class TrendView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RepaintIntervalMs = 500;

    explicit TrendView(QWidget *parent = nullptr);

    void setBuffer(const tavix::live::TrendBuffer *buffer);
    void setSpan(tavix::live::TrendSpan span);
    tavix::live::TrendSpan span() const { return m_span; }

    // The buffer has new entries.
    void entriesAdded();

    // What the next paint draws, and the tooltip at a point of the widget.
    tavix::live::TrendChartInputs inputs() const;
    tavix::live::TrendChartGeometry chart() const;
    QString toolTipAt(QPoint pos) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showToolTip(QPoint pos, QPoint globalPos);
    // The picture last painted, while it still shows the buffer: the mouse
    // moves faster than a week of samples is laid out.
    const tavix::live::TrendChartGeometry *paintedChart() const;

    const tavix::live::TrendBuffer *m_buffer = nullptr;
    tavix::live::TrendChartGeometry m_painted;
    qsizetype m_paintedEntries = -1;
    qint64 m_paintedNewest = 0;
    tavix::live::TrendSpan m_span = tavix::live::TrendSpan::FiveMinutes;
    QTimer m_repaintTimer;
};

#pragma once

// The chart on the "Verlauf" page. It shows a trend buffer it does not own
// and computes and draws its picture only in its paint events. New entries
// ask for a repaint at most every RepaintIntervalMs, so a burst of answers
// costs one picture; a hidden chart is drawn when it is shown. The texts are
// read at every paint, so a language switch shows at once. Moving the mouse
// over the plot shows the exact values of the sample (or the reason of the
// gap) under it.
//
// It can show a recording instead (showRecording): the whole of it at
// first, zoomed with the mouse wheel and the keys, panned by dragging and
// with the keys (tavix::live::wheelWindow, draggedWindow, keyWindow decide),
// with a cursor at the mouse that gives the values there and their time on
// the recording's own clock. The live trend goes on meanwhile; showLive()
// returns to it as it was.

#include "live/trendchart.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace tavix::recording {
struct Recording;
}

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

    // A recording in place of the live trend, whole; it takes the keyboard
    // focus on a click. showLive() goes back to the live trend.
    void showRecording(std::shared_ptr<const tavix::recording::Recording> recording);
    void showLive();
    const tavix::recording::Recording *recording() const { return m_recording.get(); }
    // The recording's window shown; setWindow keeps it within the recording.
    tavix::live::TrendWindow window() const { return m_window; }
    void setWindow(tavix::live::TrendWindow window);
    // The recording's cursor as the next paint draws it.
    tavix::live::TrendCursor cursor() const;

    // What the next paint draws, and the tooltip at a point of the widget.
    tavix::live::TrendChartInputs inputs() const;
    tavix::live::TrendChartGeometry chart() const;
    QString toolTipAt(QPoint pos) const;

    QSize sizeHint() const override;

signals:
    // The recording's window changed (zoom, pan, a new recording).
    void windowChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showToolTip(QPoint pos, QPoint globalPos);
    // The picture last painted, while it still shows the buffer: the mouse
    // moves faster than a week of samples is laid out.
    const tavix::live::TrendChartGeometry *paintedChart() const;
    const tavix::live::TrendBuffer *shownBuffer() const;
    tavix::live::TrendWindow wholeRecording() const;
    void applyWindow(tavix::live::TrendWindow window);

    const tavix::live::TrendBuffer *m_buffer = nullptr;
    tavix::live::TrendChartGeometry m_painted;
    qsizetype m_paintedEntries = -1;
    qint64 m_paintedNewest = 0;
    tavix::live::TrendSpan m_span = tavix::live::TrendSpan::FiveMinutes;
    QTimer m_repaintTimer;

    std::shared_ptr<const tavix::recording::Recording> m_recording;
    tavix::live::TrendWindow m_window;
    std::optional<tavix::live::TrendWindow> m_paintedWindow; // of m_painted, for a recording
    std::optional<int> m_cursorX;                            // the mouse's column over a recording
    std::optional<QPoint> m_dragFrom;
    tavix::live::TrendWindow m_dragWindow;
    tavix::live::TrendChartGeometry m_dragChart;
};

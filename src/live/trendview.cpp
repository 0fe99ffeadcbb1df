/*
 * A widget that shows either the live trend buffer or a recording. The live chart repaints through
 * a single-shot timer as entries arrive and gives tooltips. A recording has a window of its own,
 * which the wheel, dragging and keys zoom and pan within the whole recording, and a cursor that
 * follows the mouse. Each paint stores the laid-out geometry in m_painted, together with the entry
 * count, newest time and window it was made for. paintedChart() hands it out only while these and
 * the size still match, so the cursor, tooltips, wheel and drag can reuse it. Setting
 * m_paintedEntries to -1 forces a fresh layout.
 */
#include "live/trendview.h"

#include "i18n/messages.h"
#include "recording/recording.h"

#include <QDateTime>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

using namespace tavix::live;
using tavix::i18n::rs;

TrendView::TrendView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole chart
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(RepaintIntervalMs);
    // qOverload picks the argumentless update() out of QWidget's overloads.
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void TrendView::setBuffer(const TrendBuffer *buffer)
{
    m_buffer = buffer;
    // A different buffer makes the stored picture out of date.
    m_paintedEntries = -1;
    update();
}

void TrendView::setSpan(TrendSpan span)
{
    m_span = span;
    m_paintedEntries = -1;
    update();
}

void TrendView::entriesAdded()
{
    // A hidden chart is painted when it is shown; a recording shown does not
    // change with the live trend.
    if (isVisible() && !m_recording && !m_repaintTimer.isActive())
        m_repaintTimer.start();
}

void TrendView::showRecording(std::shared_ptr<const tavix::recording::Recording> recording)
{
    m_recording = std::move(recording);
    // Cursor and drag positions belong to the previous picture, so they are dropped.
    m_cursorX.reset();
    m_dragFrom.reset();
    m_paintedEntries = -1;
    if (!m_recording) {
        // A null recording means going back to the live trend.
        showLive();
        return;
    }
    // A recording opens showing all of it; the window is set directly, so windowChanged is emitted
    // here rather than by applyWindow.
    m_window = wholeRecording();
    // The keys zoom and pan once the chart has the focus.
    setFocusPolicy(Qt::StrongFocus);
    update();
    emit windowChanged();
}

void TrendView::showLive()
{
    m_recording.reset();
    m_cursorX.reset();
    m_dragFrom.reset();
    m_paintedEntries = -1;
    m_paintedWindow.reset();
    // The live chart takes no keys, so it gives up the focus the recording needed.
    setFocusPolicy(Qt::NoFocus);
    unsetCursor();
    update();
}

TrendWindow TrendView::wholeRecording() const
{
    // Without a recording this is an empty window, but applyWindow returns before using it.
    return m_recording ? wholeWindow(m_recording->first, m_recording->last) : TrendWindow{};
}

void TrendView::setWindow(TrendWindow window)
{
    applyWindow(window);
}

void TrendView::applyWindow(TrendWindow window)
{
    if (!m_recording)
        return;
    window = clampedWindow(window, wholeRecording());
    // Clamping can leave the window as it was (zooming out at the whole recording, panning past an
    // end); then there is no repaint and no signal.
    if (window == m_window)
        return;
    m_window = window;
    update();
    emit windowChanged();
}

const TrendBuffer *TrendView::shownBuffer() const
{
    // A shown recording hides the live buffer without dropping it, so showLive() can return to it.
    return m_recording ? &m_recording->trend : m_buffer;
}

TrendCursor TrendView::cursor() const
{
    if (!m_recording || !m_cursorX)
        return {};
    const TrendChartGeometry *painted = paintedChart();
    const TrendChartInputs in = inputs();
    // When the stored picture is out of date (after a resize, for instance), a fresh layout gives
    // the cursor the same geometry the next paint will draw.
    return trendCursor(painted ? *painted : trendChartGeometry(m_recording->trend, in), m_recording->trend, *m_cursorX,
                       m_recording->offsets, in.texts);
}

TrendChartInputs TrendView::inputs() const
{
    TrendChartInputs inputs;
    inputs.size = size();
    inputs.font = font();
    inputs.span = m_span;
    // The live time axis uses the current local offset; a recording replaces it below with the
    // offset in effect at its window's start.
    inputs.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    inputs.texts.conductivity = rs("unit1.rsverlaufleitwert");
    inputs.texts.temperature = rs("unit1.rsverlauftemperatur");
    inputs.texts.range = rs("unit1.rsverlaufmessbereich");
    inputs.texts.empty = rs("unit1.rsverlaufleer");
    inputs.texts.rejected = rs("unit1.rsverlaufabgelehnt");
    inputs.texts.stopped = rs("unit1.rsverlaufgestoppt");
    inputs.texts.unplugged = rs("unit1.rsverlaufgetrennt");
    if (m_recording) {
        const tavix::recording::Recording &r = *m_recording;
        inputs.window = m_window;
        // The time axis on the recording's clock.
        inputs.utcOffsetSeconds = r.offsets.at(m_window.from);
        inputs.offsets = r.offsets;
        // Its name and span, shorter as the chart narrows.
        const QString thinned = r.thinned ? QStringLiteral(" \u00b7 ") + rs("recording.rsausgeduenntkurz") : QString();
        const QString dot = QStringLiteral(" \u00b7 ");
        if (r.isEmpty()) {
            inputs.headings = {r.name()};
        } else {
            const QString span = recordingSpanText(r.first, r.last, r.offsets);
            const QString days = recordingDaysText(r.first, r.last, r.offsets);
            // Longest first: the chart takes the first that fits its width, else shortens the
            // last.
            inputs.headings = {r.name() + dot + span + thinned, span + thinned, r.name() + dot + days + thinned,
                               days + thinned};
        }
        inputs.texts.empty = rs(r.isEmpty() ? "recording.rskeinemesswerte" : "recording.rsabschnittleer");
    }
    return inputs;
}

TrendChartGeometry TrendView::chart() const
{
    // With no buffer set, an empty one-entry buffer still gives a chart with titles and the empty
    // text.
    static const TrendBuffer none(1);
    const TrendBuffer *buffer = shownBuffer();
    return trendChartGeometry(buffer ? *buffer : none, inputs());
}

const TrendChartGeometry *TrendView::paintedChart() const
{
    const TrendBuffer *buffer = shownBuffer();
    // Besides the count, the newest time must match, so new entries are noticed even when the
    // count does not change. Font and texts are not compared, which is why changeEvent clears the
    // count.
    const bool current = buffer && m_paintedEntries == buffer->size()
        && (buffer->isEmpty() || buffer->last().time == m_paintedNewest) && m_painted.size == size()
        && m_paintedWindow == (m_recording ? std::optional<TrendWindow>(m_window) : std::nullopt);
    return current ? &m_painted : nullptr;
}

QString TrendView::toolTipAt(QPoint pos) const
{
    // Tooltips exist only for the live trend; a recording shows its values through the cursor.
    if (!m_buffer || m_recording)
        return QString();
    const TrendChartInputs in = inputs();
    const TrendChartGeometry *painted = paintedChart();
    const std::optional<qsizetype> entry =
        trendEntryAt(painted ? *painted : trendChartGeometry(*m_buffer, in), *m_buffer, pos);
    return entry ? trendToolTip(*m_buffer, *entry, in.texts) : QString();
}

QSize TrendView::sizeHint() const
{
    return {589, 160};
}

void TrendView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_recording) {
        // The cursor moves over a picture laid out once for its window.
        if (!paintedChart()) {
            m_painted = chart();
            m_paintedEntries = m_recording->trend.size();
            m_paintedNewest = m_recording->trend.isEmpty() ? 0 : m_recording->trend.last().time;
            m_paintedWindow = m_window;
        }
        paintTrendChart(painter, m_painted);
        paintTrendCursor(painter, m_painted, cursor());
        return;
    }
    // The live chart is laid out anew on every paint; the stored copy serves tooltips until the
    // buffer, size or window changes.
    m_painted = chart();
    m_paintedEntries = m_buffer ? m_buffer->size() : -1;
    m_paintedNewest = m_buffer && !m_buffer->isEmpty() ? m_buffer->last().time : 0;
    m_paintedWindow.reset();
    paintTrendChart(painter, m_painted);
}

void TrendView::showToolTip(QPoint pos, QPoint globalPos)
{
    const QString text = toolTipAt(pos);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, text, this);
}

void TrendView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_recording) {
        const QPoint pos = event->position().toPoint();
        if (m_dragFrom)
            applyWindow(draggedWindow(m_dragWindow, pos.x() - m_dragFrom->x(), m_dragChart, wholeRecording()));
        // The cursor keeps following the mouse during a drag as well.
        m_cursorX = pos.x();
        update();
        return;
    }
    // The tooltip follows the mouse along the line.
    if (QToolTip::isVisible())
        showToolTip(event->position().toPoint(), event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TrendView::mousePressEvent(QMouseEvent *event)
{
    if (!m_recording || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The drag moves the window the picture had when it began.
    m_dragFrom = event->position().toPoint();
    m_dragWindow = m_window;
    const TrendChartGeometry *painted = paintedChart();
    // The drag keeps this copy, so later repaints of the moving window do not change the geometry
    // it measures against.
    m_dragChart = painted ? *painted : chart();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TrendView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_recording || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragFrom.reset();
    unsetCursor();
    event->accept();
}

void TrendView::wheelEvent(QWheelEvent *event)
{
    if (!m_recording) {
        QWidget::wheelEvent(event);
        return;
    }
    const TrendChartGeometry *painted = paintedChart();
    // The time under the mouse is the zoom anchor, so that moment stays under the pointer.
    const qint64 anchor = trendTimeAt(painted ? *painted : chart(), int(event->position().x()));
    applyWindow(wheelWindow(m_window, event->angleDelta(), anchor, wholeRecording()));
    event->accept();
}

void TrendView::keyPressEvent(QKeyEvent *event)
{
    const std::optional<TrendWindow> window =
        m_recording ? keyWindow(m_window, event->key(), wholeRecording()) : std::nullopt;
    if (!window) {
        QWidget::keyPressEvent(event);
        return;
    }
    applyWindow(*window);
    event->accept();
}

void TrendView::leaveEvent(QEvent *event)
{
    // During a drag the cursor stays, because the mouse may leave the widget while the button is
    // held.
    if (m_recording && m_cursorX && !m_dragFrom) {
        m_cursorX.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

bool TrendView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_recording) {
        // The cursor shows the values; no tooltip covers them.
        QToolTip::hideText();
        // Returning true marks the tooltip event as handled, so the base class shows nothing.
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showToolTip(help->pos(), help->globalPos());
        return true;
    }
    return QWidget::event(event);
}

void TrendView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // A recording's picture is otherwise reused, so its translated headings and empty text
        // would stay in the old language.
        m_paintedEntries = -1; // the texts of a recording's picture
        update();
    }
    QWidget::changeEvent(event);
}

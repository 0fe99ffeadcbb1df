#include "live/trendview.h"

#include "i18n/messages.h"

#include <QDateTime>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace tavix::live;
using tavix::i18n::rs;

TrendView::TrendView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole chart
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(RepaintIntervalMs);
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void TrendView::setBuffer(const TrendBuffer *buffer)
{
    m_buffer = buffer;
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
    // A hidden chart is painted when it is shown.
    if (isVisible() && !m_repaintTimer.isActive())
        m_repaintTimer.start();
}

TrendChartInputs TrendView::inputs() const
{
    TrendChartInputs inputs;
    inputs.size = size();
    inputs.font = font();
    inputs.span = m_span;
    inputs.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    inputs.texts.conductivity = rs("unit1.rsverlaufleitwert");
    inputs.texts.temperature = rs("unit1.rsverlauftemperatur");
    inputs.texts.range = rs("unit1.rsverlaufmessbereich");
    inputs.texts.empty = rs("unit1.rsverlaufleer");
    inputs.texts.rejected = rs("unit1.rsverlaufabgelehnt");
    inputs.texts.stopped = rs("unit1.rsverlaufgestoppt");
    inputs.texts.unplugged = rs("unit1.rsverlaufgetrennt");
    return inputs;
}

TrendChartGeometry TrendView::chart() const
{
    static const TrendBuffer none(1);
    return trendChartGeometry(m_buffer ? *m_buffer : none, inputs());
}

const TrendChartGeometry *TrendView::paintedChart() const
{
    const bool current = m_buffer && m_paintedEntries == m_buffer->size()
        && (m_buffer->isEmpty() || m_buffer->last().time == m_paintedNewest) && m_painted.size == size();
    return current ? &m_painted : nullptr;
}

QString TrendView::toolTipAt(QPoint pos) const
{
    if (!m_buffer)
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
    m_painted = chart();
    m_paintedEntries = m_buffer ? m_buffer->size() : -1;
    m_paintedNewest = m_buffer && !m_buffer->isEmpty() ? m_buffer->last().time : 0;
    QPainter painter(this);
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
    // The tooltip follows the mouse along the line.
    if (QToolTip::isVisible())
        showToolTip(event->position().toPoint(), event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

bool TrendView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showToolTip(help->pos(), help->globalPos());
        return true;
    }
    return QWidget::event(event);
}

void TrendView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

#include "live/scalepanel.h"

#include <QPainter>

using namespace tavix::live;

ScalePanel::ScalePanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole panel
    setFocusPolicy(Qt::NoFocus);
    // The texts stand at fixed positions near the scale ends; the font is
    // chosen to fit them.
    setFont(scalePanelFont(font()));
}

void ScalePanel::showScale(const ScaleInputs &inputs)
{
    m_inputs = inputs;
    m_live.reset();
    repaintLater();
}

void ScalePanel::showPointer(const ScaleInputs &inputs, double liveConductivity, double liveTemperature)
{
    m_inputs = inputs;
    m_live = LiveValues{liveConductivity, liveTemperature};
    repaintLater();
}

ScaleGeometry ScalePanel::scale() const
{
    return scaleGeometry(m_inputs);
}

std::optional<Pointer> ScalePanel::pointer() const
{
    return pointerOn(scale());
}

std::optional<Pointer> ScalePanel::pointerOn(const ScaleGeometry &geometry) const
{
    if (!m_live)
        return std::nullopt;
    const LivePointers pointers = livePointers(geometry, m_inputs, m_live->conductivity, m_live->temperature);
    return m_quantity == Panel::Conductivity ? pointers.conductivity : pointers.temperature;
}

void ScalePanel::repaintLater()
{
    // A paint in progress draws the newest state anyway; a hidden panel is
    // painted by the system when it is shown.
    if (m_painting || !isVisible())
        return;
    m_programRepaint = true;
    update();
}

QSize ScalePanel::sizeHint() const
{
    return DesignSize;
}

// Qt merges a repaint the program asked for with the one of a new size or of
// showing the panel: the next paint is the system's.
void ScalePanel::resizeEvent(QResizeEvent *event)
{
    m_programRepaint = false;
    QWidget::resizeEvent(event);
}

void ScalePanel::showEvent(QShowEvent *event)
{
    m_programRepaint = false;
    QWidget::showEvent(event);
}

void ScalePanel::paintEvent(QPaintEvent *)
{
    m_painting = true;
    if (!m_programRepaint)
        emit paintRequested();
    m_programRepaint = false;
    const ScaleGeometry geometry = scale();
    QPainter painter(this);
    paintScale(painter, geometry, m_quantity, size());
    if (const std::optional<Pointer> pointer = pointerOn(geometry))
        paintPointer(painter, *pointer, geometry.font);
    m_painting = false;
}

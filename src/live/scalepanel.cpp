#include "live/scalepanel.h"

#include <QPainter>

ScalePanel::ScalePanel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFocusPolicy(Qt::NoFocus);
}

void ScalePanel::redraw()
{
    if (m_painting)
        return; // the paint in progress shows the newest picture anyway
    m_redrawRequested = true;
    update();
}

QSize ScalePanel::sizeHint() const
{
    return {589, 187};
}

void ScalePanel::paintEvent(QPaintEvent *)
{
    m_painting = true;
    if (!m_redrawRequested)
        emit paintRequested();
    m_redrawRequested = false;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_painting = false;
}

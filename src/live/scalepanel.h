#pragma once

// A panel the program draws itself: the conductivity or the temperature
// scale below the pages.
//
// Repaints asked for by the system (uncovering, resizing, switching pages)
// are reported through paintRequested, so the main window can refresh as it
// does for every other change; repaints the program asks for with redraw()
// are not reported again, which keeps a refresh from starting another one.

#include <QWidget>

class ScalePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ScalePanel(QWidget *parent = nullptr);

    // Schedules a repaint of the current picture.
    void redraw();

    QSize sizeHint() const override;

signals:
    void paintRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_redrawRequested = false;
    bool m_painting = false;
};

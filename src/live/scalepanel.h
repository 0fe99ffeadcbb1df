#pragma once

// A panel the program draws itself: the conductivity or the temperature
// scale below the pages. It holds what its picture is made of (the inputs of
// the scale and, after a measurement, the live values of the pointer) and
// computes and draws the picture only in its paint events, so a burst of
// measurements costs one picture per screen update, not one per measurement.
//
// Repaints the system asks for (showing the page, resizing) are reported
// through paintRequested before the picture is drawn, so the main window can
// refresh as it does for every other change; the refresh hands its new state
// to the panel being painted, which draws it in the same paint. That holds
// also when the program asked for a repaint just before: the picture it
// handed over was computed for the old size. A panel never schedules a
// repaint of itself while it paints, and repaints the program asks for are
// not reported, so no paint leads to another one.

#include "live/panelgeometry.h"

#include <QWidget>

#include <optional>

class ScalePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ScalePanel(QWidget *parent = nullptr);

    void setQuantity(tavix::live::Panel quantity) { m_quantity = quantity; }
    tavix::live::Panel quantity() const { return m_quantity; }

    // Shows the static picture; any pointer goes.
    void showScale(const tavix::live::ScaleInputs &inputs);
    // Shows the static picture with the pointer of the live values (nS per cm, °C).
    void showPointer(const tavix::live::ScaleInputs &inputs, double liveConductivity, double liveTemperature);

    // The picture as the next paint draws it.
    tavix::live::ScaleGeometry scale() const;
    std::optional<tavix::live::Pointer> pointer() const;

    QSize sizeHint() const override;

signals:
    void paintRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct LiveValues
    {
        double conductivity;
        double temperature;
    };

    void repaintLater();
    std::optional<tavix::live::Pointer> pointerOn(const tavix::live::ScaleGeometry &geometry) const;

    tavix::live::Panel m_quantity = tavix::live::Panel::Conductivity;
    tavix::live::ScaleInputs m_inputs;
    std::optional<LiveValues> m_live;
    bool m_programRepaint = false;
    bool m_painting = false;
};

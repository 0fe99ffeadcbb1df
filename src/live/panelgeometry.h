#pragma once

// The pictures of the two scale panels below the pages: the conductivity
// scale with the LED zones, the temperature scale, the analog output ramps on
// the panel of the quantity that drives them, and the live pointers.
//
// scaleGeometry() and livePointers() are pure: they compute every position,
// colour and text from a panel size and the inputs. paintScale() and
// paintPointer() draw a result onto any QPainter (a panel, or a QImage in the
// tests). Plain module: QtGui only, no widgets.

#include <QColor>
#include <QFont>
#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace tavix::live {

enum class Panel { Conductivity, Temperature };

// Colours of the panel pictures.
namespace colours {
inline const QColor Lines{0, 0, 0};
inline const QColor GreenZone{0, 128, 0};
inline const QColor RedZone{255, 0, 0}; // also the over-range pointer
inline const QColor Output1{0, 158, 224};
inline const QColor Output2{226, 0, 26};
inline const QColor Labels{255, 255, 0}; // zone and ramp labels, pointers
inline const QColor Background{255, 255, 255};
} // namespace colours

// Everything a drawing reads; nothing is kept between drawings.
struct ScaleInputs
{
    QSize size;               // of the conductivity panel: both panels are laid out with it
    int temperatureWidth = 0; // the temperature panel's own width: centres its analog labels
    int fullScale = 0;        // F, in the range's unit
    int unitFactor = 1;       // N, nS per unit
    QString unitText;         // U
    double greenFrom = 0, greenTo = 0, redFrom = 0, redTo = 0; // in the range's unit
    int analog1Source = 0;    // 0 conductivity panel, anything else temperature panel
    int analog1Signal = 0;    // 0 "0..20mA", 1 "4..20mA", anything else no ramp
    int analog2Source = 1;
    int analog2Signal = 0;
    QString ledGreenText;     // "LED grün", translated
    QString ledRedText;       // "LED rot"
    QString analogText;       // "Analog"
    QColor panelColour;       // the panels' own background colour (behind the scale texts)
    QFont font;               // the panels' font
};

// A text drawn opaquely: its cell, `width` wide and one line of the font
// high with its top left corner at `at`, is filled with `fill` first.
struct PanelText
{
    QPoint at;
    QString text;
    int width = 0;
    QColor colour;
    QColor fill;
};

// A switching zone of an LED: a filled, outlined rectangle whose outline runs
// along left, top, right and bottom, with its label.
struct Zone
{
    int left = 0, top = 0, right = 0, bottom = 0;
    QColor colour;
    PanelText label;
};

// The ramp of an analog output and its label, on the panel of its source.
struct Ramp
{
    Panel panel = Panel::Conductivity;
    QPolygon shape; // filled and outlined; empty for a signal range without ramp
    QColor colour;
    PanelText label;
};

struct ScaleGeometry
{
    QSize size;                   // W, H
    int temperatureWidth = 0;
    int m = 0;                    // side margin
    int d = 0;                    // half height
    int c = 0;                    // layout unit
    int e = 0;                    // axis line y
    double k = 0;                 // pixels per range unit
    double kN = 0;                // pixels per nS
    double kT = 0;                // pixels per °C
    QLine axis, leftMark, rightMark; // the same on both panels
    PanelText conductivityLow, conductivityHigh, temperatureLow, temperatureHigh;
    Zone green, red;              // conductivity panel
    Ramp analog1, analog2;
    QFont font;
};

ScaleGeometry scaleGeometry(const ScaleInputs &inputs);

// The pointer of one panel: two filled triangles sharing their base on the
// axis, tips below and above, the value centred over it and the other
// quantity in the top left corner.
struct Pointer
{
    int x = 0;        // pixel column of base centre and tips
    QPolygon below;   // tip at (x, e + 3c)
    QPolygon above;   // tip at (x, e - 5c)
    QColor fill;
    PanelText value;
    PanelText corner;
};

struct LivePointers
{
    Pointer conductivity;
    Pointer temperature;
};

// `liveConductivity` in nS per cm, `liveTemperature` in °C.
LivePointers livePointers(const ScaleGeometry &geometry, const ScaleInputs &inputs, double liveConductivity,
                          double liveTemperature);

// Clears the painter's device (of `panelSize`) to white and draws the static
// picture of `panel`.
void paintScale(QPainter &painter, const ScaleGeometry &geometry, Panel panel, QSize panelSize);

// Draws a pointer with its texts over the static picture.
void paintPointer(QPainter &painter, const Pointer &pointer, const QFont &font);

// The size the panels are designed for. The texts at the right end of a
// scale stand at fixed distances from the panel's edge that depend only on
// the margin, and the margin is smallest at this size.
inline constexpr QSize DesignSize{589, 187};

// The panels' font: the family of `base` at the largest pixel size, at most
// base's, at which every scale text and every pointer text of every
// measuring range fits a panel of the design size.
QFont scalePanelFont(const QFont &base);

// Rounds to the nearest integer, ties to even, as every pixel position does.
int roundToPixel(double value);

} // namespace tavix::live

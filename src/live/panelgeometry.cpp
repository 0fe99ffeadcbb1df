/*
 * Computes the pixel layout of the two scale panels from a panel size and a set of inputs, and
 * paints it. scaleGeometry() derives the margin m, the half height d, the layout unit c, the axis
 * height e and the pixels-per-unit factors, then places the scale texts, LED zones and ramps.
 * livePointers() places the pointers on such a geometry. paintScale() and paintPointer() draw the
 * results. Text widths come from a per-thread cache keyed by font. scalePanelFont() lowers the
 * pixel size until textsFit() finds every range's texts inside DesignSize, and caches that answer
 * per font key.
 */
#include "live/panelgeometry.h"

#include "app/numbertext.h"
#include "app/rangetable.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavix::live {

namespace {

// Far outside any panel, and far inside the range of int.
constexpr double PixelLimit = 1 << 24;

// Text widths in one font. Measuring shapes the text, which costs more than
// all the rest of a picture, and most texts come back with every measurement:
// the widths of the latest texts are remembered, per font.
class TextWidths
{
public:
    int width(const QFont &font, const QString &text)
    {
        // QFontMetrics cannot exist without a font, so it is built on first use and rebuilt on any
        // change of font; widths measured in the old font are dropped with it.
        if (!m_metrics || font != m_font) {
            m_font = font;
            m_metrics.emplace(font);
            m_widths.clear();
        }
        if (const auto known = m_widths.constFind(text); known != m_widths.constEnd())
            return *known;
        // At 256 entries the whole map is emptied rather than one entry evicted, so the next texts
        // are measured afresh.
        if (m_widths.size() >= MaxTexts)
            m_widths.clear(); // numbers change with every sample; keep the cache small
        const int width = m_metrics->horizontalAdvance(text);
        m_widths.insert(text, width);
        return width;
    }

private:
    static constexpr qsizetype MaxTexts = 256;
    QFont m_font;
    std::optional<QFontMetrics> m_metrics;
    QHash<QString, int> m_widths;
};

// Holds only a reference to the font, so a TextMaker must not outlive the ScaleInputs or
// ScaleGeometry whose font it was given.
class TextMaker
{
public:
    explicit TextMaker(const QFont &font) : m_font(font) {}

    int width(const QString &text) const
    {
        // One cache per thread: a picture may also be computed into an image
        // on another thread.
        thread_local TextWidths widths;
        return widths.width(m_font, text);
    }

    PanelText make(QPoint at, const QString &text, const QColor &colour, const QColor &fill) const
    {
        return {at, text, width(text), colour, fill};
    }

private:
    const QFont &m_font;
};

// `at` is the top left of the cell and the baseline lies one ascent lower. The width was measured
// in the TextMaker's font, so the painter's font must be the same: paintScale and paintPointer set
// g.font first.
void drawText(QPainter &painter, const PanelText &text)
{
    const QFontMetrics metrics(painter.font());
    painter.fillRect(QRect(text.at, QSize(text.width, metrics.height())), text.fill);
    painter.setPen(QPen(text.colour, 1));
    painter.drawText(text.at.x(), text.at.y() + metrics.ascent(), text.text);
}

void drawFilled(QPainter &painter, const QPolygon &shape, const QColor &fill)
{
    painter.setPen(QPen(colours::Lines, 1));
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

} // namespace

// NaN gives 0, and the clamp to ±2^24 keeps the int conversion in range. Traced: 2.5 gives floor
// 2, fraction 0.5, even, so 2; 3.5 gives 4; -2.5 gives floor -3, whose fmod is -1, so -2.
int roundToPixel(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -PixelLimit, PixelLimit);
    // Ties to even, whatever the floating-point rounding mode.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return int(whole);
}

ScaleGeometry scaleGeometry(const ScaleInputs &inputs)
{
    ScaleGeometry g;
    const int W = inputs.size.width();
    const int H = inputs.size.height();
    g.size = inputs.size;
    g.temperatureWidth = inputs.temperatureWidth;
    g.font = inputs.font;
    // At DesignSize 589×187: m = 589/69 = 8, clamped to 18; d = 93, c = 17, e = 110; span = 589 -
    // 36 = 553.
    const int m = std::clamp(W / 69, 18, 24);
    const int d = H / 2;
    const int c = H / 11;
    const int e = d + c;
    g.m = m;
    g.d = d;
    g.c = c;
    g.e = e;
    const double span = W - 2 * m;
    // A range without full scale draws everything at the left end.
    g.k = inputs.fullScale > 0 ? span / inputs.fullScale : 0.0;
    // kN also divides by the range's nS per unit, so it turns a conductivity in nS straight into
    // pixels; kT stretches 100 °C over the span.
    g.kN = inputs.fullScale > 0 && inputs.unitFactor > 0 ? span / (double(inputs.fullScale) * inputs.unitFactor) : 0.0;
    g.kT = span / 100;

    g.axis = QLine(m, e, W - m, e);
    g.leftMark = QLine(m, d, m, e + c);
    g.rightMark = QLine(W - m, d, W - m, e + c);

    const TextMaker texts(inputs.font);
    const QColor &scaleFill = inputs.panelColour;
    // The right-end texts start 20 pixels left of the scale end and grow rightwards, which is why
    // the font must be chosen small enough for them to fit.
    g.conductivityLow = texts.make({m - 5, e - 20}, QStringLiteral("0 ") + inputs.unitText, colours::Lines, scaleFill);
    g.conductivityHigh = texts.make({W - m - 20, e - 20},
                                    QString::number(inputs.fullScale) + QLatin1Char(' ') + inputs.unitText,
                                    colours::Lines, scaleFill);
    g.temperatureLow = texts.make({m - 5, e - 20}, QStringLiteral("0 °C"), colours::Lines, scaleFill);
    g.temperatureHigh = texts.make({W - m - 20, e - 21}, QStringLiteral("100 °C"), colours::Lines, scaleFill);

    // Ends are given in range units and rounded separately, and the label is centred on their
    // midpoint. Example: k = 5.53, from 0 to 100 gives x1 = 0, x2 = 553 and a label centre of m +
    // 276.
    const auto zone = [&](double from, double to, int top, const QString &label, const QColor &colour) {
        const int x1 = roundToPixel(from * g.k);
        const int x2 = roundToPixel(to * g.k);
        Zone z;
        z.left = m + x1;
        z.right = m + x2;
        z.top = top;
        z.bottom = top + c;
        z.colour = colour;
        z.label = texts.make({m + x1 + (x2 - x1) / 2 - texts.width(label) / 2, top + 1}, label, colours::Labels, colour);
        return z;
    };
    g.green = zone(inputs.greenFrom, inputs.greenTo, e - 5 * c, inputs.ledGreenText, colours::GreenZone);
    // The red zone spans e - 6c to e - 5c, so it sits directly on top of the green zone, whose top
    // is e - 5c.
    g.red = zone(inputs.redFrom, inputs.redTo, e - 6 * c, inputs.ledRedText, colours::RedZone);

    // A ramp label is centred over the width of the panel that shows it, which for the temperature
    // panel is temperatureWidth rather than W.
    const auto label = [&](Panel panel, const QString &text, int y, const QColor &fill) {
        const int panelWidth = panel == Panel::Temperature ? inputs.temperatureWidth : W;
        return texts.make({m + (panelWidth - 2 * m) / 2 - texts.width(text) / 2, y}, text, colours::Labels, fill);
    };

    // Output 1 above the axis, rising from its base line to the top at full scale.
    g.analog1.panel = inputs.analog1Source == AnalogSource::Conductivity ? Panel::Conductivity : Panel::Temperature;
    g.analog1.colour = colours::Output1;
    {
        // b is the ramp's base line and t its top at full scale, 2c higher. The 4..20mA shape
        // starts 0.6c above the base on the left. Any other signal value leaves the shape empty,
        // so only the label is drawn.
        const int b = e - c - 7;
        const int t = e - 3 * c - 7;
        if (inputs.analog1Signal == AnalogSignal::ZeroTo20mA)
            g.analog1.shape = QPolygon({{m, b}, {W - m, b}, {W - m, t}});
        else if (inputs.analog1Signal == AnalogSignal::FourTo20mA)
            g.analog1.shape = QPolygon({{m, b}, {m, e - roundToPixel(1.6 * c) - 7}, {W - m, t}, {W - m, b}});
    }
    g.analog1.label = label(g.analog1.panel, inputs.analogText + QStringLiteral(" 1"), e - 2 * c - 4, colours::Output1);

    // Output 2 below the axis.
    g.analog2.panel = inputs.analog2Source == AnalogSource::Conductivity ? Panel::Conductivity : Panel::Temperature;
    g.analog2.colour = colours::Output2;
    {
        // Output 2 mirrors output 1 below the axis: base at e + 3c, top at e + 1.1c, and the
        // 4..20mA start at 0.6c above the base.
        const int b = e + 3 * c;
        const int t = e + roundToPixel(1.1 * c);
        if (inputs.analog2Signal == AnalogSignal::ZeroTo20mA)
            g.analog2.shape = QPolygon({{m, b}, {W - m, t}, {W - m, b}});
        else if (inputs.analog2Signal == AnalogSignal::FourTo20mA)
            g.analog2.shape = QPolygon({{m, b}, {m, e + roundToPixel(2.4 * c)}, {W - m, t}, {W - m, b}});
    }
    const int label2Y = e + 2 * c + (g.analog2.panel == Panel::Temperature ? 2 : 1);
    g.analog2.label = label(g.analog2.panel, inputs.analogText + QStringLiteral(" 2"), label2Y, colours::Output2);
    return g;
}

// The texts use the geometry's font. A unit factor of zero or less is treated as 1, so the
// divisions below never divide by zero.
LivePointers livePointers(const ScaleGeometry &g, const ScaleInputs &inputs, double liveConductivity,
                          double liveTemperature)
{
    const int W = g.size.width();
    const int m = g.m;
    const int e = g.e;
    const int c = g.c;
    const TextMaker texts(g.font);
    const double unitFactor = inputs.unitFactor > 0 ? inputs.unitFactor : 1;

    // Each triangle has a base 7 pixels wide on the axis; the lower tip is 3c below it and the
    // upper tip 5c above it.
    const auto triangles = [&](Pointer &p) {
        p.below = QPolygon({{p.x - 3, e}, {p.x + 3, e}, {p.x, e + 3 * c}});
        p.above = QPolygon({{p.x - 3, e}, {p.x + 3, e}, {p.x, e - 5 * c}});
    };
    // The value text is centred on x with its top at y 25, filled with the background colour.
    const auto centred = [&](int x, const QString &text) {
        return texts.make({x - roundToPixel(texts.width(text) * 0.5), 25}, text, colours::Lines, colours::Background);
    };

    LivePointers pointers;
    const QString temperatureText = formatGeneral(liveTemperature) + QStringLiteral(" °C");

    // Conductivity: an over-range value stops at most half a margin right of
    // the scale end and turns red.
    Pointer &lf = pointers.conductivity;
    // x counts from the margin, so its cap lands the pointer at m + W - 1.5m. With W = 589 and m =
    // 18 the cap is 562, the pointer stops at 580, and that is 9 pixels right of the scale end at
    // 571. Values below zero are not capped here.
    const int pointerLimit = W - roundToPixel(1.5 * m);
    const int x = roundToPixel(std::min(liveConductivity * g.kN, double(pointerLimit)));
    lf.x = m + x;
    // The red fill compares in nS: full scale times the unit factor.
    lf.fill = liveConductivity > double(inputs.fullScale) * unitFactor ? colours::RedZone : colours::Labels;
    triangles(lf);
    // The value's centre is held at least 2.3m from the right edge, so an over-range value's text
    // stays inside the panel (566 at the design size).
    const int textX = std::min(x, W - roundToPixel(2.3 * m));
    // The value is shown in the range's unit with one decimal, the unit text following without a
    // space.
    lf.value = centred(m + textX, formatNumber(liveConductivity / unitFactor, 1) + inputs.unitText);
    lf.corner = texts.make({10, 5}, temperatureText, colours::Lines, colours::Background);

    // Temperature: no limit; what lies outside the panel is not seen.
    Pointer &t = pointers.temperature;
    t.x = m + roundToPixel(liveTemperature * g.kT);
    t.fill = colours::Labels;
    triangles(t);
    t.value = centred(t.x, temperatureText);
    // The temperature panel's corner shows the conductivity divided by 1000, with the unit µS.
    t.corner = texts.make({10, 5}, formatNumber(liveConductivity / 1000, 1) + QStringLiteral(" µS"), colours::Lines,
                          colours::Background);
    return pointers;
}

namespace {

// Below this no text is readable anyway.
constexpr int SmallestPixelSize = 6;

// Whether the scale texts of every range, and the pointer texts at both ends
// of the scales, lie inside a panel of the design size: their opaque cells
// and their ink.
// `first` is the range to try first (the one that did not fit the size
// before: a larger font fails there again first); it becomes the range that
// did not fit.
bool textsFit(const QFont &font, int &first)
{
    // A text fits only if both its opaque cell and the ink bounding box, shifted to the baseline,
    // lie inside a panel of the design size.
    const QFontMetrics metrics(font);
    const QRect panel(QPoint(0, 0), DesignSize);
    const auto inside = [&](const PanelText &text) {
        const QRect cell(text.at, QSize(text.width, metrics.height()));
        const QRect ink = metrics.boundingRect(text.text).translated(text.at + QPoint(0, metrics.ascent()));
        return panel.contains(cell) && panel.contains(ink);
    };
    // Rows are visited from `first`, wrapping around. An empty range table gives true.
    const std::span<const RangeRow> rows = rangeTable();
    for (int n = 0; n < int(rows.size()); ++n) {
        const int index = (first + n) % int(rows.size());
        const RangeRow &row = rows[std::size_t(index)];
        const auto fail = [&first, index] {
            first = index;
            return false;
        };
        // Only size, range and font are set: the zone and ramp labels stay empty and are not part
        // of the test.
        ScaleInputs inputs;
        inputs.size = DesignSize;
        inputs.temperatureWidth = DesignSize.width();
        inputs.fullScale = row.fullScale;
        inputs.unitFactor = row.unitFactor;
        inputs.unitText = QString::fromUtf8(row.unitText);
        inputs.font = font;
        const ScaleGeometry g = scaleGeometry(inputs);
        for (const PanelText *text : {&g.conductivityLow, &g.conductivityHigh, &g.temperatureLow, &g.temperatureHigh}) {
            if (!inside(*text))
                return fail();
        }
        const double fullScale = double(row.fullScale) * row.unitFactor;
        // The two extremes, zero at 0 °C and full scale in nS at 100 °C, cover both ends that the
        // pointer texts can reach.
        for (const auto &[conductivity, temperature] : {std::pair{0.0, 0.0}, std::pair{fullScale, 100.0}}) {
            const LivePointers p = livePointers(g, inputs, conductivity, temperature);
            for (const PanelText *text :
                 {&p.conductivity.value, &p.conductivity.corner, &p.temperature.value, &p.temperature.corner}) {
                if (!inside(*text))
                    return fail();
            }
        }
    }
    return true;
}

} // namespace

// The static cache is keyed by QFont::key(), so each distinct base font is measured only once for
// the life of the process.
QFont scalePanelFont(const QFont &base)
{
    // Both panels ask with the same font; the answer depends on nothing else.
    static QHash<QString, QFont> answered;
    const QString key = base.key();
    if (const auto found = answered.constFind(key); found != answered.constEnd())
        return *found;
    QFont font = base;
    const int basePixels = QFontInfo(base).pixelSize();
    // `first` is kept from one pixel size to the next, so a smaller font is tried first on the
    // range that failed the larger one.
    int first = 0;
    bool fits = false;
    // Example: a base of 13 px tries 13 down to 7. If none fits, the font becomes 6 px. A base of
    // 6 px or less runs no loop and keeps its own size.
    for (int pixels = basePixels; pixels > SmallestPixelSize && !fits; --pixels) {
        font.setPixelSize(pixels);
        fits = textsFit(font, first);
    }
    if (!fits)
        font.setPixelSize(std::min(basePixels, SmallestPixelSize));
    answered.insert(key, font);
    return font;
}

// Antialiasing is off so that lines and polygons fall on whole pixels. save and restore hand the
// painter back to the caller unchanged. An empty geometry size stops after the clear.
void paintScale(QPainter &painter, const ScaleGeometry &g, Panel panel, QSize panelSize)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(g.font);
    painter.fillRect(QRect(QPoint(0, 0), panelSize), colours::Background);
    if (g.size.isEmpty()) {
        painter.restore();
        return;
    }

    painter.setPen(QPen(colours::Lines, 1));
    painter.drawLine(g.axis);
    painter.drawLine(g.leftMark);
    painter.drawLine(g.rightMark);
    if (panel == Panel::Conductivity) {
        drawText(painter, g.conductivityLow);
        drawText(painter, g.conductivityHigh);
    } else {
        drawText(painter, g.temperatureLow);
        drawText(painter, g.temperatureHigh);
    }

    // The LED zones belong only to the conductivity panel.
    if (panel == Panel::Conductivity) {
        for (const Zone *zone : {&g.green, &g.red}) {
            painter.setPen(QPen(colours::Lines, 1));
            painter.setBrush(zone->colour);
            painter.drawRect(QRect(zone->left, zone->top, zone->right - zone->left, zone->bottom - zone->top));
            drawText(painter, zone->label);
        }
    }

    // Each ramp is drawn only on the panel of its source. A ramp with an empty shape still gets
    // its label.
    for (const Ramp *ramp : {&g.analog1, &g.analog2}) {
        if (ramp->panel != panel)
            continue;
        if (!ramp->shape.isEmpty())
            drawFilled(painter, ramp->shape, ramp->colour);
        drawText(painter, ramp->label);
    }
    painter.restore();
}

// Both triangles are drawn before the texts, so the texts stay legible on top of them.
void paintPointer(QPainter &painter, const Pointer &pointer, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    drawFilled(painter, pointer.below, pointer.fill);
    drawFilled(painter, pointer.above, pointer.fill);
    drawText(painter, pointer.value);
    drawText(painter, pointer.corner);
    painter.restore();
}

} // namespace tavix::live

// The pictures of the scale panels: positions computed for a panel size and
// the inputs, and the pixels drawn from them into an image.

#include "live/panelgeometry.h"

#include "app/numbertext.h"
#include "app/rangetable.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace tavix::live;

// Registers Panel with the meta-type system so it can be a data column in QTest::addColumn and be
// read back with QFETCH in the data-driven slots below.
Q_DECLARE_METATYPE(tavix::live::Panel)

namespace {

// Colours are compared exactly against pixels. White is the background the scale paints over the
// whole panel, and PanelGrey is passed in as panelColour for the opaque cells behind the scale
// texts.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor PanelGrey(239, 239, 239);

// A fixed family at a fixed pixel size, so the text widths behind the expected positions come from
// one font and not from the user's; label positions below still use measured advances rather than
// fixed numbers.
QFont panelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

// The start configuration at the design size: range "5.000µS", green zone
// 0 to 3000, red zone 2000 to 5000, output 1 from conductivity and output 2
// from temperature, both 0..20 mA.
ScaleInputs designInputs(QSize size = {589, 187})
{
    ScaleInputs inputs;
    inputs.size = size;
    // The temperature panel defaults to the conductivity panel's width; rampsAndTheirLabels widens
    // it so the two ways of centring can be told apart.
    inputs.temperatureWidth = size.width();
    // fullScale is in the range's unit and unitFactor turns it into nS, so the scale ends at 5000
    // × 1000 = 5,000,000 nS, the last value whose pointer stays yellow.
    inputs.fullScale = 5000;
    inputs.unitFactor = 1000;
    inputs.unitText = QStringLiteral("µS");
    inputs.greenFrom = 0;
    inputs.greenTo = 3000;
    inputs.redFrom = 2000;
    inputs.redTo = 5000;
    // Source 0 puts an output on the conductivity panel and source 1 on the temperature panel.
    // Signal 0 is the 0..20 mA ramp and 1 the 4..20 mA ramp with a step at its left end; the
    // signals -1, 2 and 5 tried below draw no ramp.
    inputs.analog1Source = 0;
    inputs.analog1Signal = 0;
    inputs.analog2Source = 1;
    inputs.analog2Signal = 0;
    inputs.ledGreenText = QStringLiteral("LED grün");
    inputs.ledRedText = QStringLiteral("LED rot");
    inputs.analogText = QStringLiteral("Analog");
    inputs.panelColour = PanelGrey;
    inputs.font = panelFont();
    return inputs;
}

// Paints one panel into a fresh image of the panel's size, the scale first. When `live` holds a
// conductivity in nS and a temperature in °C, that panel's pointer is painted last, so its pixels
// cover the scale.
QImage draw(const ScaleInputs &inputs, Panel panel, std::optional<std::pair<double, double>> live = {})
{
    QImage image(inputs.size, QImage::Format_RGB32);
    image.fill(Qt::magenta); // anything the panel leaves undrawn shows
    QPainter painter(&image);
    const ScaleGeometry geometry = scaleGeometry(inputs);
    paintScale(painter, geometry, panel, inputs.size);
    if (live) {
        const LivePointers pointers = livePointers(geometry, inputs, live->first, live->second);
        // livePointers computes both pointers from the same geometry; the conductivity panel takes
        // the conductivity pointer and the temperature panel the other.
        paintPointer(painter, panel == Panel::Conductivity ? pointers.conductivity : pointers.temperature,
                     inputs.font);
    }
    return image;
}

QColor at(const QImage &image, QPoint point)
{
    return image.pixelColor(point);
}

// The smallest rectangle holding every pixel of `colour` inside `area`.
QRect boxOf(const QImage &image, const QColor &colour, QRect area)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel, so the box grows from
    // the first match. With no match the result stays null and isValid() is false, which
    // contains() relies on.
    QRect box;
    // Clipping to the image keeps pixelColor inside it, so callers may pass areas larger than the
    // picture.
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

bool contains(const QImage &image, const QColor &colour)
{
    return boxOf(image, colour, image.rect()).isValid();
}

// The opaque cell of a panel text: its top-left `at`, its stored width and one line of panelFont's
// height. It matches the drawn cell only while the text was laid out in panelFont.
QRect cell(const PanelText &text)
{
    return QRect(text.at, QSize(text.width, QFontMetrics(panelFont()).height()));
}

// The design size in measuring range `range`, with the zones of the start
// configuration scaled to it, in `font`.
ScaleInputs rangeInputs(int range, const QFont &font)
{
    // `range` must lie in 0..RangeCount-1, as the data rows supply.
    const tavix::RangeRow &row = tavix::rangeTable()[std::size_t(range)];
    ScaleInputs inputs = designInputs();
    inputs.font = font;
    inputs.fullScale = row.fullScale;
    inputs.unitFactor = row.unitFactor;
    inputs.unitText = QString::fromUtf8(row.unitText);
    // The zones keep the start configuration's proportions, green 0..0.6F and red 0.4F..F; for F
    // 5000 that gives 3000, 2000 and 5000 again.
    inputs.greenTo = 0.6 * row.fullScale;
    inputs.redFrom = 0.4 * row.fullScale;
    inputs.redTo = row.fullScale;
    return inputs;
}

// The texts of range `range` that do not lie inside a panel of the design
// size in `font`: the scale, zone and ramp texts, and the pointer texts at
// both ends of the scales, each with its opaque cell and its ink.
QStringList textsOutside(const QFont &font, int range)
{
    const ScaleInputs inputs = rangeInputs(range, font);
    const ScaleGeometry g = scaleGeometry(inputs);
    QList<PanelText> texts{g.conductivityLow, g.conductivityHigh, g.temperatureLow, g.temperatureHigh,
                           g.green.label,     g.red.label,        g.analog1.label,  g.analog2.label};
    // Full scale converted to nS, the unit livePointers takes. Together with 100 °C it puts both
    // pointers at the right end of their scales.
    const double fullScale = double(inputs.fullScale) * inputs.unitFactor;
    // Pointers at both ends, zero at the left margin and full scale at the right, so value and
    // corner texts are tried against both edges of the panel.
    for (const auto &[conductivity, temperature] : {std::pair{0.0, 0.0}, std::pair{fullScale, 100.0}}) {
        const LivePointers p = livePointers(g, inputs, conductivity, temperature);
        texts << p.conductivity.value << p.conductivity.corner << p.temperature.value << p.temperature.corner;
    }
    const QFontMetrics metrics(font);
    const QRect panel(QPoint(0, 0), inputs.size);
    QStringList outside;
    for (const PanelText &text : texts) {
        // The same cell rule as cell(), but in the font under test.
        const QRect cell(text.at, QSize(text.width, metrics.height()));
        // boundingRect is relative to the baseline, so shifting it by `at` plus the ascent places
        // the ink where a text whose cell starts at `at` is drawn; overhangs and descenders can
        // reach past the cell.
        const QRect ink = metrics.boundingRect(text.text).translated(text.at + QPoint(0, metrics.ascent()));
        // A text fails if its stored width differs from the advance measured in this font, or if
        // its cell or its ink leaves the panel; the report gives the width of ink and cell
        // together.
        if (text.width != metrics.horizontalAdvance(text.text) || !panel.contains(cell) || !panel.contains(ink))
            outside << QStringLiteral("\"%1\" at %2,%3, %4 wide").arg(text.text).arg(text.at.x()).arg(text.at.y())
                           .arg(ink.united(cell).width());
    }
    return outside;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies rows, and the slot of the same
// name runs once per row.
class TstPanelGeometry : public QObject
{
    Q_OBJECT

private slots:
    // At 589 × 187 the geometry is pinned to numbers. c is 187 / 11 = 17, the axis height e = d +
    // c = 93 + 17 = 110, and the end marks run from e - c to e + c. The axis goes from the margin
    // 18 to 589 - 18 = 571, 553 pixels long.
    void layoutValuesAtTheDesignSize()
    {
        const ScaleGeometry g = scaleGeometry(designInputs());
        QCOMPARE(g.m, 18);
        QCOMPARE(g.d, 93);
        QCOMPARE(g.c, 17);
        QCOMPARE(g.e, 110);
        QCOMPARE(g.axis, QLine(18, 110, 571, 110));
        QCOMPARE(g.leftMark, QLine(18, 93, 18, 127));
        QCOMPARE(g.rightMark, QLine(571, 93, 571, 127));
        // The scales share those 553 pixels: k per range unit, 553 / 5000; kN per nS, 553 / (5000
        // × 1000); kT per degree over 0..100 °C, 553 / 100 = 5.53.
        QCOMPARE(g.k, 553.0 / 5000);
        QCOMPARE(g.kN, 553.0 / 5000000);
        QCOMPARE(g.kT, 5.53);

        // Zones: green 0..3000 -> 0..332 (331.8), red 2000..5000 -> 221 (221.2)..553.
        QCOMPARE((QList<int>{g.green.left, g.green.top, g.green.right, g.green.bottom}), (QList<int>{18, 25, 350, 42}));
        QCOMPARE((QList<int>{g.red.left, g.red.top, g.red.right, g.red.bottom}), (QList<int>{239, 8, 571, 25}));
        const QFontMetrics metrics(panelFont());
        // Both zones are 332 pixels wide, so each label is centred at left + 166 less half its
        // advance. It sits one pixel below the zone's top outline, at 25 + 1 and 8 + 1.
        QCOMPARE(g.green.label.at, QPoint(18 + 166 - metrics.horizontalAdvance(QStringLiteral("LED grün")) / 2, 26));
        QCOMPARE(g.red.label.at, QPoint(239 + 166 - metrics.horizontalAdvance(QStringLiteral("LED rot")) / 2, 9));
        // Zone labels are yellow text on an opaque cell in the zone's green.
        QCOMPARE(g.green.label.colour, QColor(255, 255, 0));
        QCOMPARE(g.green.label.fill, QColor(0, 128, 0));

        // Scale texts: "0 µS" and "5000 µS", the temperature's "100 °C" one pixel higher.
        QCOMPARE(g.conductivityLow.text, QStringLiteral("0 µS"));
        // Low and high texts have the same x on both panels; only "100 °C" sits one pixel higher,
        // at 89.
        QCOMPARE(g.conductivityLow.at, QPoint(13, 90));
        QCOMPARE(g.conductivityHigh.text, QStringLiteral("5000 µS"));
        QCOMPARE(g.conductivityHigh.at, QPoint(551, 90));
        QCOMPARE(g.temperatureLow.text, QStringLiteral("0 °C"));
        QCOMPARE(g.temperatureLow.at, QPoint(13, 90));
        QCOMPARE(g.temperatureHigh.text, QStringLiteral("100 °C"));
        QCOMPARE(g.temperatureHigh.at, QPoint(551, 89));
        // Scale texts are filled with the inputs' panelColour, not with the white background.
        QCOMPARE(g.conductivityHigh.fill, PanelGrey);
    }

    void rampsAndTheirLabels_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("source");
        QTest::addColumn<QPolygon>("shape");
        QTest::addColumn<QPoint>("labelAt"); // x relative to the centred position
        // In 0..20 mA the ramp is a triangle: its base runs the full axis width and it rises to
        // its top at the right end. 4..20 mA adds a point above the base at the left, 10 pixels up
        // at height 187, which makes a step.
        QTest::newRow("1, 0..20mA") << 187 << 1 << 0 << 0 << QPolygon({{18, 86}, {571, 86}, {571, 52}})
                                    << QPoint(0, 72);
        // At 187, c is 17, so 1.6c = 27.2 rounds to 27 and 1.1c = 18.7 to 19. The step of output 1
        // lies at 110 - 27 - 7 = 76 and the top of output 2 at 110 + 19 = 129.
        QTest::newRow("1, 4..20mA") << 187 << 1 << 1 << 0 << QPolygon({{18, 86}, {18, 76}, {571, 52}, {571, 86}})
                                    << QPoint(0, 72);
        // With no signal range the polygon is empty, yet the label keeps its place at y 72.
        QTest::newRow("1, no signal range") << 187 << 1 << -1 << 1 << QPolygon() << QPoint(0, 72);
        QTest::newRow("2, 0..20mA") << 187 << 2 << 0 << 0 << QPolygon({{18, 161}, {571, 129}, {571, 161}})
                                    << QPoint(0, 145);
        QTest::newRow("2, 4..20mA") << 187 << 2 << 1 << 0
                                    << QPolygon({{18, 161}, {18, 151}, {571, 129}, {571, 161}}) << QPoint(0, 145);
        // Output 2 on the temperature panel keeps the same shape, but its label moves one pixel
        // down, to 146.
        QTest::newRow("2, 0..20mA on temperature") << 187 << 2 << 0 << 1
                                                   << QPolygon({{18, 161}, {571, 129}, {571, 161}}) << QPoint(0, 146);
        QTest::newRow("2, entry 2") << 187 << 2 << 2 << 1 << QPolygon() << QPoint(0, 146);
        // H 198: c 18, e 117. 1.6c = 28.8 and 1.1c = 19.8 round up: the step of
        // output 1 at 117 - 29 - 7, the top of output 2 at 117 + 20.
        QTest::newRow("c 18: 1, 4..20mA") << 198 << 1 << 1 << 0
                                          << QPolygon({{18, 92}, {18, 81}, {571, 56}, {571, 92}}) << QPoint(0, 77);
        QTest::newRow("c 18: 2, 4..20mA") << 198 << 2 << 1 << 0
                                          << QPolygon({{18, 171}, {18, 160}, {571, 137}, {571, 171}})
                                          << QPoint(0, 154);
    }

    void rampsAndTheirLabels()
    {
        QFETCH(int, height);
        QFETCH(int, output);
        QFETCH(int, signal);
        QFETCH(int, source);
        QFETCH(QPolygon, shape);
        QFETCH(QPoint, labelAt);
        ScaleInputs inputs = designInputs({589, height});
        // The temperature panel's own width centres the labels drawn on it.
        inputs.temperatureWidth = 601;
        (output == 1 ? inputs.analog1Signal : inputs.analog2Signal) = signal;
        (output == 1 ? inputs.analog1Source : inputs.analog2Source) = source;
        const ScaleGeometry g = scaleGeometry(inputs);
        const Ramp &ramp = output == 1 ? g.analog1 : g.analog2;
        // Source 0 places the ramp on the conductivity panel; source 1 places it on the
        // temperature panel.
        QCOMPARE(ramp.panel, source == 0 ? Panel::Conductivity : Panel::Temperature);
        QCOMPARE(ramp.shape, shape);
        QCOMPARE(ramp.colour, output == 1 ? QColor(0, 158, 224) : QColor(226, 0, 26));
        const QString label = QStringLiteral("Analog %1").arg(output);
        QCOMPARE(ramp.label.text, label);
        const int panelWidth = source == 0 ? 589 : 601;
        // Labels are centred between the margins of the panel that draws them. At 589 that is 18 +
        // 553 / 2 = 18 + 276, less half the text's advance; on the 601-pixel temperature panel it
        // is 18 + 282.
        const int centred = 18 + (panelWidth - 36) / 2 - QFontMetrics(panelFont()).horizontalAdvance(label) / 2;
        QCOMPARE(ramp.label.at, QPoint(centred + labelAt.x(), labelAt.y()));
        QCOMPARE(ramp.label.fill, ramp.colour);
    }

    void marginStaysBetween18And24_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        // The margin stays at 18 up to some width and is capped at 24 above it. The rows pin the
        // step from 18 to 19 between 1310 and 1311, and the cap at 1725, where the row name gives
        // an uncapped margin of 25.
        QTest::newRow("narrow 200") << 200 << 18;
        QTest::newRow("design 589") << 589 << 18;
        QTest::newRow("1310: 18") << 1310 << 18;
        QTest::newRow("1311: 19") << 1311 << 19;
        QTest::newRow("1449: 21") << 1449 << 21;
        QTest::newRow("1725: 25 -> 24") << 1725 << 24;
        QTest::newRow("wide 3000") << 3000 << 24;
    }

    void marginStaysBetween18And24()
    {
        QFETCH(int, width);
        QFETCH(int, margin);
        const ScaleGeometry g = scaleGeometry(designInputs({width, 187}));
        QCOMPARE(g.m, margin);
        // The margin is the same on both sides, and the axis height 110 does not depend on the
        // width.
        QCOMPARE(g.axis, QLine(margin, 110, width - margin, 110));
    }

    void pointers_data()
    {
        QTest::addColumn<double>("conductivity"); // nS per cm
        QTest::addColumn<double>("temperature");
        QTest::addColumn<int>("x");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("valueX"); // pointer column the value is centred on
        QTest::addColumn<int>("temperatureX");
        const QColor yellow(255, 255, 0);
        const QColor red(255, 0, 0);
        // At zero both pointers stand at the axis start, 18, and the value text is centred on its
        // pointer.
        QTest::newRow("zero") << 0.0 << 0.0 << 18 << yellow << QStringLiteral("0,0µS") << 18 << 18;
        // 1,234,500 nS × 553 / 5,000,000 = 136.54 rounds to 137, giving x 155; 25 °C × 5.53 =
        // 138.25 rounds to 138, giving x 156. Values print with one decimal, a comma before it and
        // dots between thousands.
        QTest::newRow("1234,5 µS, 25 °C") << 1234500.0 << 25.0 << 18 + 137 << yellow << QStringLiteral("1.234,5µS")
                                         << 18 + 137 << 156;
        // Exactly full scale is still in range: yellow, at the axis end 571. The value text is
        // centred on 566, not on the pointer.
        QTest::newRow("full scale, on the scale end")
            << 5000000.0 << 100.0 << 571 << yellow << QStringLiteral("5.000,0µS") << 18 + 548 << 571;
        // One nS over full scale turns the pointer red at 571; 0.5 °C × 5.53 = 2.765 rounds to 3,
        // giving x 21.
        QTest::newRow("just over, red") << 5000001.0 << 0.5 << 571 << red << QStringLiteral("5.000,0µS") << 18 + 548
                                        << 21;
        // Far over range the conductivity pointer stops at 580, while the value still prints the
        // whole number. 150 °C × 5.53 = 829.5 is a tie and goes to the even 830, so the
        // temperature pointer lands at 848, past the 589-pixel panel.
        QTest::newRow("far over, clamped") << 4e9 << 150.0 << 580 << red << QStringLiteral("4.000.000,0µS") << 18 + 548
                                           << 18 + 830;
    }

    void pointers()
    {
        QFETCH(double, conductivity);
        QFETCH(double, temperature);
        QFETCH(int, x);
        QFETCH(QColor, fill);
        QFETCH(QString, value);
        QFETCH(int, valueX);
        QFETCH(int, temperatureX);
        const ScaleInputs inputs = designInputs();
        const ScaleGeometry g = scaleGeometry(inputs);
        const LivePointers p = livePointers(g, inputs, conductivity, temperature);
        const QFontMetrics metrics(panelFont());
        // Value texts are centred by subtracting half their advance, rounded with roundToPixel, as
        // the expectations assume.
        const auto half = [&](const QString &text) { return roundToPixel(metrics.horizontalAdvance(text) * 0.5); };

        QCOMPARE(p.conductivity.x, x);
        // Each pointer is two triangles that share a 7-pixel base on the axis at 110: one tip goes
        // down to 161 and one up to 25, under the value text.
        QCOMPARE(p.conductivity.below, QPolygon({{x - 3, 110}, {x + 3, 110}, {x, 161}}));
        QCOMPARE(p.conductivity.above, QPolygon({{x - 3, 110}, {x + 3, 110}, {x, 25}}));
        QCOMPARE(p.conductivity.fill, fill);
        QCOMPARE(p.conductivity.value.text, value);
        QCOMPARE(p.conductivity.value.at, QPoint(valueX - half(value), 25));
        QCOMPARE(p.conductivity.value.fill, White);
        QCOMPARE(p.conductivity.value.colour, Black);
        // The conductivity panel shows the temperature as its corner text at 10,5. The temperature
        // panel shows the conductivity in µS with one decimal, so each panel carries both
        // readings.
        const QString degrees = tavix::formatGeneral(temperature) + QStringLiteral(" °C");
        QCOMPARE(p.conductivity.corner.text, degrees);
        QCOMPARE(p.conductivity.corner.at, QPoint(10, 5));

        QCOMPARE(p.temperature.x, temperatureX);
        QCOMPARE(p.temperature.below, QPolygon({{temperatureX - 3, 110}, {temperatureX + 3, 110}, {temperatureX, 161}}));
        QCOMPARE(p.temperature.fill, QColor(255, 255, 0));
        QCOMPARE(p.temperature.value.text, degrees);
        QCOMPARE(p.temperature.value.at, QPoint(temperatureX - half(degrees), 25));
        QCOMPARE(p.temperature.corner.text, tavix::formatNumber(conductivity / 1000, 1) + QStringLiteral(" µS"));
    }

    // The pointer in the range's unit: over range means above F x N, whatever the unit.
    void pointerInTheUnitOfTheRange_data()
    {
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<int>("unitFactor");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("conductivity"); // nS per cm
        QTest::addColumn<int>("x");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QString>("value");
        const QColor yellow(255, 255, 0);
        const QColor red(255, 0, 0);
        // 123,456,789 nS × 553 / 200,000,000 = 341.33 rounds to 341, giving x 359; the value shows
        // in mS as 123,5.
        QTest::newRow("123,5 of 200 mS") << 200 << 1000000 << QStringLiteral("mS") << 123456789.0
                                         << 18 + roundToPixel(123456789.0 * 553 / 200e6) << yellow
                                         << QStringLiteral("123,5mS");
        // Over range is measured against 200 × 1,000,000 nS, so one nS more turns red, while the
        // value still reads 200,0 mS.
        QTest::newRow("just over 200 mS") << 200 << 1000000 << QStringLiteral("mS") << 200000001.0 << 571 << red
                                          << QStringLiteral("200,0mS");
        // With unitFactor 1 the scale is in nS directly; 6,000 nS is over 5,000 and stops at 580.
        QTest::newRow("full scale 5.000 nS") << 5000 << 1 << QStringLiteral("nS") << 5000.0 << 571 << yellow
                                             << QStringLiteral("5.000,0nS");
        QTest::newRow("6.000 of 5.000 nS") << 5000 << 1 << QStringLiteral("nS") << 6000.0 << 580 << red
                                           << QStringLiteral("6.000,0nS");
    }

    void pointerInTheUnitOfTheRange()
    {
        QFETCH(int, fullScale);
        QFETCH(int, unitFactor);
        QFETCH(QString, unit);
        QFETCH(double, conductivity);
        QFETCH(int, x);
        QFETCH(QColor, fill);
        QFETCH(QString, value);
        ScaleInputs inputs = designInputs();
        inputs.fullScale = fullScale;
        inputs.unitFactor = unitFactor;
        inputs.unitText = unit;
        const LivePointers p = livePointers(scaleGeometry(inputs), inputs, conductivity, 20);
        QCOMPARE(p.conductivity.x, x);
        QCOMPARE(p.conductivity.fill, fill);
        QCOMPARE(p.conductivity.value.text, value);
        // The temperature panel gives it in µS always.
        QCOMPARE(p.temperature.corner.text, tavix::formatNumber(conductivity / 1000, 1) + QStringLiteral(" µS"));
        // The high scale text is the bare full-scale number with no thousand separators, then a
        // space and the unit.
        QCOMPARE(scaleGeometry(inputs).conductivityHigh.text, QString::number(fullScale) + u' ' + unit);
    }

    void roundingTiesGoToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // Ties go to the even neighbour for both signs: 0.5 to 0, 2.5 to 2, -2.5 to -2. Anything
        // past the tie rounds away from it as usual.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("138.25") << 138.25 << 138;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("2.500001") << 2.500001 << 3;
        // Values too large for an int come back as 1 << 24 = 16,777,216 instead of overflowing.
        QTest::newRow("huge stays an int") << 1e300 << (1 << 24);
    }

    void roundingTiesGoToEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundToPixel(value), rounded);
    }

    // ---- Pixels --------------------------------------------------------------

    void designPicturePixels_data()
    {
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        const QColor green(0, 128, 0), red(255, 0, 0), output1(0, 158, 224), output2(226, 0, 26);
        const Panel lf = Panel::Conductivity;
        const Panel t = Panel::Temperature;
        // Axis y 110 from x 18 to 571, nothing beyond.
        QTest::newRow("axis start") << lf << QPoint(18, 110) << Black;
        QTest::newRow("axis middle") << lf << QPoint(300, 110) << Black;
        QTest::newRow("axis end") << lf << QPoint(571, 110) << Black;
        // Outside the axis ends the pixel is white, the background paintScale lays over the
        // magenta fill.
        QTest::newRow("left of axis") << lf << QPoint(17, 110) << White;
        QTest::newRow("right of axis") << lf << QPoint(572, 110) << White;
        // End marks down to 127 (their top lies under the scale texts).
        QTest::newRow("left mark bottom") << lf << QPoint(18, 127) << Black;
        QTest::newRow("below left mark") << lf << QPoint(18, 128) << White;
        QTest::newRow("right mark bottom") << t << QPoint(571, 127) << Black;
        QTest::newRow("below right mark") << t << QPoint(571, 128) << White;
        QTest::newRow("left mark on temperature") << t << QPoint(18, 120) << Black;
        // Scale texts on the panel colour.
        QTest::newRow("0 µS cell") << lf << QPoint(13, 90) << PanelGrey;
        QTest::newRow("above 0 µS cell") << lf << QPoint(13, 89) << White;
        QTest::newRow("100 °C cell, one higher") << t << QPoint(551, 89) << PanelGrey;
        QTest::newRow("above 100 °C cell") << t << QPoint(551, 88) << White;
        // Green zone 25..42, red zone 8..25 directly above it.
        QTest::newRow("green top outline") << lf << QPoint(30, 25) << Black;
        QTest::newRow("green fill") << lf << QPoint(30, 41) << green;
        QTest::newRow("green bottom outline") << lf << QPoint(30, 42) << Black;
        QTest::newRow("below green") << lf << QPoint(30, 43) << White;
        // The green outline's right edge is the zone's right, 18 + 332 = 350.
        QTest::newRow("green right outline") << lf << QPoint(350, 35) << Black;
        QTest::newRow("right of green") << lf << QPoint(351, 35) << White;
        QTest::newRow("red top outline") << lf << QPoint(300, 8) << Black;
        QTest::newRow("red fill") << lf << QPoint(300, 10) << red;
        QTest::newRow("above red") << lf << QPoint(300, 7) << White;
        QTest::newRow("red left outline") << lf << QPoint(239, 15) << Black;
        // Zones are drawn only on the conductivity panel.
        QTest::newRow("no zone on temperature") << t << QPoint(300, 10) << White;
        // Output 1 (0..20 mA) on the conductivity panel: base 86, top 52.
        QTest::newRow("ramp 1 base") << lf << QPoint(30, 86) << Black;
        QTest::newRow("below ramp 1") << lf << QPoint(30, 87) << White;
        QTest::newRow("ramp 1 top") << lf << QPoint(571, 52) << Black;
        QTest::newRow("above ramp 1 top") << lf << QPoint(571, 51) << White;
        QTest::newRow("ramp 1 fill") << lf << QPoint(560, 80) << output1;
        // Each ramp appears only on the panel of its source.
        QTest::newRow("no ramp 1 on temperature") << t << QPoint(560, 80) << White;
        // Output 2 (0..20 mA) on the temperature panel: base 161, top 129.
        QTest::newRow("ramp 2 base") << t << QPoint(30, 161) << Black;
        QTest::newRow("below ramp 2") << t << QPoint(30, 162) << White;
        QTest::newRow("ramp 2 top") << t << QPoint(571, 129) << Black;
        QTest::newRow("above ramp 2 top") << t << QPoint(571, 128) << White;
        QTest::newRow("ramp 2 fill") << t << QPoint(560, 150) << output2;
        QTest::newRow("no ramp 2 on conductivity") << lf << QPoint(560, 150) << White;
    }

    void designPicturePixels()
    {
        QFETCH(Panel, panel);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        // Every row draws the whole panel afresh and reads a single pixel.
        QCOMPARE(at(draw(designInputs(), panel), point), colour);
    }

    void fourToTwentyStepsAndBareLabels()
    {
        ScaleInputs inputs = designInputs();
        inputs.analog1Signal = 1;
        // Moving output 2 to source 0 puts both ramps on the conductivity panel, so both steps can
        // be read in one image: black at the step's top, white above it, the ramp colour just
        // inside.
        inputs.analog2Source = 0;
        inputs.analog2Signal = 1;
        QImage lf = draw(inputs, Panel::Conductivity);
        QCOMPARE(at(lf, {18, 76}), Black);  // step of output 1
        QCOMPARE(at(lf, {18, 75}), White);
        QCOMPARE(at(lf, {19, 80}), QColor(0, 158, 224));
        QCOMPARE(at(lf, {18, 151}), Black); // step of output 2
        QCOMPARE(at(lf, {18, 150}), White);
        QCOMPARE(at(lf, {19, 155}), QColor(226, 0, 26));

        // No signal range: no ramp, but the label cell at y 72 and 145.
        inputs.analog1Signal = -1;
        // Signal 5 is also unknown, so output 2 likewise draws no ramp but keeps its label.
        inputs.analog2Signal = 5;
        lf = draw(inputs, Panel::Conductivity);
        const ScaleGeometry g = scaleGeometry(inputs);
        QCOMPARE(at(lf, {30, 86}), White);
        // The top-left pixel of each label cell has the ramp colour and the pixel above it is
        // white, so the opaque cell begins exactly at `at`.
        QCOMPARE(at(lf, g.analog1.label.at), QColor(0, 158, 224));
        QCOMPARE(at(lf, g.analog1.label.at - QPoint(0, 1)), White);
        QCOMPARE(g.analog1.label.at.y(), 72);
        QCOMPARE(at(lf, g.analog2.label.at), QColor(226, 0, 26));
        QCOMPARE(at(lf, g.analog2.label.at - QPoint(0, 1)), White);
        QCOMPARE(g.analog2.label.at.y(), 145);
        // The yellow text lies inside its cell.
        const QRect yellow = boxOf(lf, QColor(255, 255, 0), lf.rect());
        QVERIFY(yellow.isValid());
        const QRect cells = cell(g.analog1.label).united(cell(g.analog2.label)).united(cell(g.green.label))
                                .united(cell(g.red.label));
        QVERIFY2(cells.contains(yellow), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(yellow.x()).arg(yellow.y())
                                                        .arg(yellow.width()).arg(yellow.height())));
    }

    void bothOutputsFromTemperature()
    {
        ScaleInputs inputs = designInputs();
        inputs.analog1Source = 1;
        inputs.analog2Source = 1;
        // With both outputs on the temperature panel, the conductivity panel keeps the green zone
        // but neither ramp colour, and the temperature panel has both ramp colours but no zone.
        const QImage lf = draw(inputs, Panel::Conductivity);
        const QImage t = draw(inputs, Panel::Temperature);
        QVERIFY(!contains(lf, QColor(0, 158, 224)));
        QVERIFY(!contains(lf, QColor(226, 0, 26)));
        QVERIFY(contains(lf, QColor(0, 128, 0)));
        QVERIFY(contains(t, QColor(0, 158, 224)));
        QVERIFY(contains(t, QColor(226, 0, 26)));
        QVERIFY(!contains(t, QColor(0, 128, 0)));
        // No magenta remains on either panel, so every pixel of the image is painted.
        QVERIFY(!contains(lf, Qt::magenta) && !contains(t, Qt::magenta));
    }

    void pointerPixels_data()
    {
        QTest::addColumn<double>("conductivity");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<int>("x");
        QTest::addColumn<QColor>("fill");
        const QColor yellow(255, 255, 0);
        // 5e9 nS, a thousand times full scale, stands at 580 in red; exactly full scale stays
        // yellow at 571.
        QTest::newRow("over range at 580, red") << 5e9 << 20.0 << Panel::Conductivity << 580 << QColor(255, 0, 0);
        QTest::newRow("full scale at 571, yellow") << 5e6 << 20.0 << Panel::Conductivity << 571 << yellow;
        QTest::newRow("25 °C at 156") << 0.0 << 25.0 << Panel::Temperature << 156 << yellow;
    }

    void pointerPixels()
    {
        QFETCH(double, conductivity);
        QFETCH(double, temperature);
        QFETCH(Panel, panel);
        QFETCH(int, x);
        QFETCH(QColor, fill);
        const QImage image = draw(designInputs(), panel, std::pair{conductivity, temperature});
        // The column through the pointer is checked: black outline at the lower tip, the fill
        // colour just below and above the axis, black at both base corners.
        QCOMPARE(at(image, {x, 161}), Black); // lower tip
        QCOMPARE(at(image, {x, 162}), White);
        QCOMPARE(at(image, {x, 113}), fill);  // below the axis
        QCOMPARE(at(image, {x, 100}), fill);  // above it
        QCOMPARE(at(image, {x - 3, 110}), Black); // shared base on the axis
        QCOMPARE(at(image, {x + 3, 110}), Black);
        // The upper tip at 25 lies under the value text, drawn black on white.
        const LivePointers p = livePointers(scaleGeometry(designInputs()), designInputs(), conductivity, temperature);
        const Pointer &pointer = panel == Panel::Conductivity ? p.conductivity : p.temperature;
        QCOMPARE(pointer.above.at(2), QPoint(x, 25));
        const QRect valueCell = cell(pointer.value);
        QVERIFY(valueCell.contains(QPoint(x, 25)));
        // Above the axis, the texts change nothing outside their cells, and
        // their cells are white where there is no ink.
        const QImage withoutPointer = draw(designInputs(), panel);
        QRect changed;
        // Rows 0 to 89 are compared with the picture drawn without the pointer. The upper
        // triangle's band, x - 3 to x + 3 from 25 down to 110, is left out; any other changed
        // pixel must lie in the value or corner cell.
        for (int py = 0; py < 90; ++py)
            for (int px = 0; px < image.width(); ++px)
                if (image.pixelColor(px, py) != withoutPointer.pixelColor(px, py)
                    && !QRect(x - 3, 25, 7, 86).contains(px, py))
                    changed = changed.united(QRect(px, py, 1, 1));
        QVERIFY(valueCell.united(cell(pointer.corner)).contains(changed));
        QVERIFY(boxOf(image, Black, valueCell).isValid());
        // The cells' top-left corners are white where no glyph reaches, so the cells are opaque
        // white under the black text.
        QCOMPARE(at(image, valueCell.topLeft()), White);
        QCOMPARE(at(image, cell(pointer.corner).topLeft()), White);
    }

    // ---- Font ----------------------------------------------------------------

    // Positions are fixed, so the font has to fit them: every scale and
    // pointer text of every range lies inside a panel of the design size.
    void everyTextFitsAtTheDesignSize_data()
    {
        QTest::addColumn<int>("range");
        // One row per range, named by the range's entry text.
        for (int range = 0; range < tavix::RangeCount; ++range)
            QTest::newRow(tavix::rangeTable()[std::size_t(range)].entry) << range;
    }

    void everyTextFitsAtTheDesignSize()
    {
        QFETCH(int, range);
        // scalePanelFont derives the font from the application font, so this row set runs against
        // the platform's default font.
        const QFont font = scalePanelFont(QGuiApplication::font());
        const QStringList outside = textsOutside(font, range);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u"; ")));

        // And nothing is drawn outside: full scale on a picture larger than the panel.
        const ScaleInputs inputs = rangeInputs(range, font);
        // The picture is 40 × 20 larger than the panel and filled magenta, so anything painted at
        // x ≥ 589 or y ≥ 187 shows as a non-magenta pixel; rangeInputs keeps the design size these
        // literals name.
        QImage image(inputs.size + QSize(40, 20), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        const ScaleGeometry g = scaleGeometry(inputs);
        const LivePointers p = livePointers(g, inputs, double(inputs.fullScale) * inputs.unitFactor, 100);
        for (const Panel panel : {Panel::Conductivity, Panel::Temperature}) {
            // Both panels paint into the same image one after the other, and the scan runs after
            // each one, so a stray pixel from either panel fails.
            paintScale(painter, g, panel, inputs.size);
            paintPointer(painter, panel == Panel::Conductivity ? p.conductivity : p.temperature, font);
            QRect drawnOutside;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((x >= 589 || y >= 187) && image.pixelColor(x, y) != Qt::magenta)
                        drawnOutside = drawnOutside.united(QRect(x, y, 1, 1));
            QCOMPARE(drawnOutside, QRect());
        }
    }

    // The largest such font in the family of the user's font, and never
    // larger than the user's.
    void panelFontIsTheLargestThatFits()
    {
        const QFont base = QGuiApplication::font();
        const QFont font = scalePanelFont(base);
        // QFontInfo reports the size actually resolved, which can differ from what base requests.
        const int basePixels = QFontInfo(base).pixelSize();
        QCOMPARE(QFontInfo(font).family(), QFontInfo(base).family());
        QVERIFY2(font.pixelSize() > 0 && font.pixelSize() <= basePixels, qPrintable(QString::number(font.pixelSize())));
        // When the panel font already has the user's pixel size, there is no larger size to try.
        if (font.pixelSize() == basePixels)
            return;
        // Otherwise a font one pixel larger must push at least one text of some range outside,
        // which shows the chosen size is the largest that fits.
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        QStringList outside;
        for (int range = 0; range < tavix::RangeCount; ++range)
            outside << textsOutside(larger, range);
        QVERIFY2(!outside.isEmpty(), "one pixel larger fits as well");
    }

    void marginLimitsInPixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("axisY");
        // The margin is capped at 24 on a wide panel and held at 18 on a narrow one; the axis
        // height follows the panel height.
        QTest::newRow("wide 2000 x 400") << QSize(2000, 400) << 24 << 236;
        QTest::newRow("narrow 300 x 120") << QSize(300, 120) << 18 << 70;
    }

    void marginLimitsInPixels()
    {
        QFETCH(QSize, size);
        QFETCH(int, margin);
        QFETCH(int, axisY);
        const QImage image = draw(designInputs(size), Panel::Temperature);
        const int right = size.width() - margin;
        QCOMPARE(at(image, {margin, axisY}), Black);
        QCOMPARE(at(image, {right, axisY}), Black);
        QCOMPARE(at(image, {margin - 1, axisY}), White);
        QCOMPARE(at(image, {right + 1, axisY}), White);
        // The black run on the axis row covers exactly margin..width - margin, for example
        // 24..1976 at 2000 wide.
        QCOMPARE(boxOf(image, Black, QRect(0, axisY, size.width(), 1)), QRect(margin, axisY, right - margin + 1, 1));
        // The end marks reach c = height / 11 below the axis: 400 / 11 = 36, so the bottom is at
        // 272; 120 / 11 = 10, so the bottom is at 80.
        const int c = size.height() / 11;
        QCOMPARE(at(image, {margin, axisY + c}), Black); // end mark bottom
        QCOMPARE(at(image, {margin, axisY + c + 1}), White);
    }
};

// QTEST_MAIN supplies main and creates the application object that QGuiApplication::font() and
// QFontMetrics need before any slot runs.
QTEST_MAIN(TstPanelGeometry)
#include "tst_panelgeometry.moc"

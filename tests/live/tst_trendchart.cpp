// The trend chart's picture, computed for a size and drawn onto an image:
// axes and their labels in the program's number format, the newest point,
// dashed gap lines where the line breaks, the time window, a range change
// within it, and the tooltip's exact values.

#include "app/numbertext.h"
#include "live/trendchart.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
namespace wire = tavix::wire;
using namespace tavix::live;

namespace {

// 2024-05-01 12:00:00 UTC.
constexpr qint64 T0 = 1714564800000;

// As the tooltip test shows, a raw value of 2000000 reads as 2000 µS/cm, and (1000 + 5i) * 1000
// runs from 1.000 to 2.000 on the axis.
void addSample(TrendBuffer &buffer, qint64 time, quint32 compensatedNs, quint16 temperatureRaw, quint8 range = 5)
{
    wire::LiveSample s;
    s.conductivityCompRaw = compensatedNs;
    s.temperatureRaw = temperatureRaw;
    s.rangeIndex = range;
    buffer.addSample(time, s);
}

// 200 seconds at one sample a second, unplugged for ten seconds after the
// 100th: the conductivity rises from 1.000 to 2.000 µS, the temperature
// falls from 20,8 to 20,0 °C, so the newest point is the top of one axis
// and the bottom of the other.
TrendBuffer unpluggedRun()
{
    TrendBuffer buffer;
    for (int i = 0; i <= 200; ++i) {
        // The gap is stamped 500 ms after sample 100. Seconds 101 to 109 are skipped, so the next
        // sample is at 110 s.
        if (i == 101)
            buffer.addGap(T0 + 100500, TrendGap::Unplugged);
        if (i > 100 && i < 110)
            continue;
        // The integer division i / 25 lowers the temperature by one tenth every 25 samples, from
        // raw 208 at i = 0 to 200 at i = 200.
        addSample(buffer, T0 + i * 1000, quint32((1000 + 5 * i) * 1000), quint16(208 - i / 25));
    }
    return buffer;
}

TrendChartInputs inputsFor(QSize size, TrendSpan span = TrendSpan::FiveMinutes)
{
    TrendChartInputs inputs;
    inputs.size = size;
    // A fixed font and pixel size keep label widths, and so the plot rectangle, the same on every
    // system.
    inputs.font = QFont(u"DejaVu Sans"_s);
    inputs.font.setPixelSize(12);
    inputs.span = span;
    // At +7200 seconds, time labels read two hours ahead of UTC.
    inputs.utcOffsetSeconds = 7200;
    inputs.texts = {u"LF kompensiert"_s, u"Temperatur"_s,    u"Messbereich"_s, u"Noch keine Messwerte"_s,
                    u"Messwert abgelehnt"_s, u"Messen ausgeschaltet"_s, u"Gerät getrennt"_s};
    return inputs;
}

QImage painted(const TrendChartGeometry &g)
{
    QImage image(g.size, QImage::Format_RGB32);
    // Magenta marks pixels that paintTrendChart left untouched.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    paintTrendChart(painter, g);
    return image;
}

QStringList labelsOf(const QList<TrendTick> &ticks)
{
    QStringList labels;
    for (const TrendTick &tick : ticks)
        labels << tick.label.text;
    return labels;
}

int xOf(const TrendChartGeometry &g, qint64 time)
{
    // Maps time linearly from the window [from, to] onto the plot's x range, rounding with lrint.
    // Example: T0 + 100500 in a 200000 ms window lands just right of the plot's middle.
    return g.plot.left() + int(std::lrint(double(time - g.from) * (g.plot.right() - g.plot.left()) / double(g.to - g.from)));
}

int yOfConductivity(const TrendChartGeometry &g, double value)
{
    // Maps conductivityLow to the bottom and conductivityHigh to the top. Qt's y grows downward,
    // so the scaled offset is subtracted from bottom.
    return g.plot.bottom()
        - int(std::lrint((value - g.conductivityLow) * (g.plot.bottom() - g.plot.top()) / (g.conductivityHigh - g.conductivityLow)));
}

} // namespace

class TstTrendChart : public QObject
{
    Q_OBJECT

private slots:
    void paintsAxesNewestPointAndGapLine_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("page size") << QSize(589, 160);
        QTest::newRow("large") << QSize(900, 320);
    }

    void paintsAxesNewestPointAndGapLine()
    {
        QFETCH(QSize, size);
        const TrendBuffer buffer = unpluggedRun();
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(size));
        QVERIFY(g.hasData);
        QVERIFY(QRect(QPoint(0, 0), size).contains(g.plot));
        // The five-minute span is longer than the 200 s of data, so the window runs from the first
        // sample to the newest.
        QCOMPARE(g.from, T0);
        QCOMPARE(g.to, T0 + 200000);
        const QImage image = painted(g);

        // Axes: left and right value axes, time axis at the bottom.
        const int middleY = (g.plot.top() + g.plot.bottom()) / 2;
        const int middleX = (g.plot.left() + g.plot.right()) / 2;
        QCOMPARE(image.pixelColor(g.plot.left(), middleY), trendcolours::Axes);
        QCOMPARE(image.pixelColor(g.plot.right(), middleY), trendcolours::Axes);
        QCOMPARE(image.pixelColor(middleX, g.plot.bottom()), trendcolours::Axes);
        QCOMPARE(g.conductivityTitle.text, u"LF kompensiert (µS/cm)"_s);
        QCOMPARE(g.temperatureTitle.text, u"Temperatur (°C)"_s);
        const QStringList conductivityLabels = labelsOf(g.conductivityTicks);
        // Labels use a dot as the thousands separator, so 1000 µS/cm shows as 1.000.
        QVERIFY2(conductivityLabels.contains(u"1.000"_s) && conductivityLabels.contains(u"2.000"_s),
                 qPrintable(conductivityLabels.join(u' ')));
        const QStringList temperatureLabels = labelsOf(g.temperatureTicks);
        QVERIFY2(temperatureLabels.contains(u"20,0"_s), qPrintable(temperatureLabels.join(u' ')));
        // Every temperature label has whole degrees, a comma and exactly one decimal.
        for (const QString &label : temperatureLabels)
            QVERIFY2(QRegularExpression(u"^\\d+,\\d$"_s).match(label).hasMatch(), qPrintable(label));
        // T0 is 12:00:00 UTC, so at +7200 the window starts at 14:00:00 on the plot's left edge.
        QCOMPARE(g.timeTicks.first().label.text, u"14:00:00"_s); // local time, two hours ahead
        QCOMPARE(g.timeTicks.first().position, g.plot.left());

        // The newest point: top of the conductivity axis, bottom of the temperature axis.
        QCOMPARE(g.lastConductivity, QPoint(g.plot.right(), g.plot.top()));
        QCOMPARE(g.lastTemperature, QPoint(g.plot.right(), g.plot.bottom()));
        QCOMPARE(image.pixelColor(g.lastConductivity), trendcolours::Conductivity);
        QCOMPARE(image.pixelColor(g.lastTemperature), trendcolours::Temperature);

        // The unplugging: the lines break, a dashed line stands between them.
        QCOMPARE(g.gapLines, QList<int>{xOf(g, T0 + 100500)});
        const int gapX = g.gapLines.first();
        // The break splits each value line into two polylines. The first ends before the gap line
        // and the second starts after it.
        QCOMPARE(g.conductivityLines.size(), 2);
        QCOMPARE(g.temperatureLines.size(), 2);
        QVERIFY(g.conductivityLines[0].last().x() < gapX && gapX < g.conductivityLines[1].first().x());
        bool dash = false, space = false;
        // The scan stays strictly inside the plot. Finding both gap-coloured and other pixels
        // there shows a dashed line, neither solid nor absent.
        for (int y = g.plot.top() + 1; y < g.plot.bottom(); ++y) {
            const QColor colour = image.pixelColor(gapX, y);
            dash |= colour == trendcolours::Gap;
            space |= colour != trendcolours::Gap;
        }
        QVERIFY(dash && space);
    }

    void spanChoosesTheWindow_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QString>("firstTimeLabel");
        // There are 7200 samples one second apart, so the newest is at T0 + 7199000, which is
        // 15:59:59 local.
        const qint64 newest = T0 + 7199000;
        // Five minutes back is 15:54:59, so the first whole tick is 15:55. One hour back gives
        // 14:59:59 and a first tick of 15:00. All starts at T0, 14:00. Ticks at these spans carry
        // no seconds.
        QTest::newRow("5 minutes") << int(TrendSpan::FiveMinutes) << newest - 300000 << u"15:55"_s;
        QTest::newRow("1 hour") << int(TrendSpan::OneHour) << newest - 3600000 << u"15:00"_s;
        QTest::newRow("all") << int(TrendSpan::All) << T0 << u"14:00"_s;
    }

    void spanChoosesTheWindow()
    {
        QFETCH(int, span);
        QFETCH(qint64, from);
        QFETCH(QString, firstTimeLabel);
        TrendBuffer buffer;
        for (int i = 0; i < 7200; ++i)
            addSample(buffer, T0 + i * 1000, 2000000 + quint32(i % 60) * 1000, 250);
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(QSize(589, 160), TrendSpan(span)));
        QCOMPARE(g.from, from);
        QCOMPARE(g.to, T0 + 7199000);
        // Spans are whole seconds and samples fall on whole seconds, so the window starts on a
        // sample. g.first is that sample's index.
        QCOMPARE(buffer.at(g.first).time, from);
        // Without gaps there is one polyline, and it starts at the left edge.
        QCOMPARE(g.conductivityLines.size(), 1);
        QCOMPARE(g.conductivityLines.first().first().x(), g.plot.left());
        QCOMPARE(g.timeTicks.first().label.text, firstTimeLabel);
    }

    void rangeChangeIsConvertedToTheNewestUnit_data()
    {
        QTest::addColumn<int>("oldRange");
        QTest::addColumn<int>("oldNs");
        QTest::addColumn<int>("newRange");
        QTest::addColumn<int>("newNs");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("oldTip"); // the older sample, in its own unit
        // Range 5 is "5.000µS", range 14 "5.000nS".
        QTest::newRow("µS, then nS") << 5 << 2000 << 14 << 3000 << u"nS"_s << u"LF kompensiert: 2 µS/cm"_s;
        QTest::newRow("nS, then µS") << 14 << 3000 << 5 << 2000000 << u"µS"_s << u"LF kompensiert: 3000 nS/cm"_s;
    }

    void rangeChangeIsConvertedToTheNewestUnit()
    {
        QFETCH(int, oldRange);
        QFETCH(int, oldNs);
        QFETCH(int, newRange);
        QFETCH(int, newNs);
        QFETCH(QString, unit);
        QFETCH(QString, oldTip);
        TrendBuffer buffer;
        for (int i = 0; i < 30; ++i)
            addSample(buffer, T0 + i * 1000, quint32(oldNs), 250, quint8(oldRange));
        for (int i = 30; i < 60; ++i)
            addSample(buffer, T0 + i * 1000, quint32(newNs), 250, quint8(newRange));
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(QSize(589, 160)));
        // The unit comes from the newest sample's range.
        QCOMPARE(g.unitText, unit);
        QCOMPARE(g.conductivityTitle.text, u"LF kompensiert ("_s + unit + u"/cm)"_s);

        // Both values on the scale, in the newest unit, and no more than that.
        const double factor = g.unitFactor;
        // Both raw values are divided by the same unitFactor, so the older readings are drawn in
        // the newest unit.
        const double low = std::min(oldNs, newNs) / factor;
        const double high = std::max(oldNs, newNs) / factor;
        // The scale must hold both values. The slack below the low value and above the high one
        // must each be smaller than the distance between them.
        QVERIFY2(g.conductivityLow <= low && low - g.conductivityLow < high - low, qPrintable(QString::number(g.conductivityLow)));
        QVERIFY2(g.conductivityHigh >= high && g.conductivityHigh - high < high - low, qPrintable(QString::number(g.conductivityHigh)));
        // The line's first point is the oldest sample at its converted value.
        QCOMPARE(g.conductivityLines.first().first().y(), yOfConductivity(g, oldNs / factor));
        QCOMPARE(g.lastConductivity.y(), yOfConductivity(g, newNs / factor));

        // One pixel inside the left edge, at mid-height, hits the oldest entry, index 0.
        const QPoint atOld(g.plot.left() + 1, g.plot.center().y());
        const std::optional<qsizetype> entry = trendEntryAt(g, buffer, atOld);
        QCOMPARE(entry, std::optional<qsizetype>(0));
        // The tooltip's second line, after the date and time, gives the value in that sample's own
        // unit, not the axis unit.
        QCOMPARE(trendToolTip(buffer, *entry, inputsFor({}).texts).split(u'\n').value(1), oldTip);
    }

    void aWeekKeepsItsSpikes()
    {
        // One reading far above and one far below a flat line, among a
        // week of samples squeezed into a few hundred pixels.
        TrendBuffer buffer;
        // The 604800 seconds are one week. A one-sample spike at 1500000 sits next to a one-sample
        // dip at 500000, with 1000000 everywhere else.
        for (int i = 0; i < 604800; ++i) {
            const quint32 value = i == 300000 ? 1500000 : i == 300001 ? 500000 : 1000000;
            addSample(buffer, T0 + qint64(i) * 1000, value, 250);
        }
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(QSize(589, 160), TrendSpan::All));
        int top = g.plot.bottom(), bottom = g.plot.top();
        // The lines' highest and lowest points must reach both extremes, so squeezing a week into
        // a few hundred pixels must not drop single-sample spikes.
        for (const QPolygon &line : g.conductivityLines) {
            for (const QPoint &point : line) {
                top = std::min(top, point.y());
                bottom = std::max(bottom, point.y());
            }
        }
        QCOMPARE(top, yOfConductivity(g, 1500));
        QCOMPARE(bottom, yOfConductivity(g, 500));
        // Days, not hours, under a week.
        QVERIFY2(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.$"_s).match(g.timeTicks.first().label.text).hasMatch(),
                 qPrintable(g.timeTicks.first().label.text));
    }

    void toolTipShowsTheExactValuesUnderTheMouse_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("lines"); // after the date and time
        QTest::newRow("newest sample")
            << u"newest"_s
            << QStringList{u"LF kompensiert: 2000 µS/cm"_s, u"Temperatur: 20 °C"_s, u"Messbereich: 5.000µS"_s};
        // Two pixels right of the gap line selects the gap entry. Its tooltip is only the reason
        // text.
        QTest::newRow("on the gap line") << u"gap"_s << QStringList{u"Gerät getrennt"_s};
        // T0 + 105250 lies in the skipped seconds, away from both the samples and the gap line, so
        // nothing is selected.
        QTest::newRow("in the silence, away from the line") << u"silence"_s << QStringList{};
        QTest::newRow("left of the plot") << u"outside"_s << QStringList{};
    }

    void toolTipShowsTheExactValuesUnderTheMouse()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, lines);
        const TrendBuffer buffer = unpluggedRun();
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(QSize(589, 160)));
        QVERIFY(!g.gapLines.isEmpty());
        const int y = g.plot.center().y();
        // Every probe is at mid-height, so only x decides the hit.
        const QPoint pos = where == u"newest"_s ? QPoint(g.plot.right() - 1, y)
            : where == u"gap"_s                 ? QPoint(g.gapLines.first() + 2, y)
            : where == u"silence"_s             ? QPoint(xOf(g, T0 + 105250), y)
                                                : QPoint(g.plot.left() - 10, y);
        const std::optional<qsizetype> entry = trendEntryAt(g, buffer, pos);
        QCOMPARE(entry.has_value(), !lines.isEmpty());
        if (!entry)
            return;
        QStringList shown = trendToolTip(buffer, *entry, inputsFor({}).texts).split(u'\n');
        // fromMSecsSinceEpoch gives local time. The first tooltip line is that time's short
        // system-locale date plus formatLongTime.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(buffer.at(*entry).time);
        QCOMPARE(shown.takeFirst(),
                 QLocale::system().toString(when.date(), QLocale::ShortFormat) + u' ' + tavix::formatLongTime(when.time()));
        QCOMPARE(shown, lines);
    }

    void withoutSamplesOrRoomOnlyTheTitles_data()
    {
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QSize>("size");
        QTest::newRow("no samples yet") << false << QSize(589, 160);
        QTest::newRow("too small") << true << QSize(60, 40);
    }

    void withoutSamplesOrRoomOnlyTheTitles()
    {
        QFETCH(bool, samples);
        QFETCH(QSize, size);
        // A buffer with capacity 1 and no entries.
        const TrendBuffer buffer = samples ? unpluggedRun() : TrendBuffer(1);
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(size));
        QVERIFY(!g.hasData);
        QCOMPARE(g.emptyText.text, u"Noch keine Messwerte"_s);
        // Without data, no point in the widget selects an entry.
        QVERIFY(!trendEntryAt(g, buffer, QPoint(size.width() / 2, size.height() / 2)));
        const QImage image = painted(g);
        // The bottom-right corner is Background, not magenta, so painting fills the whole image
        // even without data.
        QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), trendcolours::Background);
    }
};

// Creates a GUI-capable application object, which the fonts and image painting here rely on.
QTEST_MAIN(TstTrendChart)
#include "tst_trendchart.moc"

/*
 * Turns the trend buffer into a TrendChartGeometry, a finished picture of two value axes, time
 * ticks, sample lines and gap lines, and paints only from that geometry. trendChartGeometry picks
 * the entries in the live span or in a recording's window, scales both quantities to round axes
 * and thins the samples per pixel column. trendEntryAt and trendCursor map a position back to an
 * entry through the same plot, from, to and unit factor, so they match what was drawn. The window
 * functions for a recording's zoom and pan all end in clampedWindow, and the last helpers write
 * times on the recording's own clock.
 */
#include "live/trendchart.h"

#include "app/numbertext.h"
#include "app/rangetable.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavix::live {

namespace {

// All times here are in milliseconds, as in the trend entries.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;

// Candidate distances between time ticks, in ascending order; the first one whose labels get
// enough room is used, and the last one when none does.
constexpr std::array<qint64, 22> TimeSteps{
    Second,      2 * Second,  5 * Second,  10 * Second, 15 * Second, 30 * Second, Minute,     2 * Minute,
    5 * Minute,  10 * Minute, 15 * Minute, 30 * Minute, Hour,        2 * Hour,    3 * Hour,   6 * Hour,
    12 * Hour,   Day,         2 * Day,     7 * Day,     14 * Day,    28 * Day};

qint64 spanOf(TrendSpan span)
{
    // All gives the largest qint64, so the live window reaches back to the oldest entry.
    switch (span) {
    case TrendSpan::FiveMinutes:
        return 5 * Minute;
    case TrendSpan::OneHour:
        return Hour;
    case TrendSpan::All:
        break;
    }
    return std::numeric_limits<qint64>::max();
}

// A value axis: round steps of 1, 2 or 5 times a power of ten, the ends on
// whole steps.
struct ValueAxis
{
    double low = 0;
    double high = 1;
    double step = 1;
    int decimals = 0;
};

// Rounds the rough step up to 1, 2 or 5 times a power of ten and puts the ends on whole steps: 12
// to 37 with 5 ticks gives rough 5, magnitude 1 and residual 5, so step 5, ends 10 and 40, and 0
// decimals.
ValueAxis valueAxis(double minimum, double maximum, int maxTicks, double resolution)
{
    // A span below the resolution is widened on both sides: 25.0 to 25.0 with resolution 0.1 gets
    // a pad of max(0.25, 0.1), giving 24.75 to 25.25, so the step below starts from a span of at
    // least the resolution.
    if (maximum - minimum < resolution) {
        // A flat line sits in the middle of a small band.
        const double pad = std::max(std::abs(maximum) * 0.01, resolution);
        minimum -= pad;
        maximum += pad;
    }
    const double rough = (maximum - minimum) / std::max(1, maxTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / magnitude;
    double step = (residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10) * magnitude;
    if (!(step > 0) || !std::isfinite(step))
        step = 1; // cannot happen with the device's values; never loop forever on others
    ValueAxis axis;
    axis.step = step;
    // The 1e-9 keeps a quotient that floating point puts just beside a whole number from moving an
    // end a whole step outward.
    axis.low = std::floor(minimum / step + 1e-9) * step;
    axis.high = std::ceil(maximum / step - 1e-9) * step;
    if (axis.low < 0 && minimum >= 0)
        axis.low = 0; // no negative conductivities or temperatures on the scale
    // The decimals follow the step: 0.5 gives -floor(-0.30) = 1, and 0.001, whose logarithm may
    // come out just above -3, still gives 3 thanks to the 1e-9. A step of 1 or more gives 0 after
    // the clamp.
    axis.decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 9);
    return axis;
}

// The nearest pixel, ties to even as the scale panels round. The chart
// reads every sample of a week for a picture, so this is the plain
// conversion of the default rounding mode; its values all lie in the plot.
int toPixel(double value)
{
    return int(std::lrint(value));
}

// Maps low to the plot's bottom row and high to its top row, so larger values lie higher; the
// result is rounded through toPixel.
int yOf(double value, double low, double high, const QRect &plot)
{
    return plot.bottom() - toPixel((value - low) * (plot.bottom() - plot.top()) / (high - low));
}

// Builds the lines of one quantity. Within one pixel column only the first,
// the lowest, the highest and the last value are kept, in their order, so a
// week of samples costs a few points per column and no spike is lost. The
// values become pixels only then: a week is 600 000 samples.
class LineBuilder
{
public:
    // Samples arrive in time order, so equal x values come together, and only the column being
    // filled needs keeping; finished polygons go into the caller's list.
    LineBuilder(QList<QPolygon> &lines, double low, double high, const QRect &plot)
        : m_lines(lines), m_low(low), m_high(high), m_plot(plot)
    {
    }

    void add(int x, double value)
    {
        ++m_count;
        // Same column: only the extremes, their arrival numbers and the last value change.
        if (m_column && x == m_x) {
            if (value < m_min) {
                m_min = value;
                m_minOrder = m_count;
            }
            if (value > m_max) {
                m_max = value;
                m_maxOrder = m_count;
            }
            m_last = value;
            return;
        }
        // A new column: the one before becomes points, then this value starts the new column as
        // its first, lowest, highest and last value.
        flushColumn();
        m_column = true;
        m_x = x;
        m_first = m_min = m_max = m_last = value;
        m_minOrder = m_maxOrder = m_count;
    }

    // Ends the current polyline at a gap or a silence; the next add starts a new one, so no
    // segment crosses the break.
    void breakLine()
    {
        flushColumn();
        if (!m_current.isEmpty())
            m_lines.append(m_current);
        m_current.clear();
    }

private:
    void append(double value)
    {
        const QPoint point(m_x, yOf(value, m_low, m_high, m_plot));
        // Repeated points are dropped, so a flat column can shrink to one point, which
        // paintTrendChart draws as a dot.
        if (m_current.isEmpty() || m_current.last() != point)
            m_current.append(point);
    }

    void flushColumn()
    {
        if (!m_column)
            return;
        append(m_first);
        // The lowest and highest values go out in the order they came: 5, 9, 1, 6 in one column
        // gives 5, 9, 1, 6, and 5, 1, 9, 6 gives 5, 1, 9, 6, so the direction of a spike is kept.
        append(m_minOrder < m_maxOrder ? m_min : m_max);
        append(m_minOrder < m_maxOrder ? m_max : m_min);
        append(m_last);
        m_column = false;
    }

    QList<QPolygon> &m_lines;
    const double m_low, m_high;
    const QRect m_plot;
    QPolygon m_current;
    bool m_column = false;
    int m_x = 0;
    double m_first = 0, m_min = 0, m_max = 0, m_last = 0;
    qint64 m_count = 0, m_minOrder = 0, m_maxOrder = 0;
};

// A conductivity unit from the range table; of gives a sample's compensated conductivity in that
// unit, multiplied by 1000 and divided by the unit's nS factor.
struct Unit
{
    QString text;
    int factor; // nS per unit

    double of(const TrendEntry &e) const { return e.values().conductivityComp * 1000.0 / factor; }
};

Unit unitOfRange(int rangeIndex)
{
    // An index the table does not know, such as the -1 used when there is no sample, falls back to
    // µS with factor 1000.
    if (const RangeRow *row = rangeRow(rangeIndex))
        return {QString::fromUtf8(row->unitText), row->unitFactor};
    return {QStringLiteral("µS"), 1000};
}

QString timeLabel(qint64 time, qint64 step, int utcOffsetSeconds)
{
    // Shifts the UTC time by the offset and reads it as UTC, so the label shows the wall clock at
    // that offset. Steps below a minute show seconds, and steps of a day or more show the date.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(time + utcOffsetSeconds * Second, Qt::UTC);
    if (step < Minute)
        return local.toString(QStringLiteral("HH:mm:ss"));
    if (step < Day)
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd.MM."));
}

void drawText(QPainter &painter, const TrendText &text)
{
    painter.setPen(QPen(text.colour, 1));
    painter.drawText(text.at, text.text);
}

std::optional<qsizetype> lastSampleIn(const TrendBuffer &buffer, qsizetype first, qsizetype end)
{
    // Searches backwards from end - 1 down to first, so the newest sample of a window is found
    // without reading the entries after it.
    for (qsizetype i = end - 1; i >= first; --i) {
        if (!buffer.at(i).isGap())
            return i;
    }
    return std::nullopt;
}

// The sample lines of the tooltip and the cursor: the values in the
// sample's own range's unit, exact.
QStringList sampleLines(const TrendEntry &e, const TrendTexts &texts)
{
    // Each line takes the unit of the entry's own range, which may differ from the unit of the
    // left axis.
    const Unit unit = unitOfRange(e.rangeIndex);
    return {texts.conductivity + QStringLiteral(": ") + formatGeneral(unit.of(e)) + QLatin1Char(' ') + unit.text
                + QStringLiteral("/cm"),
            texts.temperature + QStringLiteral(": ") + formatGeneral(e.values().temperature) + QStringLiteral(" °C"),
            texts.range + QStringLiteral(": ") + rangeEntryText(e.rangeIndex)};
}

} // namespace

TrendChartGeometry trendChartGeometry(const TrendBuffer &buffer, const TrendChartInputs &inputs)
{
    // Each early return below leaves hasData unset, so paintTrendChart then draws only the titles,
    // the heading and the empty text.
    TrendChartGeometry g;
    g.size = inputs.size;
    g.font = inputs.font;
    const QFontMetrics metrics(inputs.font);
    const int lineHeight = metrics.height();
    const int W = inputs.size.width();
    const int H = inputs.size.height();

    // A recording's window, and the entries within it.
    const bool windowed = inputs.window.has_value();
    qsizetype windowFirst = 0, windowEnd = buffer.size();
    if (windowed) {
        windowFirst = buffer.lowerBound(inputs.window->from);
        // lowerBound(to + 1) makes the window's end inclusive: entries whose time equals to are
        // shown.
        windowEnd = buffer.lowerBound(inputs.window->to + 1);
    }

    // The left axis takes the unit of the newest sample's range (the newest
    // shown, in a window).
    const std::optional<qsizetype> newest =
        windowed ? lastSampleIn(buffer, windowFirst, windowEnd) : buffer.lastSampleIndex();
    const std::optional<qsizetype> newestOfAll = buffer.lastSampleIndex();
    // The unit comes from the newest shown sample, else from the newest sample of all, else from
    // index -1 and its fallback.
    const Unit unit = unitOfRange(newest ? buffer.at(*newest).rangeIndex
                                         : newestOfAll ? buffer.at(*newestOfAll).rangeIndex : -1);
    g.unitText = unit.text;
    g.unitFactor = unit.factor;

    const QString conductivityTitle =
        inputs.texts.conductivity + QStringLiteral(" (") + unit.text + QStringLiteral("/cm)");
    const QString temperatureTitle = inputs.texts.temperature + QStringLiteral(" (°C)");
    const int titleBaseline = metrics.ascent() + 2;
    g.conductivityTitle = {QPoint(2, titleBaseline), conductivityTitle, trendcolours::Conductivity};
    g.temperatureTitle = {QPoint(W - 2 - metrics.horizontalAdvance(temperatureTitle), titleBaseline),
                          temperatureTitle, trendcolours::Temperature};
    g.emptyText = {QPoint((W - metrics.horizontalAdvance(inputs.texts.empty)) / 2, H / 2 + metrics.ascent() / 2),
                   inputs.texts.empty, trendcolours::Axes};
    if (!inputs.headings.isEmpty()) {
        // Between the titles: the first heading that fits, else the last one
        // shortened, as far as there is room.
        const int left = g.conductivityTitle.at.x() + metrics.horizontalAdvance(conductivityTitle) + 16;
        const int right = g.temperatureTitle.at.x() - 16;
        QString text = inputs.headings.last();
        for (const QString &heading : inputs.headings) {
            if (metrics.horizontalAdvance(heading) <= right - left) {
                text = heading;
                break;
            }
        }
        text = metrics.elidedText(text, Qt::ElideMiddle, std::max(0, right - left));
        // An elided result of one character or less, as when there is hardly any room, is left
        // out.
        if (text.size() > 1) {
            const int width = metrics.horizontalAdvance(text);
            // The heading is centred in the widget but kept between left and right - width; the
            // max keeps the clamp's bounds in order when the heading fills the whole room.
            g.heading = {QPoint(std::clamp((W - width) / 2, left, std::max(left, right - width)), titleBaseline), text,
                         trendcolours::Axes};
        }
    }

    if (windowed) {
        // A recording's window marks no newest values, and its to is at least from + 1, so the
        // divisions by to - from below never divide by zero.
        g.marksNewest = false;
        g.from = inputs.window->from;
        g.to = std::max(inputs.window->to, g.from + 1);
        g.first = windowFirst;
        g.end = windowEnd;
        if (!newest)
            return g;
    } else {
        // The time window: the newest entry at the right edge.
        if (!newest)
            return g;
        // The live window ends at the newest entry: with a five-minute span and entries from 10:00
        // to 10:12 it starts at 10:07. With less recorded than the span it starts at the oldest
        // entry, and it never starts later than MinSpanMs before the end.
        g.to = buffer.last().time;
        const qint64 span = spanOf(inputs.span);
        g.from = buffer.at(0).time;
        if (g.to - g.from > span)
            g.from = g.to - span;
        g.from = std::min(g.from, g.to - MinSpanMs);
        // Entries before from stay in the buffer but are left out of the picture.
        g.first = buffer.lowerBound(g.from);
        g.end = buffer.size();
    }

    // Value ranges of the samples shown.
    double cMin = std::numeric_limits<double>::max(), cMax = std::numeric_limits<double>::lowest();
    double tMin = cMin, tMax = cMax;
    bool any = false;
    // Only the samples in the window count, starting from opposite extremes, so the axes fit what
    // is shown rather than the whole buffer.
    for (qsizetype i = g.first; i < g.end; ++i) {
        const TrendEntry &e = buffer.at(i);
        if (e.isGap())
            continue;
        any = true;
        const double c = unit.of(e);
        const double t = e.values().temperature;
        cMin = std::min(cMin, c);
        cMax = std::max(cMax, c);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // The window holds only gaps, so there is nothing to scale.
    if (!any)
        return g;

    // Leaves room above the plot for the titles and below it for the time labels. There is one
    // value tick per two text lines, between 2 and 10, so a 160-pixel plot with 16-pixel lines
    // gets 5.
    const int top = lineHeight + 6;
    const int bottom = H - lineHeight - 8;
    const int maxTicks = std::clamp((bottom - top) / (2 * lineHeight), 2, 10);
    const ValueAxis cAxis = valueAxis(cMin, cMax, maxTicks, 0.001);
    const ValueAxis tAxis = valueAxis(tMin, tMax, maxTicks, 0.1);

    // Tick labels first: their widths make the side margins.
    const auto labels = [&](const ValueAxis &axis) {
        QStringList texts;
        // Labels go from low up to high one step at a time; the small tolerance keeps high itself
        // when repeated additions land just above it.
        for (int i = 0;; ++i) {
            double value = axis.low + i * axis.step;
            if (value > axis.high + axis.step * 1e-6)
                break;
            if (std::abs(value) < axis.step * 1e-6)
                value = 0; // never "-0"
            texts.append(formatNumber(value, axis.decimals));
        }
        return texts;
    };
    const QStringList cLabels = labels(cAxis);
    const QStringList tLabels = labels(tAxis);
    int leftWidth = 0, rightWidth = 0;
    for (const QString &text : cLabels)
        leftWidth = std::max(leftWidth, metrics.horizontalAdvance(text));
    for (const QString &text : tLabels)
        rightWidth = std::max(rightWidth, metrics.horizontalAdvance(text));
    // The plot leaves room for the widest label on each side plus the tick marks and their
    // spacing.
    g.plot = QRect(QPoint(leftWidth + 8, top), QPoint(W - rightWidth - 9, bottom));
    if (g.plot.width() < 20 || g.plot.height() < 20)
        return g; // too small to show anything
    g.hasData = true;
    g.conductivityLow = cAxis.low;
    g.conductivityHigh = cAxis.high;
    g.temperatureLow = tAxis.low;
    g.temperatureHigh = tAxis.high;
    const QRect &plot = g.plot;

    // Half the difference of ascent and descent moves a label's baseline so the text is centred on
    // its tick.
    const int halfAscent = (metrics.ascent() - metrics.descent()) / 2;
    for (qsizetype i = 0; i < cLabels.size(); ++i) {
        const int y = yOf(cAxis.low + double(i) * cAxis.step, cAxis.low, cAxis.high, plot);
        const QPoint at(plot.left() - 5 - metrics.horizontalAdvance(cLabels[i]), y + halfAscent);
        g.conductivityTicks.append({y, {at, cLabels[i], trendcolours::Conductivity}});
    }
    for (qsizetype i = 0; i < tLabels.size(); ++i) {
        const int y = yOf(tAxis.low + double(i) * tAxis.step, tAxis.low, tAxis.high, plot);
        g.temperatureTicks.append({y, {QPoint(plot.right() + 5, y + halfAscent), tLabels[i], trendcolours::Temperature}});
    }

    // Every x on the plot comes from this scale: time from maps to plot.left() and time to maps to
    // plot.right().
    const double pixelsPerMs = double(plot.right() - plot.left()) / double(g.to - g.from);
    const auto xOf = [&](qint64 time) { return plot.left() + toPixel(double(time - g.from) * pixelsPerMs); };

    // Time ticks: the smallest round step whose labels do not crowd.
    const int labelRoom = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    // With a five-minute span over 600 pixels (0.002 pixels per ms) and 70 pixels of label room,
    // 30 s gives 60 pixels and 1 min gives 120, so the ticks fall every minute.
    qint64 step = TimeSteps.back();
    for (const qint64 candidate : TimeSteps) {
        if (double(candidate) * pixelsPerMs >= labelRoom) {
            step = candidate;
            break;
        }
    }
    const qint64 offset = qint64(inputs.utcOffsetSeconds) * Second;
    // Ticks on whole steps of the local time (whole days from midnight).
    const qint64 localFrom = g.from + offset;
    // Rounds the local start down to a whole step, then up if that lies before the start: with
    // hourly steps and a local start of 10:17 the first tick is 11:00. The offset is then taken
    // away again to get back a UTC time.
    qint64 tick = localFrom / step * step;
    if (tick < localFrom)
        tick += step;
    tick -= offset;
    const int timeBaseline = H - 4 - metrics.descent();
    for (; tick <= g.to; tick += step) {
        const int x = xOf(tick);
        // A recording's clock may have been set back within the window: the
        // hours and minutes follow it; days stay on the window's grid.
        const int labelOffset =
            step < Day && !inputs.offsets.isEmpty() ? inputs.offsets.at(tick) : inputs.utcOffsetSeconds;
        const QString text = timeLabel(tick, step, labelOffset);
        const int width = metrics.horizontalAdvance(text);
        // Labels are centred on their tick but kept inside the widget, so the first and last
        // labels may sit off-centre.
        const int left = std::clamp(x - width / 2, 0, std::max(0, W - width));
        g.timeTicks.append({x, {QPoint(left, timeBaseline), text, trendcolours::Axes}});
    }

    // The lines, broken at gaps and silences, and the gap lines.
    LineBuilder conductivity(g.conductivityLines, cAxis.low, cAxis.high, plot);
    LineBuilder temperature(g.temperatureLines, tAxis.low, tAxis.high, plot);
    // The time of the sample before, cleared at each gap so no silence is measured across a gap.
    std::optional<qint64> previous;
    for (qsizetype i = g.first; i < g.end; ++i) {
        const TrendEntry &e = buffer.at(i);
        const int x = xOf(e.time);
        if (e.isGap()) {
            // A gap ends both lines at once.
            conductivity.breakLine();
            temperature.breakLine();
            previous.reset();
            // Only one gap line is kept per pixel column; gapEntries holds, at the same index, the
            // entry of the first gap drawn at that x, for trendEntryAt.
            if (g.gapLines.isEmpty() || g.gapLines.last() != x) {
                g.gapLines.append(x);
                g.gapEntries.append(i);
            }
            continue;
        }
        // Samples more than MaxSampleSpacingMs apart break the line, except for an entry marked
        // ContinuesLine.
        if (previous && e.time - *previous > MaxSampleSpacingMs && !e.continuesLine()) {
            conductivity.breakLine();
            temperature.breakLine();
        }
        previous = e.time;
        conductivity.add(x, unit.of(e));
        temperature.add(x, e.values().temperature);
    }
    // Flushes the last column and closes the last lines of both quantities.
    conductivity.breakLine();
    temperature.breakLine();
    // The positions of the squares that mark the newest sample; in a window this is the newest
    // sample shown.
    const TrendEntry &newestShown = buffer.at(*newest);
    const int newestX = xOf(newestShown.time);
    g.lastConductivity = {newestX, yOf(unit.of(newestShown), cAxis.low, cAxis.high, plot)};
    g.lastTemperature = {newestX, yOf(newestShown.values().temperature, tAxis.low, tAxis.high, plot)};
    return g;
}

void paintTrendChart(QPainter &painter, const TrendChartGeometry &g)
{
    painter.save();
    // Without antialiasing, the one-pixel lines and the squares fall on whole pixels, exactly as
    // computed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(g.font);
    painter.fillRect(QRect(QPoint(0, 0), g.size), trendcolours::Background);
    drawText(painter, g.conductivityTitle);
    drawText(painter, g.temperatureTitle);
    if (!g.heading.text.isEmpty())
        drawText(painter, g.heading);
    if (!g.hasData) {
        drawText(painter, g.emptyText);
        painter.restore();
        return;
    }
    const QRect &plot = g.plot;

    painter.setPen(QPen(trendcolours::Grid, 1));
    // The grid is drawn first, so the data lines lie over it.
    for (const TrendTick &tick : g.conductivityTicks)
        painter.drawLine(plot.left(), tick.position, plot.right(), tick.position);
    for (const TrendTick &tick : g.timeTicks)
        painter.drawLine(tick.position, plot.top(), tick.position, plot.bottom());

    painter.setPen(QPen(trendcolours::Gap, 1, Qt::DashLine));
    for (const int x : g.gapLines)
        painter.drawLine(x, plot.top(), x, plot.bottom());

    const auto drawLines = [&painter](const QList<QPolygon> &lines, const QColor &colour) {
        painter.setPen(QPen(colour, 1));
        for (const QPolygon &line : lines) {
            if (line.size() == 1)
                painter.drawPoint(line.first());
            else
                painter.drawPolyline(line);
        }
    };
    // Temperature is drawn first, so conductivity lies over it where the two lines cross.
    drawLines(g.temperatureLines, trendcolours::Temperature);
    drawLines(g.conductivityLines, trendcolours::Conductivity);

    painter.setPen(QPen(trendcolours::Axes, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.drawLine(plot.topRight(), plot.bottomRight());
    for (const TrendTick &tick : g.conductivityTicks)
        painter.drawLine(plot.left() - 3, tick.position, plot.left(), tick.position);
    for (const TrendTick &tick : g.temperatureTicks)
        painter.drawLine(plot.right(), tick.position, plot.right() + 3, tick.position);
    for (const TrendTick &tick : g.timeTicks)
        painter.drawLine(tick.position, plot.bottom(), tick.position, plot.bottom() + 3);

    // The newest values as small squares over everything else.
    if (g.marksNewest) {
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRect(g.lastTemperature - QPoint(2, 2), QSize(5, 5)), trendcolours::Temperature);
        painter.fillRect(QRect(g.lastConductivity - QPoint(2, 2), QSize(5, 5)), trendcolours::Conductivity);
    }

    // The labels come last, over the lines and the marks.
    for (const QList<TrendTick> *ticks : {&g.conductivityTicks, &g.temperatureTicks, &g.timeTicks}) {
        for (const TrendTick &tick : *ticks)
            drawText(painter, tick.label);
    }
    painter.restore();
}

std::optional<qsizetype> trendEntryAt(const TrendChartGeometry &g, const TrendBuffer &buffer, QPoint pos)
{
    // Outside the plot (with 3 pixels of slack at the sides for the tick marks), or with a
    // geometry built for more entries than the buffer now holds, there is nothing to find.
    if (!g.hasData || pos.y() < g.plot.top() || pos.y() > g.plot.bottom() || pos.x() < g.plot.left() - 3
        || pos.x() > g.plot.right() + 3 || g.end > buffer.size())
        return std::nullopt;

    // A gap line within 3 pixels wins, as gaps carry no values to be near.
    for (qsizetype i = 0; i < g.gapLines.size(); ++i) {
        if (std::abs(g.gapLines[i] - pos.x()) <= 3)
            return g.gapEntries[i];
    }

    const double msPerPixel = double(g.to - g.from) / double(g.plot.right() - g.plot.left());
    // The time under the pointer, by the inverse of the picture's scale.
    const qint64 time = g.from + qint64(std::llround((pos.x() - g.plot.left()) * msPerPixel));
    // lowerBound gives the first entry at or after the time. at - 2 is looked at because at - 1
    // may be a gap, and the sample before such a gap is then at - 2.
    const qsizetype at = std::clamp(buffer.lowerBound(time), g.first, g.end);
    std::optional<qsizetype> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    // The nearest sample on either side; gaps never lie next to each other.
    for (qsizetype i : {at - 2, at - 1, at, at + 1}) {
        if (i < g.first || i >= g.end || buffer.at(i).isGap())
            continue;
        const qint64 distance = std::abs(buffer.at(i).time - time);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // The nearest sample counts only within 8 pixels of the pointer's time.
    if (!best || double(bestDistance) / msPerPixel > 8)
        return std::nullopt;
    return best;
}

QString trendToolTip(const TrendBuffer &buffer, qsizetype index, const TrendTexts &texts)
{
    const TrendEntry &e = buffer.at(index);
    // The tooltip's time uses the system's time zone and locale, not a recording's offsets.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(e.time);
    QStringList lines{QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                      + formatLongTime(when.time())};
    switch (e.gap()) {
    case TrendGap::Rejected:
        lines.append(texts.rejected);
        break;
    case TrendGap::Stopped:
        lines.append(texts.stopped);
        break;
    case TrendGap::Unplugged:
        lines.append(texts.unplugged);
        break;
    case TrendGap::None:
        lines += sampleLines(e, texts);
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- A recording: its window, zoom and pan ---------------------------------

TrendWindow wholeWindow(qint64 first, qint64 last)
{
    // The window is at least MinSpanMs wide: a recording shorter than that is extended back from
    // its last time.
    return {std::min(first, last - MinSpanMs), last};
}

TrendWindow clampedWindow(TrendWindow wanted, TrendWindow whole)
{
    // Keeps the wanted centre and span as far as the whole allows: in a whole of 0 to 100000 ms, a
    // wanted window of 90000 to 130000 keeps its 40000 ms span (unless MinSpanMs is larger) and
    // moves to 60000 to 100000.
    const qint64 longest = std::max(whole.span(), MinSpanMs);
    const qint64 span = std::clamp(wanted.span(), MinSpanMs, longest);
    qint64 from = wanted.from + (wanted.span() - span) / 2;
    from = std::clamp(from, whole.from, std::max(whole.from, whole.to - span));
    return {from, from + span};
}

TrendWindow zoomedWindow(TrendWindow current, double factor, qint64 anchor, TrendWindow whole)
{
    // A factor that is not a positive finite number, or an empty window, only clamps the current
    // window.
    if (!(factor > 0) || !std::isfinite(factor) || current.span() <= 0)
        return clampedWindow(current, whole);
    const double longest = double(std::max(whole.span(), MinSpanMs));
    const qint64 span = qint64(std::llround(std::clamp(double(current.span()) * factor, double(MinSpanMs), longest)));
    anchor = std::clamp(anchor, current.from, current.to);
    // The anchor keeps its share of the window: 0 to 60000 with anchor 15000 and factor 2 gives
    // span 120000 (in a whole that long), share 0.25 and from 15000 - 30000 = -15000, before
    // clampedWindow moves it into the whole.
    const double share = double(anchor - current.from) / double(current.span());
    const qint64 from = anchor - qint64(std::llround(share * double(span)));
    return clampedWindow({from, from + span}, whole);
}

// Shifts both ends by the same amount; clampedWindow then stops the window at the whole's ends.
TrendWindow pannedWindow(TrendWindow current, qint64 by, TrendWindow whole)
{
    return clampedWindow({current.from + by, current.to + by}, whole);
}

TrendWindow wheelWindow(TrendWindow current, QPoint angleDelta, qint64 anchor, TrendWindow whole)
{
    // Each vertical notch of 120 multiplies the span by WheelZoomStep to the power of minus one,
    // so opposite notches cancel. A horizontal notch pans by a tenth of the span.
    if (angleDelta.y() != 0)
        return zoomedWindow(current, std::pow(WheelZoomStep, -angleDelta.y() / 120.0), anchor, whole);
    if (angleDelta.x() != 0) {
        // Tilted to the left (positive) shows what came before.
        const double tenths = -angleDelta.x() / 120.0;
        return pannedWindow(current, qint64(std::llround(tenths * double(current.span()) / 10.0)), whole);
    }
    return current;
}

TrendWindow draggedWindow(TrendWindow atPress, int pixels, const TrendChartGeometry &pressed, TrendWindow whole)
{
    // Uses the scale of the picture and the window at the press for the whole drag, so the window
    // follows the pointer; dragging right gives a negative shift and shows earlier times.
    const int width = pressed.plot.right() - pressed.plot.left();
    if (width <= 0)
        return atPress;
    const double msPerPixel = double(pressed.to - pressed.from) / double(width);
    return pannedWindow(atPress, -qint64(std::llround(pixels * msPerPixel)), whole);
}

std::optional<TrendWindow> keyWindow(TrendWindow current, int key, TrendWindow whole)
{
    // Arrows pan by a tenth of the span and the Page keys by a whole span. Home and End move to an
    // end and keep the span, plus and minus zoom by two wheel steps about the middle, and 0 shows
    // the whole. Any other key gives nullopt.
    const qint64 span = current.span();
    const qint64 middle = current.from + span / 2;
    switch (key) {
    case Qt::Key_Left:
        return pannedWindow(current, -span / 10, whole);
    case Qt::Key_Right:
        return pannedWindow(current, span / 10, whole);
    case Qt::Key_PageUp:
        return pannedWindow(current, -span, whole);
    case Qt::Key_PageDown:
        return pannedWindow(current, span, whole);
    case Qt::Key_Home:
        return clampedWindow({whole.from, whole.from + span}, whole);
    case Qt::Key_End:
        return clampedWindow({whole.to - span, whole.to}, whole);
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return zoomedWindow(current, 1 / (WheelZoomStep * WheelZoomStep), middle, whole);
    case Qt::Key_Minus:
        return zoomedWindow(current, WheelZoomStep * WheelZoomStep, middle, whole);
    case Qt::Key_0:
        return whole;
    default:
        return std::nullopt;
    }
}

qint64 trendTimeAt(const TrendChartGeometry &g, int x)
{
    // Clamps x to the plot, so positions beside it give from or to; this is the inverse of
    // trendXOf.
    const int width = g.plot.right() - g.plot.left();
    if (width <= 0)
        return g.from;
    const int column = std::clamp(x, g.plot.left(), g.plot.right()) - g.plot.left();
    return g.from + qint64(std::llround(double(column) * double(g.to - g.from) / double(width)));
}

int trendXOf(const TrendChartGeometry &g, qint64 time)
{
    if (g.to <= g.from)
        return g.plot.left();
    // As the picture places its points.
    const double pixelsPerMs = double(g.plot.right() - g.plot.left()) / double(g.to - g.from);
    return g.plot.left() + toPixel(double(time - g.from) * pixelsPerMs);
}

// ---- A recording: the cursor ----------------------------------------------

TrendCursor trendCursor(const TrendChartGeometry &g, const TrendBuffer &buffer, int x, const ZoneOffsets &offsets,
                        const TrendTexts &texts, const QLocale &locale)
{
    // The cursor stays hidden outside the plot, or with a geometry built for more entries than the
    // buffer holds.
    TrendCursor cursor;
    if (!g.hasData || x < g.plot.left() || x > g.plot.right() || g.end > buffer.size())
        return cursor;
    cursor.shown = true;
    cursor.x = x;
    const qint64 time = trendTimeAt(g, x);
    cursor.time = time;

    // The nearest sample on either side of the time.
    const qsizetype at = std::clamp(buffer.lowerBound(time), g.first, g.end);
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    // First the nearest sample at or after the time, then the nearest one before it; at an equal
    // distance the earlier sample wins, through the <=.
    for (qsizetype i = at; i < g.end; ++i) {
        if (!buffer.at(i).isGap()) {
            bestDistance = buffer.at(i).time - time;
            cursor.entry = i;
            break;
        }
    }
    for (qsizetype i = at - 1; i >= g.first; --i) {
        if (!buffer.at(i).isGap()) {
            if (time - buffer.at(i).time <= bestDistance) {
                bestDistance = time - buffer.at(i).time;
                cursor.entry = i;
            }
            break;
        }
    }
    const double msPerPixel = double(g.to - g.from) / double(std::max(1, g.plot.right() - g.plot.left()));
    // A sample counts only within MaxSampleSpacingMs or 8 pixels, whichever is more.
    if (cursor.entry && double(bestDistance) > std::max(double(MaxSampleSpacingMs), 8 * msPerPixel))
        cursor.entry.reset(); // in a silence: the time alone

    const QFontMetrics metrics(g.font);
    QStringList lineTexts;
    QList<QColor> colours;
    if (cursor.entry) {
        const TrendEntry &e = buffer.at(*cursor.entry);
        // The cursor's time snaps to the sample's own time.
        cursor.time = e.time;
        const int sampleX = trendXOf(g, e.time);
        // The same conversion as Unit::of, using the factor stored in the geometry, so the marks
        // sit on the drawn lines.
        cursor.conductivityMark = {sampleX, yOf(e.values().conductivityComp * 1000.0 / g.unitFactor,
                                                g.conductivityLow, g.conductivityHigh, g.plot)};
        cursor.temperatureMark = {sampleX, yOf(e.values().temperature, g.temperatureLow, g.temperatureHigh, g.plot)};
        lineTexts = sampleLines(e, texts);
        colours = {trendcolours::Conductivity, trendcolours::Temperature, trendcolours::Axes};
    }
    // The time line always comes first, on the offset in force at that time.
    lineTexts.prepend(zoneTimeText(cursor.time, offsets.at(cursor.time), locale));
    colours.prepend(trendcolours::Axes);

    // As many lines as the plot has room for, beside the line.
    const int lineHeight = metrics.height();
    // As many lines as fit, at least the time line: a 100-pixel plot with 16-pixel lines takes
    // (100 - 8) / 16 = 5.
    const qsizetype fit = std::max<qsizetype>(1, (g.plot.height() - 8) / std::max(1, lineHeight));
    while (lineTexts.size() > fit) {
        lineTexts.removeLast();
        colours.removeLast();
    }
    int width = 0;
    for (const QString &text : lineTexts)
        width = std::max(width, metrics.horizontalAdvance(text));
    const QSize size(width + 8, int(lineTexts.size()) * lineHeight + 5);
    // The box sits to the right of the cursor line, flips to the left when it would pass the
    // plot's right edge, and never starts left of the plot.
    int left = x + 8;
    if (left + size.width() > g.plot.right())
        left = x - 8 - size.width();
    left = std::max(left, g.plot.left() + 1);
    cursor.box = QRect(QPoint(left, g.plot.top() + 3), size);
    for (qsizetype i = 0; i < lineTexts.size(); ++i) {
        const QPoint at(cursor.box.left() + 4, cursor.box.top() + 2 + metrics.ascent() + int(i) * lineHeight);
        cursor.lines.append({at, lineTexts[i], colours[i]});
    }
    return cursor;
}

// Draws nothing for a hidden cursor; the line, the marks and the box all come from trendCursor.
void paintTrendCursor(QPainter &painter, const TrendChartGeometry &g, const TrendCursor &cursor)
{
    if (!cursor.shown)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(g.font);
    painter.setPen(QPen(trendcolours::Axes, 1, Qt::DotLine));
    painter.drawLine(cursor.x, g.plot.top() + 1, cursor.x, g.plot.bottom() - 1);
    if (cursor.entry) {
        for (const auto &[point, colour] : {std::pair{cursor.temperatureMark, trendcolours::Temperature},
                                            std::pair{cursor.conductivityMark, trendcolours::Conductivity}}) {
            // A background border around each mark keeps it apart from the lines beneath it.
            painter.fillRect(QRect(point - QPoint(3, 3), QSize(7, 7)), trendcolours::Background);
            painter.fillRect(QRect(point - QPoint(2, 2), QSize(5, 5)), colour);
        }
    }
    painter.setPen(QPen(trendcolours::Grid, 1));
    painter.setBrush(trendcolours::Background);
    painter.drawRect(cursor.box.adjusted(0, 0, -1, -1));
    for (const TrendText &line : cursor.lines)
        drawText(painter, line);
    painter.restore();
}

// ---- Times on the recording's own clock -----------------------------------

QString utcOffsetText(int seconds)
{
    // Seconds beyond whole minutes are dropped: -5400 s gives 90 minutes and UTC-01:30.
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("UTC") + (seconds < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

namespace {

QString zoneDateTime(qint64 time, int offsetSeconds, const QLocale &locale)
{
    // The clock there: the UTC time moved by the offset, read as UTC.
    const QDateTime there = QDateTime::fromMSecsSinceEpoch(time + qint64(offsetSeconds) * Second, Qt::UTC);
    return locale.toString(there.date(), QLocale::ShortFormat) + QLatin1Char(' ') + formatLongTime(there.time(), locale);
}

} // namespace

// The date and time on that clock, followed by its offset, such as UTC+02:00.
QString zoneTimeText(qint64 time, int offsetSeconds, const QLocale &locale)
{
    return zoneDateTime(time, offsetSeconds, locale) + QLatin1Char(' ') + utcOffsetText(offsetSeconds);
}

QString recordingDaysText(qint64 first, qint64 last, const ZoneOffsets &offsets, const QLocale &locale)
{
    const auto day = [&](qint64 time) {
        // Each end takes its date on the offset in force at its own time.
        return QDateTime::fromMSecsSinceEpoch(time + qint64(offsets.at(time)) * Second, Qt::UTC).date();
    };
    const QString from = locale.toString(day(first), QLocale::ShortFormat);
    const QString to = locale.toString(day(last), QLocale::ShortFormat);
    // A single date when both ends fall on the same day; otherwise both dates joined by an en
    // dash.
    return from == to ? from : from + QStringLiteral(" \u2013 ") + to;
}

QString recordingSpanText(qint64 first, qint64 last, const ZoneOffsets &offsets, const QLocale &locale)
{
    const int atFirst = offsets.at(first);
    const int atLast = offsets.at(last);
    const QString dash = QStringLiteral(" \u2013 ");
    // When both ends share one offset it is written once, after the end; otherwise each time
    // carries its own offset.
    if (atFirst == atLast)
        return zoneDateTime(first, atFirst, locale) + dash + zoneTimeText(last, atLast, locale);
    return zoneTimeText(first, atFirst, locale) + dash + zoneTimeText(last, atLast, locale);
}

} // namespace tavix::live

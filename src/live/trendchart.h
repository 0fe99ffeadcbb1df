#pragma once

// The picture of the trend chart on the "Verlauf" page: the compensated
// conductivity (left axis) and the temperature (right axis, °C) of the
// trend's samples against time, with a dashed vertical line at every gap.
//
// trendChartGeometry() is pure: it computes the axes, ticks, labels, lines
// and gap lines for a size, a time span and the buffer. paintTrendChart()
// draws a result onto any QPainter (the chart widget, or a QImage in the
// tests). Plain module: QtGui only, no widgets.
//
// The left axis is in the unit of the newest sample's range; samples taken
// in another range are converted into it, so a range change shows as a step
// of the line, never as a jump of the scale. Both value axes fit the samples
// shown, widened to round steps. The line breaks at every gap and wherever
// answers were missing for more than MaxSampleSpacingMs.

#include "live/trendbuffer.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace tavix::live {

// The time spans to choose from, in the order the "Verlauf" page lists them.
enum class TrendSpan { FiveMinutes, OneHour, All };

// The shortest span the time axis shows, so the first samples spread out.
inline constexpr qint64 MinSpanMs = 10000;

namespace trendcolours {
inline const QColor Background{255, 255, 255};
inline const QColor Axes{0, 0, 0};
inline const QColor Grid{226, 226, 226};
inline const QColor Conductivity{0, 90, 200};
inline const QColor Temperature{210, 60, 0};
inline const QColor Gap{90, 90, 90};
} // namespace trendcolours

// Translated texts the chart and its tooltip show.
struct TrendTexts
{
    QString conductivity; // "LF kompensiert"; the unit is added
    QString temperature;  // "Temperatur"
    QString range;        // "Messbereich"
    QString empty;        // shown without samples
    QString rejected;     // gap reasons
    QString stopped;
    QString unplugged;
};

struct TrendChartInputs
{
    QSize size;
    QFont font;
    TrendSpan span = TrendSpan::FiveMinutes;
    int utcOffsetSeconds = 0; // of the local time the time labels show
    TrendTexts texts;
};

// A text with the left end of its base line at `at`.
struct TrendText
{
    QPoint at;
    QString text;
    QColor colour;
};

// A tick: its pixel (y on a value axis, x on the time axis) and its label.
struct TrendTick
{
    int position = 0;
    TrendText label;
};

struct TrendChartGeometry
{
    QSize size;
    QFont font;
    QRect plot;           // the left, bottom and right edges are the axes
    bool hasData = false; // false: only the titles and the empty text
    qint64 from = 0;      // time at plot.left(), ms since 1970 UTC
    qint64 to = 0;        // time at plot.right()
    qsizetype first = 0;  // the entries shown: first .. end - 1
    qsizetype end = 0;
    QString unitText;     // of the left axis
    int unitFactor = 1;   // nS per unit of the left axis
    double conductivityLow = 0, conductivityHigh = 0; // at plot bottom and top, in unitText
    double temperatureLow = 0, temperatureHigh = 0;   // °C
    TrendText conductivityTitle, temperatureTitle, emptyText;
    QList<TrendTick> conductivityTicks, temperatureTicks, timeTicks;
    QList<QPolygon> conductivityLines, temperatureLines; // one per unbroken run
    QList<int> gapLines;           // x of each dashed line
    QList<qsizetype> gapEntries;   // the gap entry of each line
    QPoint lastConductivity, lastTemperature; // the newest sample shown
};

TrendChartGeometry trendChartGeometry(const TrendBuffer &buffer, const TrendChartInputs &inputs);

// Fills the painter's device (of the geometry's size) and draws the chart.
void paintTrendChart(QPainter &painter, const TrendChartGeometry &geometry);

// The entry under a pixel: a gap whose line is within 3 pixels, else the
// sample nearest in time if within 8 pixels; nothing outside the plot.
std::optional<qsizetype> trendEntryAt(const TrendChartGeometry &geometry, const TrendBuffer &buffer, QPoint pos);

// The exact values of an entry, one per line: date and time (the user's
// formats), then the compensated conductivity in its own range's unit, the
// temperature and the range; for a gap its reason.
QString trendToolTip(const TrendBuffer &buffer, qsizetype index, const TrendTexts &texts);

} // namespace tavix::live

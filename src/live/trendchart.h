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
//
// A recording is shown through the same picture with a time window of its
// own (zoomed and panned by the functions below), a heading with its name
// and span, and a cursor that gives the values at the mouse with their time
// on the clock of the place where they were recorded.

#include "live/trendbuffer.h"
#include "live/zoneoffsets.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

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

// The stretch of time between the chart's left and right edge, ms since
// 1970 UTC.
struct TrendWindow
{
    qint64 from = 0;
    qint64 to = 0;

    qint64 span() const { return to - from; }
    friend bool operator==(const TrendWindow &, const TrendWindow &) = default;
};

struct TrendChartInputs
{
    QSize size;
    QFont font;
    TrendSpan span = TrendSpan::FiveMinutes;
    int utcOffsetSeconds = 0; // of the local time the time labels show
    TrendTexts texts;
    // A recording: this window instead of the span that ends at the newest
    // entry, no mark on the newest values, a heading on the title line (the
    // first of these that fits, else the last one shortened), and the time
    // labels on the recording's own clock.
    std::optional<TrendWindow> window;
    QStringList headings;
    ZoneOffsets offsets;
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
    bool marksNewest = true;                  // false for a recording
    TrendText heading;                        // empty when there is no room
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

// ---- A recording: its window, zoom and pan ---------------------------------

// One notch of the mouse wheel zooms by this factor, a key by its square.
inline constexpr double WheelZoomStep = 1.25;

// The whole recording: from its first to its last row, at least MinSpanMs
// (then ending at the last row, as the live chart does).
TrendWindow wholeWindow(qint64 first, qint64 last);
// `wanted` kept within `whole`, its span between MinSpanMs and whole's (a
// span cut back keeps its middle).
TrendWindow clampedWindow(TrendWindow wanted, TrendWindow whole);
// The span times `factor` (below 1 zooms in); the time `anchor` stays at its
// place on the chart.
TrendWindow zoomedWindow(TrendWindow current, double factor, qint64 anchor, TrendWindow whole);
// Moved by `by` ms (negative: earlier).
TrendWindow pannedWindow(TrendWindow current, qint64 by, TrendWindow whole);
// The mouse wheel over the time `anchor`: turned away from the user it
// zooms in by WheelZoomStep a notch (120), towards the user out; tilted
// sideways it pans a tenth of the span a notch.
TrendWindow wheelWindow(TrendWindow current, QPoint angleDelta, qint64 anchor, TrendWindow whole);
// Dragged by `pixels` to the right from where the mouse was pressed on the
// chart `pressed`: the time under the mouse follows it.
TrendWindow draggedWindow(TrendWindow atPress, int pixels, const TrendChartGeometry &pressed, TrendWindow whole);
// Keys (Qt::Key): Left and Right pan a tenth of the span, Page Up and Page
// Down a whole span, Home and End go to the start and the end, Plus (or
// "=") and Minus zoom in and out around the middle, "0" shows the whole
// recording. Nothing for any other key.
std::optional<TrendWindow> keyWindow(TrendWindow current, int key, TrendWindow whole);

// The time at a column of the plot (at its edge outside it), and back.
qint64 trendTimeAt(const TrendChartGeometry &geometry, int x);
int trendXOf(const TrendChartGeometry &geometry, qint64 time);

// ---- A recording: the cursor ----------------------------------------------

struct TrendCursor
{
    bool shown = false;               // the column lies within the plot
    int x = 0;                        // the cursor line
    qint64 time = 0;                  // of the sample shown, else at the line
    std::optional<qsizetype> entry;   // the sample whose values are shown
    QPoint conductivityMark, temperatureMark; // its points on the lines
    QRect box;                        // the values, beside the line
    QList<TrendText> lines;           // time first, then the values
};

// The cursor at column x: the sample nearest in time, when it lies within
// MaxSampleSpacingMs or 8 pixels (else, in a silence, only the time), with
// its exact values in its own range's unit and its time in the zone the
// recording gave for it.
TrendCursor trendCursor(const TrendChartGeometry &geometry, const TrendBuffer &buffer, int x,
                        const ZoneOffsets &offsets, const TrendTexts &texts,
                        const QLocale &locale = QLocale::system());
void paintTrendCursor(QPainter &painter, const TrendChartGeometry &geometry, const TrendCursor &cursor);

// ---- Times on the recording's own clock -----------------------------------

// "UTC+02:00", "UTC-05:30", "UTC+00:00".
QString utcOffsetText(int seconds);
// The date (the locale's short format) and time (its long format) at that
// offset, and the offset: "01.05.24 14:03:27 UTC+02:00".
QString zoneTimeText(qint64 time, int offsetSeconds, const QLocale &locale = QLocale::system());
// The span of a recording, the offset once where both ends share it:
// "01.05.24 22:00:00 – 02.05.24 06:00:00 UTC+02:00".
QString recordingSpanText(qint64 first, qint64 last, const ZoneOffsets &offsets,
                          const QLocale &locale = QLocale::system());
// Its days only, for a narrow chart: "01.05.24 – 02.05.24", "01.05.24".
QString recordingDaysText(qint64 first, qint64 last, const ZoneOffsets &offsets,
                          const QLocale &locale = QLocale::system());

} // namespace tavix::live

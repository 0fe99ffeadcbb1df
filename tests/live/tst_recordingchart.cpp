// The trend chart showing a recording: its own time window, zoom and pan
// decided step by step, the line kept unbroken across a thinned recording's
// entries but broken at its silences, the heading, and the cursor with the
// values and the time on the recording's own clock.

#include "app/numbertext.h"
#include "live/trendchart.h"
#include "recording/recording.h"
#include "recording/recordingtesting.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
namespace wire = tavix::wire;
using namespace tavix::live;

Q_DECLARE_METATYPE(tavix::live::TrendWindow)

namespace {

// 2024-05-01 12:00:00 UTC, 14:00 in summer time.
constexpr qint64 T0 = 1714564800000;
// Times in these tests are milliseconds since the epoch, so T0 + Hour lies 3,600,000 ms after T0
// and the windows below compare exactly to the millisecond.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;

// Passed to the text functions, so decimals carry a comma and dates read dd.MM.yy, as every
// expected string below assumes.
const QLocale German(QLocale::German, QLocale::Germany);

// Appends one entry with the given time, raw compensated conductivity, raw temperature and range;
// continuesLine sets TrendEntry::ContinuesLine, and otherwise the flags are zero, which the tests
// below use to join an entry's line to the one before or to break it there.
void addSample(TrendBuffer &buffer, qint64 time, quint32 compensatedNs, quint16 temperatureRaw, quint8 range = 5,
               bool continuesLine = false)
{
    wire::LiveSample s;
    s.conductivityCompRaw = compensatedNs;
    s.temperatureRaw = temperatureRaw;
    s.rangeIndex = range;
    TrendEntry entry;
    entry.time = time;
    entry.conductivityCompRaw = compensatedNs;
    entry.temperatureRaw = temperatureRaw;
    entry.rangeIndex = range;
    // An entry without ContinuesLine starts a new line, so a silence shows as a break however
    // close the entries are.
    entry.flags = continuesLine ? TrendEntry::ContinuesLine : 0;
    buffer.addEntry(entry);
}

// Builds inputs with a fixed 12 px font and German texts, so text widths and strings are the same
// in every test; the UTC offset is 7200 s, UTC+02:00; a nullopt window asks for the live chart
// rather than a recording's window.
TrendChartInputs inputsFor(QSize size, std::optional<TrendWindow> window)
{
    TrendChartInputs inputs;
    inputs.size = size;
    inputs.font = QFont(u"DejaVu Sans"_s);
    inputs.font.setPixelSize(12);
    inputs.utcOffsetSeconds = 7200;
    inputs.window = window;
    // The order matters: the first three name the cursor's value lines ("LF kompensiert: …",
    // "Temperatur: …", "Messbereich: …") and the fourth is the text of an empty window, as the
    // checks below read them.
    inputs.texts = {u"LF kompensiert"_s, u"Temperatur"_s,    u"Messbereich"_s, u"Keine Messwerte in diesem Zeitraum"_s,
                    u"Messwert abgelehnt"_s, u"Messen ausgeschaltet"_s, u"Gerät getrennt"_s};
    return inputs;
}

// A day, as a thinned recording has it: a sample every five minutes over
// the first and the last hour (each continuing the line), nothing between.
// Five minutes are more than a pixel of the day's chart either way, so the
// cursor at a sample's column finds that sample.
TrendBuffer twoHoursOfADay()
{
    // Thirteen samples from 0 to 60 minutes, conductivity rising by 50 a minute, so the sample at
    // 10 minutes holds 2500500, which the cursor shows as 2500,5 µS/cm; t > 0 leaves only the
    // first one unflagged.
    TrendBuffer buffer;
    for (qint64 t = 0; t <= Hour; t += 5 * Minute)
        addSample(buffer, T0 + t, 2500000 + quint32(t / Minute) * 50, 235, 5, t > 0);
    // Thirteen more from 23 h to 24 h; the first of these is not flagged, so the 22-hour silence
    // before it breaks the line.
    for (qint64 t = 23 * Hour; t <= 24 * Hour; t += 5 * Minute)
        addSample(buffer, T0 + t, 2000000, 250, 5, t > 23 * Hour);
    return buffer;
}

// Paints the chart and then the cursor over it onto an RGB32 image of the geometry's size, so
// tests can read the colour at a point; the default cursor is an empty TrendCursor.
QImage painted(const TrendChartGeometry &g, const TrendCursor &cursor = {})
{
    QImage image(g.size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintTrendChart(painter, g);
    paintTrendCursor(painter, g, cursor);
    return image;
}

// Maps a conductivity value linearly onto pixel rows, conductivityLow at plot.bottom() and
// conductivityHigh at plot.top(), rounding to the nearest row; a value halfway between them lands
// at bottom minus half the plot's height, rounded.
int yOfConductivity(const TrendChartGeometry &g, double value)
{
    return g.plot.bottom()
        - int(std::lrint((value - g.conductivityLow) * (g.plot.bottom() - g.plot.top()) / (g.conductivityHigh - g.conductivityLow)));
}

} // namespace

// Checks the chart over a recording: the window steps as pure functions with known answers, the
// geometry and lines built from a buffer, the heading, the time axis, the cursor, and the texts of
// times, days and spans.
class TstRecordingChart : public QObject
{
    Q_OBJECT

private slots:
    // Zoom, pan, wheel and keys over a day's recording, each a known answer.
    void windowSteps_data()
    {
        // Each row gives the window before, the step by name, its argument (the anchor time for a
        // zoom, milliseconds for a pan, the angle delta for a wheel, a key code, or pixels for a
        // drag) and the window expected.
        QTest::addColumn<TrendWindow>("current");
        QTest::addColumn<QString>("step");
        QTest::addColumn<qint64>("argument");
        QTest::addColumn<TrendWindow>("expected");
        // noon, two hours centred on T0 + 12 h, is where most rows start; day is the bound every
        // step is held within.
        const TrendWindow day{T0, T0 + 24 * Hour};
        const TrendWindow noon{T0 + 11 * Hour, T0 + 13 * Hour};
        // Halving two hours around the middle keeps the anchor centred: one hour from 11:30 to
        // 12:30.
        QTest::newRow("zoom in around the middle") << noon << u"zoom 0.5"_s << T0 + 12 * Hour
                                                   << TrendWindow{T0 + 11 * Hour + 30 * Minute, T0 + 12 * Hour + 30 * Minute};
        // With the anchor at the left edge, the start stays put and only the end moves in.
        QTest::newRow("zoom in at the left edge") << noon << u"zoom 0.5"_s << T0 + 11 * Hour
                                                  << TrendWindow{T0 + 11 * Hour, T0 + 12 * Hour};
        // The anchor sits a quarter into the window; after halving it is still a quarter in: 11:30
        // minus 15 minutes to 11:30 plus 45 minutes.
        QTest::newRow("zoom in, the anchor keeps its place") << noon << u"zoom 0.5"_s << T0 + 11 * Hour + 30 * Minute
                                                             << TrendWindow{T0 + 11 * Hour + 15 * Minute, T0 + 12 * Hour + 15 * Minute};
        // A factor of 100 would give 200 hours; the result is held to the whole day.
        QTest::newRow("zoom out beyond the whole") << noon << u"zoom 100"_s << T0 + 12 * Hour << day;
        // The anchor is the right edge, so doubling moves only the start back, from 22 h to 20 h,
        // and the window does not pass the end.
        QTest::newRow("zoom out near the end stays within")
            << TrendWindow{T0 + 22 * Hour, T0 + 24 * Hour} << u"zoom 2"_s << T0 + 24 * Hour
            << TrendWindow{T0 + 20 * Hour, T0 + 24 * Hour};
        // A factor of 1e-6 would leave 7.2 ms; the span is held at ten seconds, centred on the
        // anchor, five seconds either side.
        QTest::newRow("zoom in to ten seconds at most") << noon << u"zoom 0.000001"_s << T0 + 12 * Hour
                                                        << TrendWindow{T0 + 12 * Hour - 5 * Second, T0 + 12 * Hour + 5 * Second};
        // A pan shifts both ends by the argument; the following two rows overshoot and are held
        // against the end and the start, keeping the two-hour width.
        QTest::newRow("pan later") << noon << u"pan"_s << Hour << TrendWindow{T0 + 12 * Hour, T0 + 14 * Hour};
        QTest::newRow("pan beyond the end") << noon << u"pan"_s << 20 * Hour << TrendWindow{T0 + 22 * Hour, T0 + 24 * Hour};
        QTest::newRow("pan before the start") << noon << u"pan"_s << -20 * Hour << TrendWindow{T0, T0 + 2 * Hour};
        // One notch (120) away from the user zooms in by 1.25 around the anchor at 12 h: 120 min /
        // 1.25 = 96 min, half of it 48 min either side.
        QTest::newRow("wheel away: in by 1,25") << noon << u"wheel y"_s << 120LL
                                                << TrendWindow{T0 + 11 * Hour + 12 * Minute, T0 + 12 * Hour + 48 * Minute};
        // Two notches towards zoom out by 1.25² = 1.5625: 120 min × 1.5625 = 187.5 min, 93 min 45
        // s either side of 12 h.
        QTest::newRow("wheel towards, two notches: out by 1,25²") << noon << u"wheel y"_s << -240LL
                                                                   << TrendWindow{T0 + 10 * Hour + 26 * Minute + 15 * Second,
                                                                                  T0 + 13 * Hour + 33 * Minute + 45 * Second};
        // A horizontal delta of 120 moves the window a tenth of its width, 12 minutes, earlier.
        QTest::newRow("wheel tilted left: a tenth earlier") << noon << u"wheel x"_s << 120LL
                                                            << TrendWindow{T0 + 10 * Hour + 48 * Minute, T0 + 12 * Hour + 48 * Minute};
        // Left and Right move by a tenth of the width, 12 minutes, the same step as a tilted
        // wheel.
        QTest::newRow("Left") << noon << u"key"_s << qint64(Qt::Key_Left)
                              << TrendWindow{T0 + 10 * Hour + 48 * Minute, T0 + 12 * Hour + 48 * Minute};
        QTest::newRow("Right") << noon << u"key"_s << qint64(Qt::Key_Right)
                               << TrendWindow{T0 + 11 * Hour + 12 * Minute, T0 + 13 * Hour + 12 * Minute};
        // Page Up and Page Down move by the whole width, two hours.
        QTest::newRow("Page Up") << noon << u"key"_s << qint64(Qt::Key_PageUp) << TrendWindow{T0 + 9 * Hour, T0 + 11 * Hour};
        QTest::newRow("Page Down") << noon << u"key"_s << qint64(Qt::Key_PageDown) << TrendWindow{T0 + 13 * Hour, T0 + 15 * Hour};
        // Home and End move to the start or the end, keeping the width.
        QTest::newRow("Home") << noon << u"key"_s << qint64(Qt::Key_Home) << TrendWindow{T0, T0 + 2 * Hour};
        QTest::newRow("End") << noon << u"key"_s << qint64(Qt::Key_End) << TrendWindow{T0 + 22 * Hour, T0 + 24 * Hour};
        // Plus zooms in by 1.5625 around the middle: 120 min / 1.5625 = 76.8 min, 38 min 24 s
        // either side of 12 h.
        QTest::newRow("Plus") << noon << u"key"_s << qint64(Qt::Key_Plus)
                              << TrendWindow{T0 + 11 * Hour + 21 * Minute + 36 * Second, T0 + 12 * Hour + 38 * Minute + 24 * Second};
        // Minus zooms out by the same 1.5625, giving the same window as two wheel notches towards
        // the user.
        QTest::newRow("Minus") << noon << u"key"_s << qint64(Qt::Key_Minus)
                               << TrendWindow{T0 + 10 * Hour + 26 * Minute + 15 * Second, T0 + 13 * Hour + 33 * Minute + 45 * Second};
        // The 0 key shows the whole day whatever the current window.
        QTest::newRow("0: the whole") << noon << u"key"_s << qint64(Qt::Key_0) << day;
        // A drag to the right moves the window earlier: 60 pixels at 12 s each are 12 minutes.
        QTest::newRow("a drag of 60 pixels to the right") << noon << u"drag"_s << 60LL
                                                          << TrendWindow{T0 + 10 * Hour + 48 * Minute, T0 + 12 * Hour + 48 * Minute};
    }

    void windowSteps()
    {
        QFETCH(TrendWindow, current);
        QFETCH(QString, step);
        QFETCH(qint64, argument);
        QFETCH(TrendWindow, expected);
        // The bound comes from wholeWindow, as the chart's own does; for a day, far longer than
        // the shortest span, it is T0 to T0 + 24 h.
        const TrendWindow day = wholeWindow(T0, T0 + 24 * Hour);
        TrendWindow result;
        if (step.startsWith(u"zoom "_s)) {
            // mid(5) drops the "zoom " prefix, leaving the factor as text.
            result = zoomedWindow(current, step.mid(5).toDouble(), argument, day);
        } else if (step == u"pan"_s) {
            result = pannedWindow(current, argument, day);
        } else if (step == u"wheel y"_s) {
            // Both wheel steps take T0 + 12 h, the middle of noon, as their anchor.
            result = wheelWindow(current, QPoint(0, int(argument)), T0 + 12 * Hour, day);
        } else if (step == u"wheel x"_s) {
            result = wheelWindow(current, QPoint(int(argument), 0), T0 + 12 * Hour, day);
        } else if (step == u"key"_s) {
            // keyWindow answers with no window for a key it does not take, so every key row must
            // produce one.
            const std::optional<TrendWindow> moved = keyWindow(current, int(argument), day);
            QVERIFY(moved);
            result = *moved;
        } else {
            // A plot 600 pixels wide over two hours: 12 s a pixel.
            TrendChartGeometry pressed;
            pressed.plot = QRect(QPoint(40, 20), QPoint(640, 120));
            pressed.from = current.from;
            pressed.to = current.to;
            // The drag converts pixels to time with the pressed geometry's plot width and its from
            // and to, not with the current window alone.
            result = draggedWindow(current, int(argument), pressed, day);
        }
        QCOMPARE(result, expected);
    }

    void otherKeysAreNotTaken()
    {
        const TrendWindow day = wholeWindow(T0, T0 + 24 * Hour);
        // Letters, Up, Escape and Tab are none of the zoom and pan keys, so each gets no window.
        for (const int key : {int(Qt::Key_A), int(Qt::Key_Up), int(Qt::Key_Escape), int(Qt::Key_Tab)})
            QVERIFY(!keyWindow(day, key, day));
    }

    // A recording shorter than the shortest span: the window ends at its last
    // row, as the live chart's does, and no step moves it.
    void shortRecordingStaysWhole()
    {
        const TrendWindow whole = wholeWindow(T0, T0 + 3 * Second);
        // The shortest span is ten seconds, so a three-second recording gets a window starting
        // seven seconds before its first row.
        QCOMPARE(whole, (TrendWindow{T0 + 3 * Second - 10 * Second, T0 + 3 * Second}));
        // Zooming in cannot go below the ten seconds already shown, and zooming out, panning and
        // Home are held to that same whole, so each returns it unchanged.
        QCOMPARE(zoomedWindow(whole, 0.5, T0, whole), whole);
        QCOMPARE(zoomedWindow(whole, 4, T0, whole), whole);
        QCOMPARE(pannedWindow(whole, Hour, whole), whole);
        QCOMPARE(*keyWindow(whole, Qt::Key_Home, whole), whole);
    }

    // The window chooses the entries; the unit is that of the newest sample
    // shown; the newest values carry no mark.
    void windowShowsItsOwnStretch()
    {
        TrendBuffer buffer;
        // 3600 samples one second apart: the first half at 2500000 in range 5, the second half at
        // 3000 in range 14.
        for (qint64 i = 0; i < 3600; ++i)
            addSample(buffer, T0 + i * Second, i < 1800 ? 2500000 : 3000, 235, i < 1800 ? 5 : 14);
        // Ten minutes well inside the first half, so every entry shown is from range 5.
        const TrendWindow window{T0 + 600 * Second, T0 + 1200 * Second};
        const TrendChartGeometry g = trendChartGeometry(buffer, inputsFor(QSize(589, 160), window));
        QVERIFY(g.hasData);
        QCOMPARE(g.from, window.from);
        QCOMPARE(g.to, window.to);
        // first and end are a half-open range of buffer indices; with a sample every second, both
        // window edges fall exactly on samples.
        QCOMPARE(buffer.at(g.first).time, window.from);
        QCOMPARE(buffer.at(g.end - 1).time, window.to);
        QCOMPARE(g.unitText, u"µS"_s); // the newest sample of all is in nS
        // Samples one second apart make a single line from the plot's left edge to its right.
        QCOMPARE(g.conductivityLines.size(), 1);
        QCOMPARE(g.conductivityLines.first().first().x(), g.plot.left());
        QCOMPARE(g.conductivityLines.first().last().x(), g.plot.right());
        QVERIFY(!g.marksNewest);
        // The newest point is painted as the line, not as a square.
        const QImage image = painted(g);
        const QPoint last = g.conductivityLines.first().last();
        QCOMPARE(image.pixelColor(last + QPoint(-2, 2)), trendcolours::Background);

        // The same buffer live: the newest sample's unit, and its mark.
        TrendChartInputs live = inputsFor(QSize(589, 160), std::nullopt);
        const TrendChartGeometry liveChart = trendChartGeometry(buffer, live);
        QCOMPARE(liveChart.unitText, u"nS"_s);
        QVERIFY(liveChart.marksNewest);
    }

    void windowWithoutSamplesSaysSo()
    {
        const TrendBuffer buffer = twoHoursOfADay();
        // 10 h to 12 h lies wholly in the silence between the two recorded hours.
        const TrendChartGeometry g =
            trendChartGeometry(buffer, inputsFor(QSize(589, 160), TrendWindow{T0 + 10 * Hour, T0 + 12 * Hour}));
        QVERIFY(!g.hasData);
        QCOMPARE(g.emptyText.text, u"Keine Messwerte in diesem Zeitraum"_s);
        // The window is kept as asked even though it holds no sample.
        QCOMPARE(g.from, T0 + 10 * Hour);
        // With no data, the cursor is not shown at any column.
        QVERIFY(!trendCursor(g, buffer, 300, {}, inputsFor({}, {}).texts).shown);
    }

    // Entries that stand for many rows continue the line, however far apart;
    // a silence still breaks it.
    void continuedEntriesKeepTheLine()
    {
        TrendBuffer buffer;
        // Ten samples a minute apart; all but the first and the seventh continue the line, so it
        // breaks only before the sample at six minutes.
        for (int i = 0; i < 10; ++i)
            addSample(buffer, T0 + i * Minute, 2500000 + quint32(i) * 1000, 235, 5, i > 0 && i != 6);
        const TrendChartGeometry g =
            trendChartGeometry(buffer, inputsFor(QSize(589, 160), wholeWindow(T0, T0 + 9 * Minute)));
        QCOMPARE(g.conductivityLines.size(), 2);
        QCOMPARE(g.temperatureLines.size(), 2);
        // The second line begins at the column of the unflagged sample at six minutes.
        QCOMPARE(g.conductivityLines[1].first().x(), trendXOf(g, T0 + 6 * Minute));
        QVERIFY(g.gapLines.isEmpty());
    }

    // A thinned recording through the reader: one line over the thinned
    // stretches, broken only at the file's silence.
    void thinnedRecordingKeepsItsSilence()
    {
        QList<recordingtesting::Row> rows;
        QDateTime time(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200));
        // 4000 rows one second apart, except a ten-minute jump after the 2000th row, which is the
        // file's only silence.
        for (int i = 0; i < 4000; ++i) {
            // The value cycles with i % 97, so the rows are not all alike when thinned.
            rows.append({time, recordingtesting::sample(2500000 + quint32(i % 97) * 100)});
            time = time.addSecs(i == 1999 ? 600 : 1);
        }
        const QByteArray bytes = recordingtesting::recordingBytes(rows);
        // A factory that opens a fresh read-only buffer over the same bytes on each call, handed
        // to loadRecording as its way of opening the file.
        const auto open = [bytes] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        };
        // 4000 rows against the 240 passed here, and the check below requires the loaded recording
        // to be thinned.
        const auto loaded = tavix::recording::loadRecording(open, u"x.csv"_s, 240);
        QVERIFY(loaded.ok() && loaded.recording->thinned);
        const tavix::recording::Recording &r = *loaded.recording;
        const TrendChartGeometry g = trendChartGeometry(r.trend, inputsFor(QSize(589, 160), wholeWindow(r.first, r.last)));
        QCOMPARE(g.conductivityLines.size(), 2);
        // The silence's edges on the chart; the first line must end, and the second begin, within
        // a pixel of them.
        const int silenceStart = trendXOf(g, rows[1999].time.toMSecsSinceEpoch());
        const int silenceEnd = trendXOf(g, rows[2000].time.toMSecsSinceEpoch());
        QVERIFY2(std::abs(g.conductivityLines[0].last().x() - silenceStart) <= 1,
                 qPrintable(QString::number(g.conductivityLines[0].last().x())));
        QVERIFY2(std::abs(g.conductivityLines[1].first().x() - silenceEnd) <= 1,
                 qPrintable(QString::number(g.conductivityLines[1].first().x())));
    }

    // The first heading that fits between the titles, else the last one
    // shortened, or none where not even that has room.
    void headingBetweenTheTitles_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shown"); // which heading; -1 none
        QTest::addColumn<bool>("elided");
        // At 1200 px the first heading, the name and the span, fits; at 589 only the days fit; at
        // 370 the days are shortened; at 300 not even the shortened days fit.
        QTest::newRow("wide: name and span") << 1200 << 0 << false;
        QTest::newRow("page size: the days") << 589 << 1 << false;
        QTest::newRow("narrow: the days shortened") << 370 << 1 << true;
        QTest::newRow("too narrow") << 300 << -1 << false;
    }

    void headingBetweenTheTitles()
    {
        QFETCH(int, width);
        QFETCH(int, shown);
        QFETCH(bool, elided);
        const TrendBuffer buffer = twoHoursOfADay();
        TrendChartInputs inputs = inputsFor(QSize(width, 160), wholeWindow(T0, T0 + 24 * Hour));
        // Headings in order of preference; the chart takes the first that fits and otherwise
        // shortens the last.
        inputs.headings = {u"nacht-bei-der-kläranlage.csv · 01.05.24 14:00:00 – 02.05.24 14:00:00 UTC+02:00"_s,
                           u"01.05.24 – 02.05.24"_s};
        const TrendChartGeometry g = trendChartGeometry(buffer, inputs);
        const QFontMetrics metrics(inputs.font);
        if (shown < 0) {
            QVERIFY2(g.heading.text.isEmpty(), qPrintable(g.heading.text));
            return;
        }
        if (elided) {
            // A shortened heading contains an ellipsis and still starts with "01", so it is the
            // days and not the name.
            QVERIFY2(g.heading.text.contains(QChar(0x2026)) && g.heading.text.startsWith(u"01"_s), qPrintable(g.heading.text));
        } else {
            QCOMPARE(g.heading.text, inputs.headings[shown]);
        }
        // Clear of both titles, on their line.
        QCOMPARE(g.heading.at.y(), g.conductivityTitle.at.y());
        // Widths are measured with the same font the chart was given, so the comparison matches
        // what the chart laid out.
        QVERIFY(g.heading.at.x() > g.conductivityTitle.at.x() + metrics.horizontalAdvance(g.conductivityTitle.text));
        QVERIFY(g.heading.at.x() + metrics.horizontalAdvance(g.heading.text) < g.temperatureTitle.at.x());
    }

    // Summer time ends within the window: the hours on the time axis follow
    // the recording's clock, which shows two o'clock twice.
    void timeAxisFollowsTheRecordingsClock()
    {
        // 00:00 UTC on 27 October 2024; the offsets noted below make it 02:00 at +2 h, an hour
        // later 02:00 again at +1 h, and at two hours 03:00.
        const qint64 night = QDateTime(QDate(2024, 10, 27), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        TrendBuffer buffer;
        for (qint64 t = 0; t <= 2 * Hour; t += 10 * Second)
            addSample(buffer, night + t, 2500000, 235);
        TrendChartInputs inputs = inputsFor(QSize(589, 160), TrendWindow{night, night + 2 * Hour});
        inputs.offsets.note(night, 7200);
        inputs.offsets.note(night + Hour, 3600);
        const TrendChartGeometry g = trendChartGeometry(buffer, inputs);
        // Finds the tick within a pixel of a time's column and returns its label, or an empty
        // string where there is none.
        const auto labelAt = [&g](qint64 time) {
            for (const TrendTick &tick : g.timeTicks) {
                if (std::abs(tick.position - trendXOf(g, time)) <= 1)
                    return tick.label.text;
            }
            return QString();
        };
        QCOMPARE(labelAt(night), u"02:00"_s);
        QCOMPARE(labelAt(night + Hour), u"02:00"_s);
        QCOMPARE(labelAt(night + 2 * Hour), u"03:00"_s);
    }

    void daysText()
    {
        ZoneOffsets summer;
        summer.note(T0, 7200);
        // T0 to T0 + 24 h is 14:00 on 1 May to 14:00 on 2 May on a +2 h clock, two dates joined by
        // an en dash; within one day a single date stands alone.
        QCOMPARE(recordingDaysText(T0, T0 + 24 * Hour, summer, German), u"01.05.24 – 02.05.24"_s);
        QCOMPARE(recordingDaysText(T0, T0 + Hour, summer, German), u"01.05.24"_s);
        // 23:30 UTC is already the next day on the recording's clock.
        QCOMPARE(recordingDaysText(T0 + 11 * Hour + 30 * Minute, T0 + 11 * Hour + 31 * Minute, summer, German),
                 u"02.05.24"_s);
    }

    void cursorGivesTheValuesAndTheirTime_data()
    {
        QTest::addColumn<qint64>("at");          // time under the cursor
        QTest::addColumn<QStringList>("lines");  // the first a pattern
        // Ten minutes in, the sample holds 2500500 and 235, shown as 2500,5 µS/cm and 23,5 °C,
        // range 5 as 5.000µS.
        QTest::newRow("on a sample, summer time")
            << T0 + 10 * Minute
            << QStringList{u"01\\.05\\.24 14:10:00 UTC\\+02:00"_s, u"LF kompensiert: 2500,5 µS/cm"_s,
                           u"Temperatur: 23,5 °C"_s, u"Messbereich: 5.000µS"_s};
        // 23 h 30 after T0 is 11:30 UTC on 2 May; the +1 h noted from 23 h makes it 12:30
        // UTC+01:00, on a sample holding 2000000 and 250.
        QTest::newRow("after the clock went back an hour")
            << T0 + 23 * Hour + 30 * Minute
            << QStringList{u"02\\.05\\.24 12:30:00 UTC\\+01:00"_s, u"LF kompensiert: 2000 µS/cm"_s,
                           u"Temperatur: 25 °C"_s, u"Messbereich: 5.000µS"_s};
        // The time at the line, within a pixel (two minutes) of two o'clock.
        QTest::newRow("in the silence, only the time")
            << T0 + 12 * Hour << QStringList{u"02\\.05\\.24 0(1:5\\d|2:0\\d):\\d\\d UTC\\+02:00"_s};
    }

    void cursorGivesTheValuesAndTheirTime()
    {
        QFETCH(qint64, at);
        QFETCH(QStringList, lines);
        // The first line is a pattern, anchored at both ends; the remaining lines must match
        // exactly.
        const QRegularExpression time(u"^"_s + lines.takeFirst() + u"$"_s);
        const TrendBuffer buffer = twoHoursOfADay();
        ZoneOffsets offsets;
        offsets.note(T0, 7200);
        offsets.note(T0 + 23 * Hour, 3600);
        // 900 pixels over 24 hours, a little under two minutes a pixel.
        const TrendChartInputs inputs = inputsFor(QSize(900, 240), TrendWindow{T0, T0 + 24 * Hour});
        const TrendChartGeometry g = trendChartGeometry(buffer, inputs);
        const int x = trendXOf(g, at);
        // The cursor is placed at the column of the time under test, using the offsets noted here
        // for its time line.
        const TrendCursor cursor = trendCursor(g, buffer, x, offsets, inputs.texts, German);
        QVERIFY(cursor.shown);
        QCOMPARE(cursor.x, x);
        QStringList shown;
        for (const TrendText &line : cursor.lines)
            shown << line.text;
        QVERIFY2(time.match(shown.value(0)).hasMatch(), qPrintable(shown.value(0)));
        QCOMPARE(shown.mid(1), lines);
        // A sample is found only where value lines are shown; in the silence there is none.
        QCOMPARE(cursor.entry.has_value(), !lines.isEmpty());
        // The box stands beside the line, within the plot.
        QVERIFY(g.plot.contains(cursor.box));
        // The box stands wholly to one side of the cursor's column, never across it.
        QVERIFY(cursor.box.left() > x || cursor.box.right() < x);
        if (!cursor.entry)
            return;
        // The marks sit on the lines, where the sample is.
        const TrendEntry &e = buffer.at(*cursor.entry);
        // The mark lies at the sample's own time and value, not at the cursor's column.
        QCOMPARE(cursor.conductivityMark, QPoint(trendXOf(g, e.time), yOfConductivity(g, e.values().conductivityComp)));
        const QImage image = painted(g, cursor);
        QCOMPARE(image.pixelColor(cursor.conductivityMark), trendcolours::Conductivity);
        QCOMPARE(image.pixelColor(cursor.temperatureMark), trendcolours::Temperature);
        // Just inside the box's lower edge the background colour shows, over whatever the chart
        // drew there.
        QCOMPARE(image.pixelColor(cursor.box.center().x(), cursor.box.bottom() - 1), trendcolours::Background);
    }

    void cursorBoxTurnsAtTheRightEdge()
    {
        const TrendBuffer buffer = twoHoursOfADay();
        // One hour across 589 pixels, so samples are five minutes, many pixels, apart.
        const TrendChartInputs inputs = inputsFor(QSize(589, 160), TrendWindow{T0, T0 + Hour});
        const TrendChartGeometry g = trendChartGeometry(buffer, inputs);
        // Near the left edge the box opens to the right of the cursor; near the right edge it
        // turns to the left; either way it stays inside the plot.
        const TrendCursor left = trendCursor(g, buffer, g.plot.left() + 5, {}, inputs.texts, German);
        const TrendCursor right = trendCursor(g, buffer, g.plot.right() - 5, {}, inputs.texts, German);
        QVERIFY(left.box.left() > left.x);
        QVERIFY(right.box.right() < right.x);
        QVERIFY(g.plot.contains(left.box) && g.plot.contains(right.box));
        // A column outside the plot shows no cursor.
        QVERIFY(!trendCursor(g, buffer, g.plot.left() - 1, {}, inputs.texts, German).shown);
        QVERIFY(!trendCursor(g, buffer, g.plot.right() + 1, {}, inputs.texts, German).shown);
        // Too low a plot for all lines: the time and as many values as fit.
        const TrendChartInputs low = inputsFor(QSize(589, 90), TrendWindow{T0, T0 + Hour});
        const TrendChartGeometry flat = trendChartGeometry(buffer, low);
        const TrendCursor cut = trendCursor(flat, buffer, flat.plot.center().x(), {}, low.texts, German);
        // At least the time line, and fewer than all four lines.
        QVERIFY(cut.lines.size() >= 1 && cut.lines.size() < 4);
        QVERIFY(cut.box.bottom() <= flat.plot.bottom());
    }

    void timeTexts_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("offsetText");
        QTest::addColumn<QString>("german");
        // Offsets in seconds: -12600 is UTC-03:30 and gives 08:30 on the same day; +45900 is
        // UTC+12:45 and passes midnight to 00:45 on 2 May.
        QTest::newRow("summer time") << 7200 << u"UTC+02:00"_s << u"01.05.24 14:00:00 UTC+02:00"_s;
        QTest::newRow("UTC") << 0 << u"UTC+00:00"_s << u"01.05.24 12:00:00 UTC+00:00"_s;
        QTest::newRow("west, half hours") << -(3 * 3600 + 30 * 60) << u"UTC-03:30"_s << u"01.05.24 08:30:00 UTC-03:30"_s;
        QTest::newRow("east, quarter hours, next day") << 12 * 3600 + 45 * 60 << u"UTC+12:45"_s
                                                       << u"02.05.24 00:45:00 UTC+12:45"_s;
    }

    void timeTexts()
    {
        QFETCH(int, offset);
        QFETCH(QString, offsetText);
        QFETCH(QString, german);
        QCOMPARE(utcOffsetText(offset), offsetText);
        QCOMPARE(zoneTimeText(T0, offset, German), german);
    }

    void spanText()
    {
        ZoneOffsets summer;
        summer.note(T0, 7200);
        // With a single offset throughout, it is written once, at the end.
        QCOMPARE(recordingSpanText(T0, T0 + 24 * Hour, summer, German),
                 u"01.05.24 14:00:00 – 02.05.24 14:00:00 UTC+02:00"_s);
        ZoneOffsets changing = summer;
        // With the offset changing inside the span, each end carries its own.
        changing.note(T0 + Hour, 3600);
        QCOMPARE(recordingSpanText(T0, T0 + 2 * Hour, changing, German),
                 u"01.05.24 14:00:00 UTC+02:00 – 01.05.24 15:00:00 UTC+01:00"_s);
    }
};

// Runs each private slot as a test, each with the rows of its _data function.
QTEST_MAIN(TstRecordingChart)
#include "tst_recordingchart.moc"

// The chart widget showing a recording: it takes the recording's window and
// heading, applies the wheel, a drag and the keys, draws the cursor at the
// mouse, and goes back to the live trend unchanged.

#include "live/trendview.h"
#include "recording/recording.h"
#include "recording/recordingtesting.h"

#include "testing/files.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace tavix::live;

namespace {

constexpr qint64 Hour = 3600 * 1000;

struct Fixture
{
    QTemporaryDir dir;
    TrendBuffer live;
    TrendView view;
    std::shared_ptr<const tavix::recording::Recording> recording;

    Fixture()
    {
        // Live: the last minute.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 60; ++i)
            live.addSample(now - (60 - i) * 1000, recordingtesting::sample(1000000, 200));
        view.setBuffer(&live);
        view.resize(700, 220);
        view.show();
        // The recording: two hours at one row a second.
        const QString path = dir.filePath(u"anlage.csv"_s);
        if (writeFile(path, recordingtesting::recordingBytes(recordingtesting::steadyRows(7200))))
            recording = tavix::recording::loadRecording(path).recording;
    }

    void send(QEvent &&event) { QApplication::sendEvent(&view, &event); }
    void moveTo(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        send(QMouseEvent(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier));
    }
};

int plotWidth(const TrendChartGeometry &g)
{
    return g.plot.right() - g.plot.left();
}

} // namespace

class TstTrendView : public QObject
{
    Q_OBJECT

private slots:
    void recordingInPlaceOfTheLiveTrendAndBack()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QVERIFY(f.recording);
        const QString liveTip = f.view.toolTipAt(f.view.chart().lastConductivity - QPoint(1, 0));
        QVERIFY(!liveTip.isEmpty());
        QCOMPARE(f.view.focusPolicy(), Qt::NoFocus);

        // Room for the file's name beside the span in any time format (a
        // 12-hour one, as on an English Windows, is the longest).
        f.view.resize(1100, 220);
        QSignalSpy changed(&f.view, &TrendView::windowChanged);
        f.view.showRecording(f.recording);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.view.recording(), f.recording.get());
        QCOMPARE(f.view.window(), (TrendWindow{f.recording->first, f.recording->last}));
        const TrendChartGeometry g = f.view.chart();
        QCOMPARE(g.from, f.recording->first);
        QCOMPARE(g.to, f.recording->last);
        QVERIFY2(g.heading.text.startsWith(u"anlage.csv · "_s), qPrintable(g.heading.text));
        QVERIFY(!g.marksNewest);
        QCOMPARE(f.view.focusPolicy(), Qt::StrongFocus);
        QVERIFY(f.view.toolTipAt(g.plot.center()).isEmpty()); // the cursor shows the values

        // The live trend goes on meanwhile, and is there again after.
        f.live.addSample(f.live.last().time + 1000, recordingtesting::sample(1500000, 210));
        f.view.entriesAdded();
        f.view.showLive();
        QVERIFY(!f.view.recording());
        QCOMPARE(f.view.focusPolicy(), Qt::NoFocus);
        const TrendChartGeometry back = f.view.chart();
        QCOMPARE(back.to, f.live.last().time);
        QVERIFY(back.marksNewest);
        QVERIFY(back.heading.text.isEmpty());
        QVERIFY(f.view.toolTipAt(back.lastConductivity - QPoint(1, 0)).contains(u"1500"_s));
    }

    void wheelDragAndKeysMoveTheWindow()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.view.showRecording(f.recording);
        QSignalSpy changed(&f.view, &TrendView::windowChanged);
        const TrendWindow whole = f.view.window();
        QTest::qWait(50); // painted once

        // A notch away from the user over the middle: four fifths of the span.
        const TrendChartGeometry g = f.view.chart();
        const QPointF middle = g.plot.center();
        f.send(QWheelEvent(middle, f.view.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false));
        const TrendWindow zoomed = f.view.window();
        QCOMPARE(zoomed.span(), whole.span() * 4 / 5);
        QVERIFY(zoomed.from > whole.from && zoomed.to < whole.to);
        QCOMPARE(changed.count(), 1);

        // A drag of 50 pixels to the right shows what came 50 pixels earlier.
        QTest::qWait(50);
        const TrendChartGeometry before = f.view.chart();
        const QPoint start = before.plot.center();
        f.send(QMouseEvent(QEvent::MouseButtonPress, start, f.view.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier));
        f.moveTo(start + QPoint(30, 0), Qt::LeftButton);
        f.moveTo(start + QPoint(50, 0), Qt::LeftButton);
        f.send(QMouseEvent(QEvent::MouseButtonRelease, start + QPoint(50, 0), f.view.mapToGlobal(start + QPoint(50, 0)),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        const qint64 fiftyPixels = qint64(std::llround(50.0 * double(zoomed.span()) / plotWidth(before)));
        QCOMPARE(f.view.window(), (TrendWindow{zoomed.from - fiftyPixels, zoomed.to - fiftyPixels}));

        // Keys, with the focus on the chart.
        f.view.setFocus();
        QTest::keyClick(&f.view, Qt::Key_End);
        QCOMPARE(f.view.window().to, whole.to);
        QTest::keyClick(&f.view, Qt::Key_Home);
        QCOMPARE(f.view.window().from, whole.from);
        QCOMPARE(f.view.window().span(), zoomed.span());
        QTest::keyClick(&f.view, Qt::Key_0);
        QCOMPARE(f.view.window(), whole);

        // A key the chart does not use goes on to its parent.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QApplication::sendEvent(&f.view, &other);
        QVERIFY(!other.isAccepted());

        // Live, the wheel and the keys leave the chart alone.
        f.view.showLive();
        const TrendChartGeometry live = f.view.chart();
        QWheelEvent wheel(middle, f.view.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.view, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(f.view.chart().from, live.from);
    }

    void cursorFollowsTheMouse()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.view.showRecording(f.recording);
        QVERIFY(!f.view.cursor().shown);
        const TrendChartGeometry g = f.view.chart();
        const QPoint at(g.plot.left() + plotWidth(g) / 4, g.plot.center().y());
        f.moveTo(at);
        const TrendCursor cursor = f.view.cursor();
        QVERIFY(cursor.shown);
        QCOMPARE(cursor.x, at.x());
        QVERIFY(cursor.entry);
        // A quarter into two hours from 14:00 on the recording's clock, in
        // the system's time format: 24-hour, or 12-hour as on an English Windows.
        static const QRegularExpression quarter(u"\\b(14:[23]\\d|2:[23]\\d:\\d\\d\\s*PM)"_s);
        QVERIFY2(quarter.match(cursor.lines.first().text).hasMatch(), qPrintable(cursor.lines.first().text));
        QVERIFY(cursor.lines.first().text.endsWith(u"UTC+02:00"_s));

        // What the screen shows: the marks and the box.
        const QImage shown = f.view.grab().toImage();
        QCOMPARE(shown.pixelColor(cursor.conductivityMark), trendcolours::Conductivity);
        QCOMPARE(shown.pixelColor(cursor.box.right() - 2, cursor.box.bottom() - 2), trendcolours::Background);

        f.send(QEvent(QEvent::Leave));
        QVERIFY(!f.view.cursor().shown);
    }
};

QTEST_MAIN(TstTrendView)
#include "tst_trendview.moc"

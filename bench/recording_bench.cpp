// A week's recording opened in the trend chart: a file of 604 800 rows at
// one a second, as "Aufzeichnen" writes them (with a stop of a minute every
// hour), opened for the chart (every row read and checked) and its first
// picture, the whole week, computed and painted at the page's size and at a
// larger one; then the cursor. Target: opened and drawn in under a second.
//
//   bench_recording [--rows N] [--repeat R] [--file PATH]
//   bench_recording --open PATH
//   --rows     rows written (default 604800, a week)
//   --repeat   openings and pictures (default 5); the median is printed
//   --file     the recording to write and open (default: a scratch file,
//              removed at the end); it stays when given
//   --open     only opens PATH and draws it once at the page's size, as the
//              program does, so the whole process can be timed from outside

#include "memory.h"

#include "live/csvrecording.h"
#include "live/trendchart.h"
#include "recording/recording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace tavix::live;

double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds[nanoseconds.size() / 2] / 1e6;
}

// Writes the recording through the recorder, on a buffered file so that
// writing a week takes seconds; the bytes are those of a recording.
bool writeWeek(const QString &path, qint64 rows)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CsvRecorder recorder;
    const CsvTitles titles{QStringLiteral("Zeit"),           QStringLiteral("Temperatur"),
                           QStringLiteral("Widerstand unkompensiert"), QStringLiteral("LF unkompensiert"),
                           QStringLiteral("LF kompensiert"), QStringLiteral("Messbereich"),
                           QStringLiteral("Zellkonstante"),  QStringLiteral("Konfig-CRC"),
                           QStringLiteral("Programmversion")};
    if (!recorder.open(std::unique_ptr<QIODevice>(std::move(file)), csvHeader(titles)))
        return false;
    QDateTime time(QDate(2024, 5, 1), QTime(0, 0), QTimeZone(7200));
    for (qint64 i = 0; i < rows; ++i) {
        const double hours = double(i) / 3600.0;
        tavix::wire::LiveSample s;
        s.temperatureRaw = quint16(std::lround(235 + 15 * std::sin(hours / 24 * 6.2832)));
        s.conductivityCompRaw = quint32(2500000 + 200000 * std::sin(hours / 5) + (i * 7919) % 5000);
        s.conductivityRaw = s.conductivityCompRaw + s.conductivityCompRaw / 50;
        s.resistanceRaw = quint32(1e10 / s.conductivityRaw);
        s.rangeIndex = 5;
        if (!recorder.writeRow(csvRow(time, s, 0x1E05, QStringLiteral("1.0.0.8"))))
            return false;
        time = time.addSecs(i % 3600 == 3599 ? 60 : 1); // polling off for a minute every hour
    }
    recorder.close();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    qint64 rows = 604800;
    int repeat = 5;
    QString path;
    bool openOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::max(2LL, std::atoll(argv[++i]));
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
            path = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--open") == 0 && i + 1 < argc) {
            path = QString::fromLocal8Bit(argv[++i]);
            openOnly = true;
        }
    }
    if (openOnly) {
        QElapsedTimer clock;
        clock.start();
        const tavix::recording::LoadedRecording loaded = tavix::recording::loadRecording(path);
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(tavix::recording::refusalText(loaded.refusal, path)));
            return 1;
        }
        TrendChartInputs inputs;
        inputs.size = QSize(589, 160);
        inputs.font = QGuiApplication::font();
        inputs.window = wholeWindow(loaded.recording->first, loaded.recording->last);
        QImage image(inputs.size, QImage::Format_RGB32);
        QPainter painter(&image);
        paintTrendChart(painter, trendChartGeometry(loaded.recording->trend, inputs));
        std::printf("opened and drawn: %.0f ms\n", clock.nsecsElapsed() / 1e6);
        return 0;
    }
    QTemporaryDir scratch;
    if (path.isEmpty())
        path = scratch.filePath(QStringLiteral("woche.csv"));

    QElapsedTimer clock;
    clock.start();
    if (!writeWeek(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 bytes = QFile(path).size();
    std::printf("recording: %lld rows, %.1f MiB, written in %.1f s\n", static_cast<long long>(rows),
                bytes / (1024.0 * 1024.0), clock.nsecsElapsed() / 1e9);

    std::vector<qint64> openNs;
    std::shared_ptr<tavix::recording::Recording> recording;
    const double memoryBefore = residentMegabytes();
    for (int r = 0; r < repeat; ++r) {
        recording.reset();
        clock.restart();
        const tavix::recording::LoadedRecording loaded = tavix::recording::loadRecording(path);
        openNs.push_back(clock.nsecsElapsed());
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(tavix::recording::refusalText(loaded.refusal, path)));
            return 1;
        }
        recording = loaded.recording;
    }
    const double memoryAfter = residentMegabytes();
    std::printf("  opened for the chart: %.0f ms (%.0f ns a row), %lld entries%s, %.2f MiB of entries; process "
                "memory %+.1f MB\n",
                medianMs(openNs), double(openNs[openNs.size() / 2]) / double(rows),
                static_cast<long long>(recording->trend.size()), recording->thinned ? " (thinned)" : "",
                recording->trend.memoryBytes() / (1024.0 * 1024.0), memoryAfter - memoryBefore);

    TrendChartInputs inputs;
    inputs.font = QGuiApplication::font();
    inputs.texts = {QStringLiteral("LF kompensiert"), QStringLiteral("Temperatur"),    QStringLiteral("Messbereich"),
                    QStringLiteral("Keine Messwerte"), QStringLiteral("Messwert abgelehnt"),
                    QStringLiteral("Messen ausgeschaltet"), QStringLiteral("Gerät getrennt")};
    inputs.window = wholeWindow(recording->first, recording->last);
    inputs.utcOffsetSeconds = recording->offsets.at(recording->first);
    inputs.offsets = recording->offsets;
    inputs.headings = {recording->name() + QStringLiteral(" · ")
                       + recordingSpanText(recording->first, recording->last, recording->offsets)};
    for (const QSize size : {QSize(589, 160), QSize(1200, 400)}) {
        inputs.size = size;
        QImage image(size, QImage::Format_RGB32);
        std::vector<qint64> geometryNs, paintNs, cursorNs;
        qsizetype points = 0;
        for (int r = 0; r < repeat; ++r) {
            clock.restart();
            const TrendChartGeometry geometry = trendChartGeometry(recording->trend, inputs);
            geometryNs.push_back(clock.nsecsElapsed());
            clock.restart();
            QPainter painter(&image);
            paintTrendChart(painter, geometry);
            paintNs.push_back(clock.nsecsElapsed());
            clock.restart();
            const TrendCursor cursor =
                trendCursor(geometry, recording->trend, geometry.plot.center().x(), recording->offsets, inputs.texts);
            paintTrendCursor(painter, geometry, cursor);
            cursorNs.push_back(clock.nsecsElapsed());
            painter.end();
            points = 0;
            for (const QPolygon &line : geometry.conductivityLines)
                points += line.size();
        }
        std::printf("  picture of the whole %4dx%-3d %6.1f ms geometry + %4.1f ms painting, cursor %.2f ms, %lld "
                    "conductivity points\n",
                    size.width(), size.height(), medianMs(geometryNs), medianMs(paintNs), medianMs(cursorNs),
                    static_cast<long long>(points));
        if (size.width() == 589) {
            std::printf("  opened and drawn at the page's size: %.0f ms\n",
                        medianMs(openNs) + medianMs(geometryNs) + medianMs(paintNs));
        }
    }
    std::fflush(stdout);
    return 0;
}

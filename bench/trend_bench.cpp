// The trend of the live values: memory of a week of samples at one a second
// (604 800, with a gap every hour and a rejected answer every ten minutes),
// the cost of adding one, and the cost of one picture of the chart for each
// time span at the page's size (computed and painted into an image, as the
// chart does at most twice a second).
// Target: a week in a few tens of MB at most.
//
//   bench_trend [--samples N] [--repeat R]
//   --samples   samples added (default 604800, a week)
//   --repeat    pictures per time span (default 20); the median is printed

#include "memory.h"

#include "live/trendchart.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace tavix::live;

double medianMs(std::vector<qint64> &nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds[nanoseconds.size() / 2] / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    qint64 samples = 604800;
    int repeat = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            samples = std::max(2LL, std::atoll(argv[++i]));
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
    }

    const double memoryBefore = residentMegabytes();
    TrendBuffer buffer;
    const qint64 start = 1714564800000; // 2024-05-01 12:00 UTC
    QElapsedTimer clock;
    clock.start();
    for (qint64 i = 0; i < samples; ++i) {
        const qint64 time = start + i * 1000;
        if (i % 3600 == 3599)
            buffer.addGap(time - 500, TrendGap::Stopped);
        else if (i % 600 == 599)
            buffer.addGap(time - 500, TrendGap::Rejected);
        tavix::wire::LiveSample sample;
        sample.temperatureRaw = quint16(250 + (i / 60) % 30);
        sample.conductivityCompRaw = quint32(2500000 + (i * 7919) % 100000);
        sample.rangeIndex = 5;
        buffer.addSample(time, sample);
    }
    const double addNs = double(clock.nsecsElapsed()) / double(samples);
    const double memoryAfter = residentMegabytes();

    std::printf("trend: %lld samples, %lld entries with the gaps (capacity %lld)\n", static_cast<long long>(samples),
                static_cast<long long>(buffer.size()), static_cast<long long>(buffer.capacity()));
    std::printf("  buffer storage %.2f MiB (%.1f bytes per sample); process memory %+.1f MB (%.1f -> %.1f MB)\n",
                buffer.memoryBytes() / (1024.0 * 1024.0), double(buffer.memoryBytes()) / double(samples),
                memoryAfter - memoryBefore, memoryBefore, memoryAfter);
    std::printf("  adding a sample: %.0f ns\n", addNs);

    TrendChartInputs inputs;
    inputs.size = QSize(589, 160);
    inputs.font = QGuiApplication::font();
    inputs.texts = {QStringLiteral("LF kompensiert"), QStringLiteral("Temperatur"),    QStringLiteral("Messbereich"),
                    QStringLiteral("Noch keine Messwerte"), QStringLiteral("Messwert abgelehnt"),
                    QStringLiteral("Messen ausgeschaltet"), QStringLiteral("Gerät getrennt")};
    QImage image(inputs.size, QImage::Format_RGB32);
    const struct { TrendSpan span; const char *name; } spans[] = {
        {TrendSpan::FiveMinutes, "5 minutes"}, {TrendSpan::OneHour, "1 hour"}, {TrendSpan::All, "all"}};
    for (const auto &span : spans) {
        inputs.span = span.span;
        std::vector<qint64> geometryNs, paintNs;
        qsizetype points = 0;
        for (int r = 0; r < repeat; ++r) {
            clock.restart();
            const TrendChartGeometry geometry = trendChartGeometry(buffer, inputs);
            geometryNs.push_back(clock.nsecsElapsed());
            clock.restart();
            QPainter painter(&image);
            paintTrendChart(painter, geometry);
            painter.end();
            paintNs.push_back(clock.nsecsElapsed());
            points = 0;
            for (const QPolygon &line : geometry.conductivityLines)
                points += line.size();
        }
        std::printf("  picture %-9s %7.2f ms geometry + %5.2f ms painting, %lld conductivity points\n", span.name,
                    medianMs(geometryNs), medianMs(paintNs), static_cast<long long>(points));
    }
    std::fflush(stdout);
    return 0;
}

// A recording through the row reader, the loader for the chart (whole, and
// thinned to a few entries), and the chart's picture with its cursor and
// each key's step.
//
// Besides crashes, hangs and undefined behaviour it checks:
// - a damaged row is named by a line of the file and, for a field, by its
//   column's title in the header;
// - every row read, written again by csvRow(), reads back as the same row,
//   and writing that gives the same text again;
// - loaded whole, each row is one entry with the row's values, and times
//   never go backwards; loaded with room for only a few entries, the
//   recording keeps at most that many, its first and last row and the
//   lowest and highest values of both quantities;
// - the chart's windows stay within the recording, and the cursor's sample
//   lies within the window shown.

#include "fuzzcheck.h"

#include "live/csvrecording.h"
#include "live/trendchart.h"
#include "recording/recording.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>

namespace recording = tavix::recording;
using namespace tavix::live;

namespace {

recording::DeviceOpener openerOf(const QByteArray &bytes)
{
    return [bytes] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
}

quint64 perCm(const tavix::wire::LiveSample &s)
{
    return quint64(s.conductivityCompRaw) * quint64(100 / tavix::wire::cellDivisor(s.cellConstant));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts need the GUI application; offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavix-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *const application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 lines = bytes.count('\n') + 1;

    // Row by row.
    recording::RecordingReader reader;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    QList<recording::RecordedRow> rows;
    if (reader.open(std::move(buffer))) {
        recording::RecordedRow row;
        QByteArray version;
        while (reader.next(&row, &version)) {
            rows.append(row);
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(row.time, QTimeZone(row.utcOffset));
            const QString line = csvRow(time, row.sample, row.configChecksum, QString::fromUtf8(version));
            recording::RecordedRow again;
            QByteArray versionAgain;
            require(recording::parseRow(line.toUtf8(), &again, &versionAgain).ok());
            require(again == row);
            require(csvRow(QDateTime::fromMSecsSinceEpoch(again.time, QTimeZone(again.utcOffset)), again.sample,
                           again.configChecksum, QString::fromUtf8(versionAgain))
                    == line);
            require(reader.line() >= 2 && reader.line() <= lines);
        }
    }
    const recording::Refusal &refusal = reader.refusal();
    require(recording::refusalText(refusal, QStringLiteral("x.csv")).isEmpty() == refusal.ok());
    if (refusal.kind == recording::Refusal::Kind::DamagedRow) {
        require(refusal.line >= 2 && refusal.line <= lines);
        if (refusal.fault.kind == recording::RowFault::Kind::Field)
            require(refusal.title == reader.titles().value(refusal.fault.column) && !refusal.title.isEmpty());
    }

    // Whole, for the chart.
    const recording::LoadedRecording whole = recording::loadRecording(openerOf(bytes), QStringLiteral("x.csv"));
    require(whole.ok() == refusal.ok());
    if (!whole.ok())
        return 0;
    const recording::Recording &r = *whole.recording;
    require(r.rows == rows.size() && !r.thinned && r.trend.size() == rows.size());
    for (qsizetype i = 0; i < r.trend.size(); ++i) {
        const TrendEntry &e = r.trend.at(i);
        require(e.conductivityCompRaw == rows[i].sample.conductivityCompRaw);
        require(e.temperatureRaw == rows[i].sample.temperatureRaw && e.rangeIndex == rows[i].sample.rangeIndex);
        require(e.cellConstant() == rows[i].sample.cellConstant && !e.isGap());
        require(i == 0 || e.time >= r.trend.at(i - 1).time);
    }

    // Thinned to six entries: the ends and the extremes stay.
    const recording::LoadedRecording thin = recording::loadRecording(openerOf(bytes), QStringLiteral("x.csv"), 6);
    require(thin.ok());
    const recording::Recording &t = *thin.recording;
    require(t.thinned == (rows.size() > 6));
    if (t.thinned) {
        require(t.trend.size() <= 6);
        require(t.trend.at(0).time == r.first && t.trend.last().time == r.last);
        quint64 low = UINT64_MAX, high = 0, keptLow = UINT64_MAX, keptHigh = 0;
        quint16 cold = UINT16_MAX, warm = 0, keptCold = UINT16_MAX, keptWarm = 0;
        for (const recording::RecordedRow &row : rows) {
            low = std::min(low, perCm(row.sample));
            high = std::max(high, perCm(row.sample));
            cold = std::min(cold, row.sample.temperatureRaw);
            warm = std::max(warm, row.sample.temperatureRaw);
        }
        for (qsizetype i = 0; i < t.trend.size(); ++i) {
            const TrendEntry &e = t.trend.at(i);
            keptLow = std::min(keptLow, perCm(e.sample()));
            keptHigh = std::max(keptHigh, perCm(e.sample()));
            keptCold = std::min(keptCold, e.temperatureRaw);
            keptWarm = std::max(keptWarm, e.temperatureRaw);
        }
        require(keptLow == low && keptHigh == high && keptCold == cold && keptWarm == warm);
    }

    // The chart: the whole window, each key's step, a cursor at a few columns.
    if (r.isEmpty())
        return 0;
    TrendChartInputs inputs;
    inputs.size = QSize(300, 120);
    inputs.font = QGuiApplication::font();
    inputs.texts = {QStringLiteral("LF"), QStringLiteral("T"), QStringLiteral("MB"), QStringLiteral("-"),
                    QStringLiteral("r"),  QStringLiteral("s"), QStringLiteral("u")};
    const TrendWindow all = wholeWindow(r.first, r.last);
    inputs.window = all;
    inputs.headings = {recordingSpanText(r.first, r.last, r.offsets)};
    const TrendChartGeometry g = trendChartGeometry(r.trend, inputs);
    require(g.from == all.from && g.to == all.to);
    for (const int key : {Qt::Key_Plus, Qt::Key_Left, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Minus, Qt::Key_0}) {
        const TrendWindow step = *keyWindow(all, key, all);
        require(step.from >= all.from && step.to <= all.to && step.span() >= std::min(MinSpanMs, all.span()));
    }
    for (const int x : {g.plot.left(), g.plot.center().x(), g.plot.right()}) {
        const TrendCursor cursor = trendCursor(g, r.trend, x, r.offsets, inputs.texts);
        require(cursor.shown == g.hasData);
        if (cursor.entry)
            require(*cursor.entry >= g.first && *cursor.entry < g.end);
    }
    return 0;
}

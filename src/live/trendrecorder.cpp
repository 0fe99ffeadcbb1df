/*
 * Puts each accepted measurement and each gap into the trend, stamped by the settable clock, and
 * also writes each sample to the CSV file while a recording is open.
 */
#include "live/trendrecorder.h"

namespace tavix::live {

TrendRecorder::TrendRecorder(QString programVersion, qsizetype capacity)
    : m_version(std::move(programVersion)), m_clock([] { return QDateTime::currentDateTime(); }), m_trend(capacity)
{
}

bool TrendRecorder::addSample(const wire::MeasurementAnswer &answer)
{
    // One clock reading stamps both the trend entry and the CSV row, so the two agree on the time.
    const QDateTime time = m_clock();
    m_trend.addSample(time.toMSecsSinceEpoch(), answer.sample);
    if (!m_recorder.isOpen())
        return true;
    return m_recorder.writeRow(csvRow(time, answer.sample, answer.configCrc, m_version));
}

void TrendRecorder::addGap(TrendGap reason)
{
    m_trend.addGap(m_clock().toMSecsSinceEpoch(), reason);
}

bool TrendRecorder::startRecording(const QString &path, const CsvTitles &titles)
{
    return m_recorder.open(path, csvHeader(titles));
}

} // namespace tavix::live

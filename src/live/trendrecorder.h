#pragma once

// What happens to the live measurements besides showing them: every accepted
// one goes to the trend and, while a recording runs, to its CSV file, stamped
// with the sample clock; where measurements stopped, were rejected or the
// device was unplugged, the trend gets a gap. The window tells it what
// happened and shows the outcome. Plain module: QtCore only.

#include "device/wireformat.h"
#include "live/csvrecording.h"
#include "live/trendbuffer.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tavix::live {

class TrendRecorder
{
public:
    using Clock = std::function<QDateTime()>;

    // programVersion goes into every recorded line.
    explicit TrendRecorder(QString programVersion, qsizetype capacity = TrendBuffer::DefaultCapacity);

    const TrendBuffer &trend() const { return m_trend; }

    // The time a measurement is taken at: now, unless a test or a render
    // sets another clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

    // An accepted measurement. False when the recording could not write its
    // line: it is closed then, the lines written so far stay, and
    // recordingError() says why.
    bool addSample(const wire::MeasurementAnswer &answer);
    void addGap(TrendGap reason);

    // Creates or empties the file and writes its header; false, with
    // recordingError(), when it cannot.
    bool startRecording(const QString &path, const CsvTitles &titles);
    void stopRecording() { m_recorder.close(); }
    bool isRecording() const { return m_recorder.isOpen(); }
    QString recordingPath() const { return m_recorder.path(); }
    QString recordingError() const { return m_recorder.errorString(); }

private:
    QString m_version;
    Clock m_clock;
    TrendBuffer m_trend;
    CsvRecorder m_recorder;
};

} // namespace tavix::live

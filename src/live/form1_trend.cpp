// The "Verlauf" page and "Aufzeichnen" on the "Live" page: the trend of the
// accepted measurements with its gaps, recording them to a CSV file, and a
// recording shown in the chart (RecordingViewer).

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "i18n/messages.h"
#include "live/recordingviewer.h"
#include "tools/csv.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

using tavix::i18n::rs;
namespace live = tavix::live;

namespace {

// A red dot: the button is recording.
QIcon recordingIcon()
{
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(dot);
}

live::CsvTitles csvTitles()
{
    return {rs("unit1.rscsvzeit"),        rs("unit1.rscsvtemperatur"),  rs("unit1.rscsvwiderstand"),
            rs("unit1.rscsvlfunkomp"),    rs("unit1.rscsvlfkomp"),      rs("unit1.rscsvmessbereich"),
            rs("unit1.rscsvzellkonstante"), rs("unit1.rscsvkonfigcrc"), rs("unit1.rscsvversion")};
}

} // namespace

void TForm1::wireTrendControls()
{
    ui->Chart_Verlauf->setBuffer(&m_trendRecorder.trend());
    connect(ui->CB_Verlauf, &QComboBox::currentIndexChanged, this, [this](int index) {
        ui->Chart_Verlauf->setSpan(live::TrendSpan(std::clamp(index, 0, int(live::TrendSpan::All))));
    });
    // Assistive technology toggles the button without a click.
    connect(ui->BtnAufzeichnen, &QPushButton::toggled, this, &TForm1::BtnAufzeichnenChange);
    m_recordingViewer = new RecordingViewer({ui->BtnAufzeichnungOeffnen, ui->BtnLiveVerlauf, ui->CB_Verlauf,
                                             ui->LabelVerlaufAufzeichnung, ui->Chart_Verlauf},
                                            m_prompts, m_recordingFolder, this);
}

void TForm1::noteAcceptedSample(const tavix::wire::MeasurementAnswer &answer)
{
    const bool recorded = m_trendRecorder.addSample(answer);
    ui->Chart_Verlauf->entriesAdded();
    if (recorded)
        return;
    // The recording has ended; the rows written so far stay. The message
    // waits until the answer is handled: the reader thread waits for this
    // handler.
    const QString text = rs("unit1.rsaufzeichnungabgebrochen") + QLatin1Char('\n')
        + QDir::toNativeSeparators(m_trendRecorder.recordingPath()) + QLatin1Char('\n')
        + m_trendRecorder.recordingError();
    showRecordingState();
    QMetaObject::invokeMethod(this, [this, text] { m_prompts.showMessage(text); }, Qt::QueuedConnection);
}

void TForm1::noteTrendGap(live::TrendGap reason)
{
    m_trendRecorder.addGap(reason);
    ui->Chart_Verlauf->entriesAdded();
}

void TForm1::BtnAufzeichnenChange(bool checked)
{
    // The program's own updates make the button show the recording state.
    if (checked == m_trendRecorder.isRecording())
        return;
    if (!checked) {
        StopRecording();
        return;
    }
    const QString path = askRecordingPath();
    if (path.isEmpty() || !StartRecording(path))
        showRecordingState(); // unchecks the button
}

bool TForm1::StartRecording(const QString &chosenPath)
{
    const QString path = tavix::tools::withCsvExtension(chosenPath);
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir() && !m_prompts.askOverwrite(path))
        return false;
    const bool started = m_trendRecorder.startRecording(path, csvTitles());
    showRecordingState();
    if (!started) {
        m_prompts.showMessage(rs("unit1.rsaufzeichnungnichtgestartet") + QLatin1Char('\n')
                                  + QDir::toNativeSeparators(path) + QLatin1Char('\n')
                                  + m_trendRecorder.recordingError());
    }
    return started;
}

void TForm1::StopRecording()
{
    m_trendRecorder.stopRecording();
    showRecordingState();
}

void TForm1::showRecordingState()
{
    const bool recording = m_trendRecorder.isRecording();
    ui->BtnAufzeichnen->setChecked(recording);
    ui->BtnAufzeichnen->setIcon(recording ? recordingIcon() : QIcon());
    const QString path = recording ? QDir::toNativeSeparators(m_trendRecorder.recordingPath()) : QString();
    ui->BtnAufzeichnen->setToolTip(path);
    ui->LabelAufzeichnung->setText(recording ? QFileInfo(m_trendRecorder.recordingPath()).fileName() : QString());
    ui->LabelAufzeichnung->setToolTip(path);
}

QString TForm1::askRecordingPath()
{
    // A new name in the folder of the last recording, or in the documents.
    if (m_recordingFolder.isEmpty())
        m_recordingFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggestion = QDir(m_recordingFolder).filePath(
        QStringLiteral("Tavix-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
        + QStringLiteral(".csv"));
    // Replacing a file is asked by StartRecording, after ".csv" is added.
    const QString path = m_prompts.askFilePath({FileQuestion::Kind::Save, ui->BtnAufzeichnen->text().remove(QLatin1Char('&')),
                                                suggestion, rs("unit1.rscsvdatei") + QStringLiteral(" (*.csv)")});
    if (!path.isEmpty())
        m_recordingFolder = QFileInfo(path).absolutePath();
    return path;
}

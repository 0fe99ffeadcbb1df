// The "Verlauf" page and "Aufzeichnen" on the "Live" page: the trend of the
// accepted measurements with its gaps, and recording them to a CSV file.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "i18n/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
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
    ui->Chart_Verlauf->setBuffer(&m_trend);
    connect(ui->CB_Verlauf, &QComboBox::currentIndexChanged, this, [this](int index) {
        ui->Chart_Verlauf->setSpan(live::TrendSpan(std::clamp(index, 0, int(live::TrendSpan::All))));
    });
    connect(ui->BtnAufzeichnen, &QPushButton::clicked, this, &TForm1::BtnAufzeichnenClick);

    sampleClock = [] { return QDateTime::currentDateTime(); };
    askOverwrite = [this](const QString &path) {
        // Our own button texts: the standard ones would stay English.
        QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                        rs("unit1.rsdateiersetzen") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                        QMessageBox::NoButton, this);
        QPushButton *replace = box.addButton(rs("unit1.rsersetzen"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(rs("unit1.rsabbrechen"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == replace;
    };
}

void TForm1::noteAcceptedSample(const tavix::wire::MeasurementAnswer &answer)
{
    const QDateTime now = sampleClock();
    m_trend.addSample(now.toMSecsSinceEpoch(), answer.sample);
    ui->Chart_Verlauf->entriesAdded();
    if (!m_recorder.isOpen())
        return;

    static const QString version = tavix::ReadFileVersion();
    if (m_recorder.writeRow(live::csvRow(now, answer.sample, answer.configCrc, version)))
        return;
    // The recorder has closed the file; the rows written so far stay. The
    // message waits until the answer is handled: the reader thread waits for
    // this handler.
    const QString text = rs("unit1.rsaufzeichnungabgebrochen") + QLatin1Char('\n')
        + QDir::toNativeSeparators(m_recorder.path()) + QLatin1Char('\n') + m_recorder.errorString();
    showRecordingState();
    QMetaObject::invokeMethod(this, [this, text] { showFileMessage(text); }, Qt::QueuedConnection);
}

void TForm1::noteTrendGap(live::TrendGap reason)
{
    m_trend.addGap(sampleClock().toMSecsSinceEpoch(), reason);
    ui->Chart_Verlauf->entriesAdded();
}

void TForm1::BtnAufzeichnenClick()
{
    if (m_recorder.isOpen()) {
        StopRecording();
        return;
    }
    const QString path = askFilePath(FilePathPurpose::Recording);
    if (path.isEmpty() || !StartRecording(path))
        showRecordingState(); // the click has checked the button
}

bool TForm1::StartRecording(const QString &chosenPath)
{
    const QString path = live::withCsvExtension(chosenPath);
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir() && !askOverwrite(path))
        return false;
    const bool started = m_recorder.open(path, live::csvHeader(csvTitles()));
    showRecordingState();
    if (!started) {
        showFileMessage(rs("unit1.rsaufzeichnungnichtgestartet") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
                        + QLatin1Char('\n') + m_recorder.errorString());
    }
    return started;
}

void TForm1::StopRecording()
{
    m_recorder.close();
    showRecordingState();
}

void TForm1::showRecordingState()
{
    const bool recording = m_recorder.isOpen();
    ui->BtnAufzeichnen->setChecked(recording);
    ui->BtnAufzeichnen->setIcon(recording ? recordingIcon() : QIcon());
    const QString path = recording ? QDir::toNativeSeparators(m_recorder.path()) : QString();
    ui->BtnAufzeichnen->setToolTip(path);
    ui->LabelAufzeichnung->setText(recording ? QFileInfo(m_recorder.path()).fileName() : QString());
    ui->LabelAufzeichnung->setToolTip(path);
}

QString TForm1::askRecordingPath()
{
    // A new name in the folder of the last recording, or in the documents.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggestion = QDir(folder).filePath(
        QStringLiteral("Tavix-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
        + QStringLiteral(".csv"));
    // Replacing a file is asked by StartRecording, after ".csv" is added.
    const QString path = QFileDialog::getSaveFileName(
        this, ui->BtnAufzeichnen->text().remove(QLatin1Char('&')), suggestion,
        rs("unit1.rscsvdatei") + QStringLiteral(" (*.csv)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        folder = QFileInfo(path).absolutePath();
    return path;
}

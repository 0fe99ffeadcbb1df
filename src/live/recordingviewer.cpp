/*
 * Lets the user open a recording file and show it in the trend chart in place of the live trend,
 * then switch back. askAndOpen() asks for a path and remembers its folder, and open() loads the
 * file with the chart's capacity. open() either hands the result to the chart or shows why it was
 * refused. showState() sets the span selector, the "Live" button and the name label from the
 * chart's recording(), so the chart alone decides which mode is shown. The full name is kept in
 * m_labelText and elided into the label again whenever the label is resized.
 */
#include "live/recordingviewer.h"

#include "i18n/messages.h"
#include "live/trendchart.h"
#include "live/trendview.h"
#include "recording/recording.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

using tavix::i18n::rs;

namespace {

// The wait cursor while a recording is read: a week takes a moment.
class WaitCursor
{
public:
    // Sets the override cursor when created and restores it when destroyed. Copying is forbidden,
    // so each set is matched by exactly one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

RecordingViewer::RecordingViewer(const Controls &controls, const tavix::Prompts &prompts, QString &folder,
                                 QObject *parent)
    : QObject(parent), m_controls(controls), m_prompts(prompts), m_folder(folder)
{
    connect(m_controls.open, &QPushButton::clicked, this, &RecordingViewer::askAndOpen);
    connect(m_controls.live, &QPushButton::clicked, this, &RecordingViewer::showLive);
    // The name is shortened to the label's width, which the layout gives.
    m_controls.label->installEventFilter(this);
    // The controls start out matching whatever the chart shows at construction.
    showState();
}

void RecordingViewer::askAndOpen()
{
    // m_folder refers to the window's string, the same folder the recording question of the "Live"
    // page starts in, so a default set here is used there too.
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = m_prompts.askFilePath(
        {tavix::FileQuestion::Kind::Open, m_controls.open->text().remove(QLatin1Char('&')), m_folder,
         rs("recording.rsdateiart") + QStringLiteral(" (*.csv)")});
    if (path.isEmpty())
        return;
    // The folder is taken even if the file is then refused.
    m_folder = QFileInfo(path).absolutePath();
    open(path);
}

bool RecordingViewer::open(const QString &path)
{
    tavix::recording::LoadedRecording loaded;
    {
        // The inner block ends the wait cursor before any message box appears.
        const WaitCursor wait;
        loaded = tavix::recording::loadRecording(path, m_capacity);
    }
    // On refusal the chart is left untouched.
    if (!loaded.ok()) {
        m_prompts.showMessage(tavix::recording::refusalText(loaded.refusal, path));
        return false;
    }
    m_controls.chart->showRecording(loaded.recording);
    // The keys zoom and pan the recording at once.
    m_controls.chart->setFocus(Qt::OtherFocusReason);
    showState();
    // The thinning notice comes only after the chart and controls already show the recording.
    const QString thinned = tavix::recording::thinnedText(*loaded.recording, m_capacity);
    if (!thinned.isEmpty())
        m_prompts.showMessage(thinned);
    return true;
}

void RecordingViewer::showLive()
{
    m_controls.chart->showLive();
    showState();
}

bool RecordingViewer::showsRecording() const
{
    return m_controls.chart->recording() != nullptr;
}

void RecordingViewer::retranslate()
{
    showState();
}

void RecordingViewer::showState()
{
    const tavix::recording::Recording *recording = m_controls.chart->recording();
    // The span selector acts on the live trend only, so it is disabled while a recording is shown.
    m_controls.span->setEnabled(!recording);
    m_controls.live->setVisible(recording);
    m_controls.label->setVisible(recording);
    if (!recording) {
        // With m_labelText empty, the event filter no longer elides on resize.
        m_labelText.clear();
        m_controls.label->clear();
        m_controls.label->setToolTip(QString());
        return;
    }
    // The chart's heading gives the span as far as the chart's width allows;
    // the label keeps the name in view, the tooltip tells all.
    QString span = recording->isEmpty()
        ? rs("recording.rskeinemesswerte")
        : tavix::live::recordingSpanText(recording->first, recording->last, recording->offsets);
    if (recording->thinned)
        span += QStringLiteral(" \u00b7 ") + rs("recording.rsausgeduenntkurz");
    m_labelText = recording->name();
    QString tip = QDir::toNativeSeparators(recording->path) + QLatin1Char('\n') + span;
    const QString thinned = tavix::recording::thinnedText(*recording, m_capacity);
    if (!thinned.isEmpty())
        tip += QStringLiteral("\n\n") + thinned;
    m_controls.label->setToolTip(tip);
    elideLabel();
}

// Middle elision keeps the start and the end of the file name visible within the label's contents
// width.
void RecordingViewer::elideLabel()
{
    const QFontMetrics metrics = m_controls.label->fontMetrics();
    m_controls.label->setText(
        metrics.elidedText(m_labelText, Qt::ElideMiddle, m_controls.label->contentsRect().width()));
}

// The event is always passed on, so the label still handles its own resize.
bool RecordingViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_controls.label && event->type() == QEvent::Resize && !m_labelText.isEmpty())
        elideLabel();
    return QObject::eventFilter(watched, event);
}

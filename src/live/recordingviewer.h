#pragma once

// "Aufzeichnung öffnen…" and "Live-Verlauf" on the "Verlauf" page: asks for
// a recording, loads it (tavix::recording::loadRecording) and shows it in the
// chart in place of the live trend, or tells why it cannot. While a recording
// is shown the span selector is disabled, "Live-Verlauf" is offered, the
// label beside the buttons names the file (its tooltip the path, the span and
// whether it is thinned) and the chart's heading its span; the live trend
// goes on filling meanwhile and "Live-Verlauf" shows it again. The main
// window only hands over its controls and its prompts.

#include "app/prompts.h"
#include "live/trendbuffer.h"

#include <QObject>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TrendView;

namespace tavix::recording {
struct Recording;
}

class RecordingViewer : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QPushButton *open = nullptr; // "Aufzeichnung öffnen…"
        QPushButton *live = nullptr; // "Live-Verlauf", shown with a recording
        QComboBox *span = nullptr;   // the live trend's span
        QLabel *label = nullptr;     // the file's name
        TrendView *chart = nullptr;
    };

    // `prompts` and `folder` belong to the window and outlive the viewer;
    // `folder` is where the file question starts, and the folder of a file
    // opened becomes the next start.
    RecordingViewer(const Controls &controls, const tavix::Prompts &prompts, QString &folder,
                    QObject *parent = nullptr);

    // Asks for a file and opens it; a cancelled question changes nothing.
    void askAndOpen();
    // Shows the recording of `path`, or tells why it cannot and leaves the
    // chart as it was. True when shown.
    bool open(const QString &path);
    // The live trend again.
    void showLive();
    bool showsRecording() const;

    // The texts the program composes, again in the current language.
    void retranslate();

    // The entries the chart keeps of a recording; more rows are thinned. The
    // live trend's capacity unless a test makes it smaller.
    void setCapacity(qsizetype entries) { m_capacity = entries; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void elideLabel();

    Controls m_controls;
    const tavix::Prompts &m_prompts;
    QString &m_folder;
    qsizetype m_capacity = tavix::live::TrendBuffer::DefaultCapacity;
    QString m_labelText; // the label's text before it is shortened to fit
};

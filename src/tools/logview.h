#pragma once

// A read-only log of text lines, cheap at any fill: the protocol log on the
// "USB" page and the log window's MemoLog.
//
// Lines are kept in a ring of the newest maximumLineCount() lines. The list
// shows them one per row in the view's (fixed-pitch) font, without wrapping
// or eliding; rows can be selected and copied (Ctrl+C and the context menu).
// Appending only stores the line: the list learns of new lines in one batch at
// most every 50 ms while it is visible, and at once when it is shown, so a
// hidden log costs no layout or painting at all.

#include "tools/loglines.h"

#include <QBasicTimer>
#include <QListView>

class QMenu;

class LogLinesModel;

class LogView : public QListView
{
    Q_OBJECT

public:
    // Longest wait between an append and the line's appearance.
    static constexpr int ShowDelayMs = 50;

    explicit LogView(QWidget *parent = nullptr);
    ~LogView() override;

    void setMaximumLineCount(int lines);
    int maximumLineCount() const { return int(m_lines.capacity()); }

    void appendLine(const QString &line);
    void appendLines(const QStringList &lines);
    void clear();

    // Every line held, oldest first, including lines the list does not show yet.
    QStringList lines() const { return m_lines.toStringList(); }
    int lineCount() const { return int(m_lines.size()); }

    // The selected lines in their order, joined by line breaks.
    QString selectedText() const;
    // Puts the selected lines on the clipboard.
    void copy();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void lineAdded(const QString &line);
    void showNewLines();
    void updateRowSize();

    tavix::tools::LogLines m_lines;
    LogLinesModel *m_model;
    QBasicTimer m_showTimer;
    QString m_longestLine; // of every line since the last clear: it sets the row width
    bool m_rowSizeStale = true;
};

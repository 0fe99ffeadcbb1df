#pragma once

// The log window "Form5": a trace of the display refreshes for the service
// technician. A top-level window even with a parent; closing only hides it,
// and the lines stay until "Clear" or the end of the program.

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm5;
}

class TForm5 : public QWidget
{
    Q_OBJECT

public:
    // Oldest lines are dropped beyond this: repaint traces of a whole day
    // must not exhaust memory.
    static constexpr int MaxLines = 10000;

    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Appends one line at the end of MemoLog (also while hidden).
    void appendLine(const QString &line);
    // Every line MemoLog holds, oldest first.
    QStringList lines() const;

public slots:
    void Button1Click(); // "Clear": empties MemoLog

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TForm5> ui;
};

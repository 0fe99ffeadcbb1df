#pragma once

// The progress dialog of a configuration transfer: a 3-second count that
// ends in a timeout text unless an answer finishes it first.

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui { class TForm2; }
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TimeoutTicks = 30;
    // The error Log keeps this many newest lines.
    static constexpr int LogMaxLines = 1000;

    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    void StartProgress(const QString &Title);
    void FinishOk();
    void FinishError(const QString &Text);

    int TickCount = 0;
    QTimer Timer1;

    Ui::TForm2 *form() const { return ui.get(); }

signals:
    // The user closed the dialog: the transfer is given up, and an answer
    // arriving afterwards finishes nothing.
    void transferAbandoned();
    // A transfer started (live polling goes off), and ended well (it may
    // come back on).
    void progressStarted();
    void progressFinished();

public slots:
    void Timer1Timer();
    void Button1Click();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TForm2> ui;
};

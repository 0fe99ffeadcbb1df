#pragma once

// A commissioning as a technician does it, for the record's suite and the
// renders: the outputs chosen, the configuration saved to a file and written
// to the simulated transmitter, a measurement confirming it, and a loop check
// of both outputs read off the simulated meter.

#include "windowfixture.h"
#include "device/Unit2.h"
#include "device/EasyHID.h"
#include "loopcheck/loopcheckwindow.h"
#include "ui_loopcheckwindow.h"

#include <QLineEdit>

[[nodiscard]] inline bool commission(WindowFixture &f, const QString &filePath, const QString &technician)
{
    if (!showAndConnect(f))
        return false;
    TForm1 *form = f.form1();
    Ui::TForm1 *ui = f.ui();
    choose(ui->CB_analog1_quelle, 0);
    choose(ui->CB_Analog1Out, 1);
    choose(ui->CB_analog2_quelle, 1);
    choose(ui->CB_Analog2Out, 0);
    form->SaveAs(filePath);

    TForm2 *progress = f.windows->form2();
    ui->BtnSchreiben->click();
    if (!waitFor([progress] { return !progress->isVisible(); }, "the write finishing"))
        return false;
    // The write switches polling on: the next measurement confirms the checksum.
    if (!waitFor([form] { return form->livePolling(); }, "polling after the write"))
        return false;
    QTest::qWait(1500);

    ui->BtnSchleifentest->click();
    LoopCheckWindow *window = f.windows->loopCheckWindow();
    Ui::LoopCheckWindow *check = window->form();
    check->Techniker->setText(technician);
    check->Einschwingzeit->setValue(0);
    check->BtnStart->click();
    while (window->state() != LoopCheckWindow::State::Done) {
        if (!waitFor([window] { return window->state() == LoopCheckWindow::State::Reading; }, "a loop check point"))
            return false;
        QLineEdit *const fields[2] = {check->Messwert1, check->Messwert2};
        for (int o = 0; o < 2; ++o) {
            if (const std::optional<double> shown = f.device.outputCurrent(o + 1); shown && fields[o]->isEnabled())
                fields[o]->setText(QString::number(*shown, 'f', 3).replace(u'.', u','));
        }
        const int point = window->check()->current();
        check->BtnWeiter->click();
        if (window->check()->current() == point) {
            qWarning("FAILED: a reading refused: %s", qPrintable(check->LabelStatus->text()));
            return false;
        }
    }
    check->BtnSchliessen->click();
    return !window->isVisible();
}

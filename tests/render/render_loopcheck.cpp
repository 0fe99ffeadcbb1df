// Renders "Schleifentest" as a technician meets it, in German and English:
// at a point waiting for the readings, after a failing point, and the final
// table. The simulated transmitter's output 2 reads 0,3 mA high.

#include "../app/windowfixture.h"

#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "loopcheck/loopcheckwindow.h"
#include "ui_loopcheckwindow.h"

#include <QFileInfo>
#include <QTest>

using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

namespace {

// Waits until the window asks for readings, fills each reading field with the simulated
// transmitter's current for that output (two decimals, decimal comma), then goes on. It returns
// false only when no reading is asked for; an output without a current leaves its field untouched.
bool readAndGoOn(WindowFixture &f, LoopCheckWindow *window)
{
    if (!waitFor([window] { return window->state() == LoopCheckWindow::State::Reading; }, "no reading asked for"))
        return false;
    Ui::LoopCheckWindow *ui = window->form();
    QLineEdit *const fields[2] = {ui->Messwert1, ui->Messwert2};
    for (int o = 0; o < 2; ++o) {
        // The fields are indexed from 0, while the device numbers its outputs from 1.
        if (const std::optional<double> shown = f.device.outputCurrent(o + 1))
            fields[o]->setText(QString::number(*shown, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    ui->BtnWeiter->click();
    return true;
}

bool renderIn(const QString &language, const QString &suffix, const QDir &folder, SaveWindow save)
{
    WindowFixture f;
    f.device.setOutputFault(2, {0.3, 1.0, std::nullopt});
    if (!showAndConnect(f))
        return false;
    TForm1 *form = f.form1();
    // An empty language keeps the language already set, which gives the German pictures with no
    // suffix.
    if (!language.isEmpty()) {
        const QStringList catalogues = tavix::i18n::findCatalogues(
            QFileInfo(QStringLiteral(TAVIX_SHIPPED_LANGUAGES)).path(), QStringLiteral("Tavix-2xAnalog"));
        tavix::i18n::SetDefaultLang(language, catalogues, QStringLiteral("Tavix-2xAnalog"));
    }
    choose(f.ui()->CB_Analog1Out, 1);
    choose(f.ui()->CB_Analog2Out, 1);
    f.ui()->BtnSchleifentest->click();
    LoopCheckWindow *window = f.windows->loopCheckWindow();
    Ui::LoopCheckWindow *ui = window->form();
    ui->Techniker->setText(QStringLiteral("Anna Berg"));
    ui->Einschwingzeit->setValue(0.5);
    ui->BtnStart->click();
    bool ok = readAndGoOn(f, window); // 4 mA
    ok &= waitFor([window] { return window->state() == LoopCheckWindow::State::Reading; }, "no second point");
    // At the second point the readings are typed by hand, so the window is pictured while it still
    // waits for them.
    ui->Messwert1->setText(QStringLiteral("8,01"));
    ok &= save(window, folder, QStringLiteral("loopcheck-point") + suffix);
    ok &= save(form, folder, QStringLiteral("loopcheck-main-forced") + suffix);
    // Output 2 is entered as 8,3 rather than a value near 8, so this point fails and the next
    // picture shows that.
    ui->Messwert2->setText(QStringLiteral("8,3"));
    ui->BtnWeiter->click();
    ok &= save(window, folder, QStringLiteral("loopcheck-after-fail") + suffix);
    // The points after the failing one take the device's own readings.
    for (int i = 0; i < 3; ++i)
        ok &= readAndGoOn(f, window);
    ok &= save(window, folder, QStringLiteral("loopcheck-final") + suffix);
    return ok;
}

} // namespace

bool renderLoopCheck(const QDir &folder, SaveWindow save)
{
    // The German run comes first; the English run adds "-en" to each picture's name, and ok
    // reports both runs.
    bool ok = renderIn(QString(), QString(), folder, save);
    ok &= renderIn(QStringLiteral("en"), QStringLiteral("-en"), folder, save);
    return ok;
}

// Renders the program's windows to PNG files, for looking at them without a
// display: render_windows <output folder>.

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/simulatedtransmitter.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool save(QWidget *window, const QDir &folder, const QString &name)
{
    window->show();
    QTest::qWait(50);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool ok = window->grab().save(path);
    qInfo("%s %s", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

// The windows in the shipped languages (after the German renders).
bool renderTranslatedWindows(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &));

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("renders"));
    folder.mkpath(QStringLiteral("."));

    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath(QStringLiteral("registry.ini"));
    // Full service level, so the service views can be looked at too.
    QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("intern"), 2804);

    tavix::device::SimulatedTransmitter device(true);
    tavix::AppEnvironment environment;
    environment.openSettings = [settingsPath] {
        return std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
    };
    environment.port = &device;
    environment.programDir = QCoreApplication::applicationDirPath();
    tavix::AppWindows windows(environment);
    TForm1 *form1 = windows.form1();
    Ui::TForm1 *ui = form1->form();
    form1->show();
    QTest::qWait(1500); // connect to the simulator, first refresh

    bool ok = true;
    const struct { QWidget *page; const char *name; } pages[] = {
        {ui->TabSheet1, "main-einstellungen"}, {ui->TabSheet2, "main-leds"},
        {ui->TabSheet3, "main-analog"}, {ui->TabSheet8, "main-usb"}, {ui->TabSheet7, "main-live"},
    };
    for (const auto &page : pages) {
        ui->PageControl1->setCurrentWidget(page.page);
        ok &= save(form1, folder, QString::fromLatin1(page.name));
    }

    // Live values from the simulated transmitter.
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->SB_Autoget->click();
    QTest::qWait(2500);
    ok &= save(form1, folder, QStringLiteral("main-live-polling"));
    ui->SB_Autoget->click();

    ok &= save(windows.form4(), folder, QStringLiteral("calculator"));
    windows.form4()->findChild<QPushButton *>(QStringLiteral("Button4"))->click();
    windows.form4()->findChild<QPushButton *>(QStringLiteral("Button7"))->click();
    ok &= save(windows.form4(), folder, QStringLiteral("calculator-47"));
    ok &= save(windows.form5(), folder, QStringLiteral("log-window"));

    windows.form2()->show();
    windows.form2()->StartProgress(QStringLiteral("Lese Konfiguration"));
    QTest::qWait(1200);
    ok &= save(windows.form2(), folder, QStringLiteral("progress"));
    windows.form2()->FinishError(QStringLiteral("Kommunikationsfehler\rBitte die Konfiguration erneut senden."));
    ok &= save(windows.form2(), folder, QStringLiteral("progress-error"));
    ok &= save(windows.form3(), folder, QStringLiteral("mismatch-warning"));
    ok &= renderTranslatedWindows(folder, save);
    return ok ? 0 : 1;
}

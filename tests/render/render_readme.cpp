// Renders the README's pictures: render_readme <output folder> [program folder].
// The main window, the "Live" page with values and each scale panel, and the
// report preview, at the service level of a user, in the language of the first
// catalogue, with the simulated transmitter. The program folder (default: the
// build's, beside the program) gives languages/ and reports/; the languages
// listed and the template printed are named on standard output, so the
// renderer also shows that an installed folder is found and read.

#include "../app/windowfixture.h"
#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/EasyHID.h"
#include "device/simulatedtransmitter.h"
#include "live/scalepanel.h"
#include "report/frpreview.h"
#include "report/frreport.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QScreen>
#include <QTest>

namespace {

// What the screen shows of a window. Taken from the screen rather than
// painted again: a new paint of a scale panel clears its pointer, as on a
// user's screen.
bool save(QWidget *window, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window->isVisible()) {
        qWarning("FAILED %s: the window did not open", qPrintable(path));
        return false;
    }
    QTest::qWait(100);
    QImageWriter writer(path, "png");
    writer.setQuality(0); // the smallest file; PNG stays lossless
    const bool ok = writer.write(window->screen()->grabWindow(window->winId()).toImage());
    qInfo("%s %s %dx%d", ok ? "wrote" : "FAILED", qPrintable(path), window->width(), window->height());
    return ok;
}

// Waits for a pointer of a measurement that came after now (showing a panel
// repaints it, which clears its pointer).
bool waitForPointer(ScalePanel *panel)
{
    QTest::qWait(100);
    const bool ok = QTest::qWaitFor([panel] { return panel->pointer().has_value(); }, 5000);
    if (!ok)
        qWarning("FAILED: no live value on %s", qPrintable(panel->objectName()));
    QTest::qWait(100);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("readme-images"));
    folder.mkpath(QStringLiteral("."));
    const QString programDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVIX_RUNTIME_DIR);

    // A user's first start: no stored language entry, no service level.
    WindowFixture f;
    f.programDir = programDir;
    f.device.plugIn();
    TForm1 *form1 = f.start();
    Ui::TForm1 *ui = form1->form();
    if (const QScreen *screen = QApplication::primaryScreen())
        form1->move(screen->availableGeometry().center() - form1->rect().center());
    form1->show();

    QStringList languages;
    for (int i = 0; i < ui->Sprachwahl->count(); ++i)
        languages << ui->Sprachwahl->itemText(i);
    qInfo("languages in %s: %s", qPrintable(QDir(programDir).filePath(QStringLiteral("languages"))),
          languages.isEmpty() ? "none" : qPrintable(languages.join(QStringLiteral(", "))));

    bool ok = QTest::qWaitFor([form1] { return form1->easyHID()->IsConnected(); }, 8000);
    if (!ok)
        qWarning("FAILED: no connection to the simulated transmitter");
    QTest::qWait(1200); // the deferred first refresh

    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ok &= save(form1, folder, QStringLiteral("main-window"));

    // At a user's service level the values come in from the start.
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->PageControl2->setCurrentWidget(ui->TabSheet9);
    ok &= waitForPointer(ui->Panel_LF) && save(form1, folder, QStringLiteral("live-conductivity"));
    ui->PageControl2->setCurrentWidget(ui->TabSheet10);
    ok &= waitForPointer(ui->Panel_Temperatur) && save(form1, folder, QStringLiteral("live-temperature"));
    ui->PageControl2->setCurrentWidget(ui->TabSheet9);

    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->BtnDrucken->click();
    TfrReport *report = form1->reportComponent();
    const bool previewed = report->preview() && report->preview()->isVisible();
    qInfo("report template: %s", previewed ? qPrintable(report->fileName()) : "none shown");
    ok &= previewed && save(report->preview(), folder, QStringLiteral("report-preview"));
    return ok ? 0 : 1;
}

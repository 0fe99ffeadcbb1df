// Renders the program's windows to PNG files, for looking at them without a
// display: render_windows <output folder>. Every window is reached the way a
// user reaches it (the click, or the device's answer, that opens it), so the
// pictures show the sizes users get; each one's measured size is printed.

#include "../app/windowfixture.h"
#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/servicelevel.h"
#include "device/EasyHID.h"
#include "device/Unit2.h"
#include "device/Unit3.h"
#include "device/simulatedtransmitter.h"
#include "i18n/languageswitch.h"
#include "live/panelgeometry.h"
#include "live/scalepanel.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

using Fault = tavix::device::SimulatedTransmitter::Fault;

namespace {

// Saves a window that the user's action has opened; a hidden one is a failure.
bool save(QWidget *window, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window->isVisible()) {
        qWarning("FAILED %s: the window did not open", qPrintable(path));
        return false;
    }
    QTest::qWait(50);
    const bool ok = window->grab().save(path);
    qInfo("%s %s %dx%d", ok ? "wrote" : "FAILED", qPrintable(path), window->width(), window->height());
    return ok;
}

// What the screen shows of a widget, taken from the window's picture without
// painting it again: a new paint of a scale panel is a repaint, which clears
// its pointers as on a user's screen.
bool saveScreen(QWidget *widget, const QDir &folder, const QString &name)
{
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    const QPixmap shot = widget->screen()->grabWindow(widget->window()->winId(), origin.x(), origin.y(),
                                                      widget->width(), widget->height());
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool ok = shot.save(path);
    qInfo("%s %s (%dx%d)", ok ? "wrote" : "FAILED", qPrintable(path), widget->width(), widget->height());
    return ok;
}

// Waits until the panel shows the pointer of a measurement that came after
// now (a page switch repaints the panel, which clears its pointer).
bool waitForPointer(ScalePanel *panel)
{
    QTest::qWait(100);
    if (!QTest::qWaitFor([panel] { return panel->pointer().has_value(); }, 3000))
        return false;
    QTest::qWait(100); // its paint
    return true;
}

// The "Live" page and both scale panels with a live sample, reached as a
// user reaches them: polling on ("Messen"), the simulated transmitter's
// answers through the reader thread.
bool renderLiveView(TForm1 *form1, const QDir &folder)
{
    Ui::TForm1 *ui = form1->form();
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->PageControl2->setCurrentWidget(ui->TabSheet9);
    if (!form1->livePolling())
        ui->SB_Autoget->click();
    bool ok = waitForPointer(ui->Panel_LF);
    ok &= saveScreen(form1, folder, QStringLiteral("live-page"));
    ok &= saveScreen(ui->Panel_LF, folder, QStringLiteral("panel-leitwert-live"));
    ui->PageControl2->setCurrentWidget(ui->TabSheet10);
    ok &= waitForPointer(ui->Panel_Temperatur);
    ok &= saveScreen(ui->Panel_Temperatur, folder, QStringLiteral("panel-temperatur-live"));

    // The same pictures at the design size 589 x 187, for comparing positions,
    // and with the pointers at full scale, where their texts have the least room.
    tavix::live::ScaleInputs inputs = form1->scaleInputs();
    inputs.size = tavix::live::DesignSize;
    inputs.temperatureWidth = inputs.size.width();
    const tavix::live::ScaleGeometry geometry = tavix::live::scaleGeometry(inputs);
    const struct { double conductivity, temperature; const char *suffix; } values[] = {
        {form1->liveConductivity(), form1->liveTemperature(), ""},
        {double(inputs.fullScale) * inputs.unitFactor, 100, "-full-scale"},
    };
    for (const auto &value : values) {
        const tavix::live::LivePointers pointers =
            tavix::live::livePointers(geometry, inputs, value.conductivity, value.temperature);
        for (const auto panel : {tavix::live::Panel::Conductivity, tavix::live::Panel::Temperature}) {
            QImage image(inputs.size, QImage::Format_RGB32);
            QPainter painter(&image);
            tavix::live::paintScale(painter, geometry, panel, inputs.size);
            tavix::live::paintPointer(painter,
                                      panel == tavix::live::Panel::Conductivity ? pointers.conductivity
                                                                                : pointers.temperature,
                                      inputs.font);
            painter.end();
            const QString name = panel == tavix::live::Panel::Conductivity ? QStringLiteral("panel-leitwert-589x187")
                                                                           : QStringLiteral("panel-temperatur-589x187");
            const QString path = folder.filePath(name + QLatin1String(value.suffix) + QStringLiteral(".png"));
            const bool saved = image.save(path);
            qInfo("%s %s", saved ? "wrote" : "FAILED", qPrintable(path));
            ok &= saved;
        }
    }
    // The window enlarged and shrunk back while "Temperatur" shows: Qt lays
    // out only the page shown, the temperature panel must follow all the same.
    const QSize windowSize = form1->size();
    form1->resize(windowSize + QSize(300, 120));
    ok &= waitForPointer(ui->Panel_Temperatur);
    ok &= saveScreen(form1, folder, QStringLiteral("live-temperatur-enlarged"));
    form1->resize(windowSize);
    ok &= waitForPointer(ui->Panel_Temperatur);
    ok &= saveScreen(form1, folder, QStringLiteral("live-temperatur-shrunk-back"));
    ui->PageControl2->setCurrentWidget(ui->TabSheet9);

    // The protocol log after some answers: dumps, checks, the long "HEXS:" lines.
    ui->PageControl1->setCurrentWidget(ui->TabSheet8);
    QTest::qWait(100);
    ok &= saveScreen(form1, folder, QStringLiteral("usb-log-polling"));
    return ok;
}

} // namespace

bool renderFileCommands(TForm1 *form, const QDir &folder); // render_configfile.cpp
bool renderTrend(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_trend.cpp
// The windows in the shipped languages (after the German renders).
bool renderTranslatedWindows(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &));
bool renderReport(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_report.cpp
bool renderRecord(const QDir &folder); // render_report.cpp
bool renderJournal(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_journal.cpp
bool renderCompare(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_compare.cpp
bool renderLoopCheck(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_loopcheck.cpp
bool renderRecording(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_recording.cpp
bool renderSeries(const QDir &folder, bool (*save)(QWidget *, const QDir &, const QString &)); // render_series.cpp

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("renders"));
    folder.mkpath(QStringLiteral("."));
    // "tavix_render <folder> recording": only the recording's pictures, while
    // working on them (the whole run takes minutes).
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("recording"))
        return renderRecording(folder, save) ? 0 : 1;

    WindowFixture f;
    // Full service level, so the service views can be looked at too.
    f.writeSetting(QStringLiteral("intern"), tavix::FullServiceCode);
    f.programDir = QCoreApplication::applicationDirPath();
    // What main() does before any window exists, here without a catalogue:
    // German texts, Qt's own ones included.
    tavix::i18n::SetDefaultLang(QStringLiteral("de"), {}, QStringLiteral("Tavix-2xAnalog"), f.programDir);
    tavix::device::SimulatedTransmitter &device = f.device;
    device.plugIn();
    TForm1 *form1 = f.start();
    tavix::AppWindows &windows = *f.windows;
    Ui::TForm1 *ui = form1->form();
    form1->show();
    bool ok = waitFor([form1] { return form1->easyHID()->IsConnected(); }, "no connection to the simulator");
    QTest::qWait(1200); // the deferred first refresh

    const struct { QWidget *page; const char *name; } pages[] = {
        {ui->TabSheet1, "main-einstellungen"}, {ui->TabSheet2, "main-leds"},
        {ui->TabSheet3, "main-analog"}, {ui->TabSheet8, "main-usb"}, {ui->TabSheet7, "main-live"},
    };
    for (const auto &page : pages) {
        ui->PageControl1->setCurrentWidget(page.page);
        ok &= save(form1, folder, QString::fromLatin1(page.name));
    }

    // Live values from the simulated transmitter: "Messen" switches polling on.
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->SB_Autoget->click();
    QTest::qWait(2500);
    ok &= save(form1, folder, QStringLiteral("main-live-polling"));
    ui->SB_Autoget->click();

    ok &= renderLiveView(form1, folder);

    ok &= renderFileCommands(form1, folder);

    // The tool windows, through their buttons ("Rechner" is hidden in the
    // form, so its click handler stands in for it).
    form1->BtnRechnerClick();
    ok &= save(windows.form4(), folder, QStringLiteral("calculator"));
    windows.form4()->findChild<QPushButton *>(QStringLiteral("Button4"))->click();
    windows.form4()->findChild<QPushButton *>(QStringLiteral("Button7"))->click();
    ok &= save(windows.form4(), folder, QStringLiteral("calculator-47"));
    windows.form4()->close();
    ui->BtnLog->click();
    ok &= save(windows.form5(), folder, QStringLiteral("log-window"));
    windows.form5()->close();

    // "Lesen" without an answer: the running count, then the timeout.
    TForm2 *progress = windows.form2();
    device.setFault(Fault::NoAnswer);
    ui->BtnLesen->click();
    QTest::qWait(1200);
    ok &= save(progress, folder, QStringLiteral("progress"));
    ok &= waitFor([progress] { return !progress->Timer1.isActive(); }, "no timeout");
    ok &= save(progress, folder, QStringLiteral("progress-timeout"));
    progress->close();

    // "Lesen" answered with "E".
    device.setFault(Fault::ErrorE);
    ui->BtnLesen->click();
    ok &= waitFor([progress] { return !progress->Timer1.isActive(); }, "no error answer");
    ok &= save(progress, folder, QStringLiteral("progress-error"));
    progress->close();
    device.setFault(Fault::None);

    // An edit the device does not know of, then "Messen": the next
    // measurement answer opens the warning.
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    choose(ui->CB_Messbereich, 0);
    ui->SB_Autoget->click();
    TForm3 *warning = windows.form3();
    ok &= waitFor([warning] { return warning->isVisible(); }, "no mismatch warning");
    ok &= save(warning, folder, QStringLiteral("mismatch-warning"));
    warning->close();
    ok &= renderTranslatedWindows(folder, save);
    ok &= renderReport(folder, save);
    ok &= renderRecord(folder);
    ok &= renderTrend(folder, save);
    ok &= renderJournal(folder, save);
    ok &= renderCompare(folder, save);
    ok &= renderLoopCheck(folder, save);
    ok &= renderRecording(folder, save);
    ok &= renderSeries(folder, save);
    return ok ? 0 : 1;
}

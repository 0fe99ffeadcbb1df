// Renders the "Verlauf" page after two minutes of polling with the device
// unplugged for a while in the middle and one answer rejected, while
// "Aufzeichnen" records to <output folder>/verlauf.csv; then its tooltip, the
// question before that file is replaced, and the page in English.
//
// The program runs as a user has it (service level 0, polling on) with its
// own simulated transmitter. Two minutes pass faster than real time: the
// clock the program stamps measurements with is set one second further for
// each answer, and the answers (a conductivity settling after a change, a
// slowly warming solution) are fed through the simulator's read queue, so
// each one takes the real path: reader thread, receive handling, trend,
// recording. The simulator's own answers to the polling requests are
// switched off meanwhile.

#include "../app/windowfixture.h"

#include "device/EasyHID.h"
#include "device/wireformat.h"
#include "live/trendview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace wire = tavix::wire;
using Fault = tavix::device::SimulatedTransmitter::Fault;
using SaveWindow = bool (*)(QWidget *window, const QDir &folder, const QString &name); // render_windows.cpp

namespace {

// The answer of second s: 2.600 µS settling towards 2.000 µS, 22 °C warming
// towards 23,5 °C, with a little noise.
QByteArray answerAt(int s, quint16 configCrc)
{
    const double noise = std::sin(s * 12.9898) * 43758.5453;
    const double jitter = noise - std::floor(noise) - 0.5; // -0.5 .. 0.5
    const double compensated = 2000.0 + 600.0 * std::exp(-s / 35.0) + 4.0 * jitter; // µS/cm
    const double celsius = 22.0 + 1.5 * (1 - std::exp(-s / 50.0)) + 0.1 * jitter;
    const double uncompensated = compensated * (1 + 0.02 * (celsius - 20.0));
    wire::LiveSample sample;
    sample.temperatureRaw = quint16(std::lround(celsius * 10));
    sample.conductivityCompRaw = quint32(std::lround(compensated * 1000));
    sample.conductivityRaw = quint32(std::lround(uncompensated * 1000));
    sample.resistanceRaw = quint32(std::lround(1e10 / sample.conductivityRaw));
    sample.shunt = 2;
    const wire::Report report = wire::measurementAnswer(configCrc, 0, 5, sample, 0);
    return QByteArray(reinterpret_cast<const char *>(report.data()), int(report.size()));
}

} // namespace

bool renderTrend(const QDir &folder, SaveWindow save)
{
    // The clock outlives the windows, whose closing still stamps a gap.
    QDateTime clock = QDateTime::currentDateTime();
    clock.setTime(QTime(clock.time().hour(), clock.time().minute(), 0));
    WindowFixture f;
    f.install(QStringLiteral(TAVIX_SHIPPED_LANGUAGES), QStringLiteral("languages"));
    tavix::device::SimulatedTransmitter &device = f.device;
    device.plugIn();
    TForm1 *form = f.start();
    Ui::TForm1 *ui = f.ui();
    form->setSampleClock([&clock] { return clock; });
    device.setFault(Fault::NoAnswer);
    form->show();
    bool ok = waitFor([form] { return form->easyHID()->IsConnected(); }, "no connection to the simulator");
    ui->PageControl1->setCurrentWidget(ui->TabSheet7);
    ui->PageControl2->setCurrentWidget(ui->TabSheet12);

    const QString csvPath = folder.filePath(QStringLiteral("verlauf.csv"));
    QFile::remove(csvPath);
    form->setPrompts({.askFilePath = [csvPath](const TForm1::FileQuestion &) { return csvPath; }});
    ui->BtnAufzeichnen->click();
    ok &= form->isRecording();

    const quint16 configCrc = wire::configBlockFrom(form->settings().read()).crc();
    for (int s = 0; s < 135 && ok; ++s) {
        clock = clock.addSecs(1);
        if (s == 60) {
            // Unplugged for fifteen seconds.
            device.unplug();
            ok &= waitFor([form] { return !form->easyHID()->IsConnected(); }, "no disconnection");
            clock = clock.addSecs(15);
            s += 15;
            device.plugIn();
            ok &= waitFor([form] { return form->easyHID()->IsConnected(); }, "no reconnection");
            continue;
        }
        QByteArray answer = answerAt(s, configCrc);
        if (s == 100)
            answer[1] = char(25); // rejected for its length
        const qsizetype before = form->trend().size();
        device.queueRead(answer);
        ok &= waitFor([form, before] { return form->trend().size() > before; }, "no answer handled");
    }
    QTest::qWait(TrendView::RepaintIntervalMs + 200);
    ok &= save(form, folder, QStringLiteral("verlauf-main"));
    ok &= save(ui->TabSheet12, folder, QStringLiteral("verlauf-tab"));

    // The tooltip over the newest sample.
    const tavix::live::TrendChartGeometry chart = ui->Chart_Verlauf->chart();
    const QPoint at(chart.lastConductivity.x() - 20, chart.plot.center().y());
    QHelpEvent help(QEvent::ToolTip, at, ui->Chart_Verlauf->mapToGlobal(at));
    QApplication::sendEvent(ui->Chart_Verlauf, &help);
    QTest::qWait(300);
    bool tipShown = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible()) {
            tipShown = save(top, folder, QStringLiteral("verlauf-tooltip"));
            qInfo("  %s", qPrintable(ui->Chart_Verlauf->toolTipAt(at).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        }
    }
    ok &= tipShown;

    ui->BtnAufzeichnen->click(); // stop

    // Recording to the same file again asks first; "Abbrechen" keeps it.
    bool asked = false;
    QTimer::singleShot(300, [&asked, folder, save] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = save(box, folder, QStringLiteral("verlauf-ersetzen"));
        box->reject();
    });
    ui->BtnAufzeichnen->click();
    ok &= asked && !form->isRecording();

    QFile csv(csvPath);
    if (csv.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = csv.readAll().split('\n');
        qInfo("%s: %lld lines; the first three:", qPrintable(csvPath), static_cast<long long>(lines.size() - 1));
        for (int i = 0; i < 3 && i < lines.size(); ++i)
            qInfo("  %s", lines[i].trimmed().constData());
    }

    // The same page in English.
    const int english = ui->Sprachwahl->findText(QStringLiteral("en - "), Qt::MatchStartsWith);
    ui->Sprachwahl->setCurrentIndex(english);
    emit ui->Sprachwahl->activated(english);
    QTest::qWait(200);
    ok &= english >= 0 && save(ui->TabSheet12, folder, QStringLiteral("verlauf-tab-en"));
    ui->Sprachwahl->setCurrentIndex(0);
    emit ui->Sprachwahl->activated(0);
    return ok;
}

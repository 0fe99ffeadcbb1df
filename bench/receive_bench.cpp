// Measurement answers through the main window's whole receive path: the real
// windows on the offscreen platform, every answer handed to EasyHID1RecvData
// as the transport hands it over (dump, checks, configuration checksum with
// its log lines, raw-value memo, labels, panel state). The event loop runs
// every 10 ms in between, as a display would, so timers, layouts and paints
// take their share.
//
// Prints answers per second at steady state with both logs full, and the
// process memory after the first 1 000 answers and after a day's answers
// (86 400, one a second).
// Targets: at least 8 000 answers a second (1 000 at the very least); memory
// after a day no more than 20 MB above the memory after 1 000 answers.
//
//   bench_receive [--shown] [--answers N] [--seconds S]
//   --shown     service level with the "USB" page and the log window open
//   --answers   answers of the "day" (default 86400)
//   --seconds   length of the steady-state measurement (default 3)

#include "../tests/app/windowfixture.h"
#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/servicelevel.h"
#include "device/simulatedtransmitter.h"
#include "device/wireformat.h"
#include "tools/Unit5.h"
#include "ui_Unit1.h"

#include "memory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>

namespace wire = tavix::wire;

namespace {

class Feeder
{
public:
    Feeder(TForm1 *form, quint16 configCrc)
        : m_form(form), m_configCrc(configCrc)
    {
        m_sinceEvents.start();
    }

    // One accepted measurement answer, each with other values so that every
    // label changes.
    void feed()
    {
        wire::LiveSample sample;
        sample.resistanceRaw = 10000 + m_count % 5000;
        sample.temperatureRaw = quint16(200 + m_count % 100);
        sample.conductivityRaw = 1000000 + (m_count * 7919) % 4000000;
        sample.conductivityCompRaw = 1000000 + (m_count * 104729) % 4500000;
        sample.shunt = quint8(m_count % 4);
        const wire::Report answer = wire::measurementAnswer(m_configCrc, 0, 5, sample, quint16(m_count));
        m_form->EasyHID1RecvData(answer.data(), qint64(answer.size()));
        ++m_count;
        if (m_sinceEvents.elapsed() >= 10) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
    }

    void feed(qint64 answers)
    {
        for (qint64 i = 0; i < answers; ++i)
            feed();
    }

    qint64 count() const { return m_count; }

private:
    TForm1 *m_form;
    quint16 m_configCrc;
    qint64 m_count = 0;
    QElapsedTimer m_sinceEvents;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    bool shown = false;
    qint64 dayAnswers = 86400;
    double seconds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shown") == 0)
            shown = true;
        else if (std::strcmp(argv[i], "--answers") == 0 && i + 1 < argc)
            dayAnswers = std::atoll(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
    }

    WindowFixture f;
    if (shown)
        f.writeSetting(QStringLiteral("intern"), tavix::FullServiceCode);
    f.programDir = QCoreApplication::applicationDirPath();
    // The fixture's device stays unplugged: no polling request and no other
    // answer comes in between.
    TForm1 *form = f.start();
    tavix::AppWindows &windows = *f.windows;
    form->show();
    if (shown) {
        form->form()->PageControl1->setCurrentWidget(form->form()->TabSheet8);
        windows.form5()->show();
    }
    QCoreApplication::processEvents();

    Feeder feeder(form, wire::frameCrc(wire::BuildConfigFrame(form->settings().read())));
    std::printf("receive path, %s\n", shown ? "\"USB\" page and log window shown (full service level)"
                                            : "logs hidden (service level 0)");

    feeder.feed(1000);
    QCoreApplication::processEvents();
    const double memoryAfter1000 = residentMegabytes();

    // Both logs full: the protocol log fills from the answers (about twenty
    // lines each), the log window with refresh traces.
    for (int i = 0; i < TForm5::MaxLines; ++i)
        windows.form5()->appendLine(QStringLiteral("UpdatePanel von: Panel_LFPaint"));
    feeder.feed(std::max<qint64>(dayAnswers, 5000) - feeder.count());
    QCoreApplication::processEvents();
    const double memoryAfterDay = residentMegabytes();
    std::printf("memory: %.1f MB after 1000 answers, %.1f MB after %lld answers (%+.1f MB)\n", memoryAfter1000,
                memoryAfterDay, static_cast<long long>(feeder.count()), memoryAfterDay - memoryAfter1000);

    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    const qint64 startCount = feeder.count();
    while (clock.nsecsElapsed() < qint64(seconds * 1e9))
        feeder.feed(100);
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double answers = double(feeder.count() - startCount);
    std::printf("steady state, both logs full: %.0f answers/s (%.1f us each, %.0f answers in %.2f s)\n",
                answers / elapsed, 1e6 * elapsed / answers, answers, elapsed);
    // On a busy machine the processor time tells more than the wall clock.
    std::printf("  per processor second: %.0f answers (%.1f us each)\n", answers / cpu, 1e6 * cpu / answers);
    std::printf("protocol log %lld lines\n", static_cast<long long>(form->protocolLines().size()));
    std::fflush(stdout);
    return 0;
}

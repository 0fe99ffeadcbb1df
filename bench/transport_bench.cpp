// How fast a report reaches the user-interface thread, and how long stopping
// the reader takes, through the real transport and the simulated transmitter.
// Targets: no polling sleep in the data path (latency well below one read
// timeout of 100 ms); the reader ends within about 300 ms of being asked.

#include "device/EasyHID.h"
#include "device/simulatedtransmitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavix::device;

namespace {

void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const char *what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    const double p95 = samples[samples.size() * 95 / 100];
    std::printf("%-34s n=%zu  median %.3f ms  p95 %.3f ms  max %.3f ms\n", what, samples.size(), median, p95,
                samples.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    SimulatedTransmitter device(true);
    TEasyHID hid(device);
    hid.USBSettings().setVID(SimulatedTransmitter::VendorId);
    hid.USBSettings().setPID(SimulatedTransmitter::ProductId);

    QElapsedTimer clock;
    clock.start();
    qint64 receivedAt = -1;
    QObject::connect(&hid, &TEasyHID::OnRecvData, [&](const quint8 *, qint64) { receivedAt = clock.nsecsElapsed(); });

    hid.StartReadThread();
    waitUntil([&] { return hid.IsConnected(); }, 5000);
    if (!hid.IsConnected()) {
        std::fprintf(stderr, "simulated device did not connect\n");
        return 1;
    }

    std::vector<double> latency;
    QByteArray report64(64, '\0');
    report64[0] = 'X';
    for (int i = 0; i < 300; ++i) {
        receivedAt = -1;
        const qint64 queuedAt = clock.nsecsElapsed();
        device.queueRead(report64);
        waitUntil([&] { return receivedAt >= 0; }, 2000);
        if (receivedAt < 0) {
            std::fprintf(stderr, "report %d never arrived\n", i);
            return 1;
        }
        latency.push_back((receivedAt - queuedAt) / 1e6);
    }
    report("report to user-interface thread", latency);

    std::vector<double> stop;
    for (int i = 0; i < 20; ++i) {
        waitUntil([&] { return hid.IsConnected(); }, 5000);
        QTimer::singleShot(0, [] {}); // let the reader settle into its read
        waitUntil([] { return false; }, 30);
        QElapsedTimer stopping;
        stopping.start();
        hid.SwitchReadThread(false);
        stop.push_back(stopping.nsecsElapsed() / 1e6);
        hid.StartReadThread();
    }
    report("stopping the reader", stop);
    hid.SwitchReadThread(false);
    return 0;
}

// The cost of a start: the whole program process, from exec to its main
// window's first picture, against a bare Qt Widgets process that shows an
// empty main window of the same size. Each is a process of its own, started
// in pairs one after the other, so both meet the same machine; the CPU time
// (user and system) of each is taken from the system as the process ends.
//
//   bench_startup [--pairs N]        the comparison; prints both and the ratio
//   bench_startup --child program    one start of the program (as main runs it)
//   bench_startup --child bare       one start of the bare window
//
// The children run on the platform QT_QPA_PLATFORM names (offscreen when it
// names none) with a scratch home, so no settings of the user are read.

#include "app/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

class QuitWhenShown : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

int bareChild(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Datei"));
    window.resize(597, 722 + window.menuBar()->sizeHint().height());
    QuitWhenShown quit;
    window.winId();
    window.windowHandle()->installEventFilter(&quit);
    window.show();
    return application.exec();
}

int programChild(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    tavix::ProgramOptions options;
    options.programDir = QStringLiteral(TAVIX_PROGRAM_DIR);
    options.programName = QStringLiteral("Tavix-2xAnalog");
    options.quitWhenShown = true;
    return tavix::runProgram(application, options);
}

struct Start
{
    double cpu = 0;  // s, user + system
    double wall = 0; // s
};

double childrenCpu()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#else
    return 0; // not measured here
#endif
}

bool start(const QString &role, const QProcessEnvironment &environment, Start &result)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const double before = childrenCpu();
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), role});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not end well: %s\n%s", qPrintable(role), qPrintable(process.errorString()),
                     process.readAllStandardError().constData());
        return false;
    }
    result.wall = clock.nsecsElapsed() / 1e9;
    result.cpu = childrenCpu() - before;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return qstrcmp(argv[i + 1], "bare") == 0 ? bareChild(argc, argv) : programChild(argc, argv);
    }

    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("pairs"), QStringLiteral("Starts of each, in pairs."), QStringLiteral("N"),
                      QStringLiteral("10")});
    parser.process(application);
    const int pairs = std::max(1, parser.value(QStringLiteral("pairs")).toInt());

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    std::vector<double> programCpu, bareCpu, programWall, bareWall, ratios;
    for (int i = 0; i < pairs; ++i) {
        Start program, bare;
        // Alternate which goes first, so neither always meets a warmer cache.
        const bool programFirst = i % 2 == 0;
        const QString first = programFirst ? QStringLiteral("program") : QStringLiteral("bare");
        const QString second = programFirst ? QStringLiteral("bare") : QStringLiteral("program");
        if (!start(first, environment, programFirst ? program : bare)
            || !start(second, environment, programFirst ? bare : program))
            return 1;
        programCpu.push_back(program.cpu);
        bareCpu.push_back(bare.cpu);
        programWall.push_back(program.wall);
        bareWall.push_back(bare.wall);
        if (bare.cpu > 0)
            ratios.push_back(program.cpu / bare.cpu);
    }
    std::printf("starts to the first picture, %d pairs, platform %s (medians)\n", pairs,
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("  program: cpu %.3f s, wall %.3f s\n", median(programCpu), median(programWall));
    std::printf("  bare:    cpu %.3f s, wall %.3f s\n", median(bareCpu), median(bareWall));
    if (!ratios.empty())
        std::printf("  cpu ratio program/bare: %.2f (median of the pairs' ratios; min %.2f, max %.2f)\n",
                    median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

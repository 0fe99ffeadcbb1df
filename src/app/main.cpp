#include "app/commandline.h"
#include "app/program.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <variant>

namespace {

// Reads the command line before any window exists, so that --help, --version
// and a faulty command line are answered without a display. Returns the exit
// code when the program is to end there, else the start language given.
std::variant<int, std::optional<QString>> readCommandLine(int &argc, char *argv[])
{
    // A plain application object gives the arguments in Unicode; it is gone
    // before the windows' application is created.
    const QCoreApplication application(argc, argv);
    const tavix::CommandLine commandLine = tavix::parseCommandLine(QCoreApplication::arguments());
    if (commandLine.action == tavix::CommandLine::Action::Start)
        return commandLine.language;
    const bool fault = commandLine.action == tavix::CommandLine::Action::Error;
    std::fputs(qPrintable(commandLine.text), fault ? stderr : stdout);
    return fault ? tavix::CommandLineErrorExit : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::variant<int, std::optional<QString>> commandLine = readCommandLine(argc, argv);
    if (const int *exitCode = std::get_if<int>(&commandLine))
        return *exitCode;

    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    return tavix::runProgram(application, {std::get<std::optional<QString>>(commandLine)});
}

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/commandline.h"
#include "app/shutdownsignals.h"
#include "device/hidport.h"
#include "device/portselection.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/startuplanguage.h"
#include "tavix_version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QScreen>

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
    QApplication::setApplicationName(QStringLiteral("Tavix-Analog"));
    QApplication::setQuitOnLastWindowClosed(false);
    // One icon for the main window and every dialog; the desktop entry names
    // the same icon, so desktops group the windows under it.
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString &name : icons.entryList(QDir::Files))
        icon.addFile(icons.filePath(name));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVIX_APP_ID));

    // The language of the command line, LANG or the system, before any
    // window exists; the stored choice replaces it when the main window is made.
    const QString programDir = QApplication::applicationDirPath();
    const QString programName = QFileInfo(QApplication::applicationFilePath()).completeBaseName();
    tavix::i18n::SetDefaultLang(tavix::i18n::startupLanguage(std::get<std::optional<QString>>(commandLine),
                                                             qEnvironmentVariable("LANG"), QLocale::system().name()),
                                tavix::i18n::findCatalogues(programDir, programName), programName, programDir);

    const std::unique_ptr<tavix::device::HidPort> port = tavix::device::createPortFromEnvironment();
    port->init();

    int result = 0;
    {
        tavix::AppEnvironment environment;
        environment.openSettings = tavix::nativeSettingsOpener();
        environment.port = port.get();
        environment.programDir = programDir;
        environment.programName = programName;
        tavix::AppWindows windows(environment);
        tavix::ShutdownSignals shutdown;
        windows.endWithTheSession(shutdown);
        TForm1 *mainWindow = windows.form1();
        if (const QScreen *screen = QApplication::primaryScreen())
            mainWindow->move(screen->availableGeometry().center() - mainWindow->rect().center());
        mainWindow->show();
        result = application.exec();
    }

    port->exit();
    return result;
}

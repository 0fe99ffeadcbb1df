#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/fileversion.h"
#include "device/hidport.h"
#include "device/portselection.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/startuplanguage.h"
#include "tavix_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QScreen>

#include <cstdio>
#include <optional>

namespace {

// Answers --help and --version before any window exists, so they also work
// without a display. Returns the exit code when the program is to end there;
// any other argument is left for the rest of the start.
std::optional<int> answerCommandLine(int &argc, char *argv[])
{
    // A plain application object gives the arguments and the program name;
    // it is gone before the windows' application is created.
    const QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configuration and monitoring tool for the Tavix-2xAnalog conductivity transmitter."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("Tavix-2xAnalog %s\n", qPrintable(tavix::ReadFileVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv))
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
    tavix::i18n::SetDefaultLang(tavix::i18n::startupLanguage(QApplication::arguments(), qEnvironmentVariable("LANG"),
                                                             QLocale::system().name()),
                                tavix::i18n::findCatalogues(programDir, programName), programName);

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
        TForm1 *mainWindow = windows.form1();
        if (const QScreen *screen = QApplication::primaryScreen())
            mainWindow->move(screen->availableGeometry().center() - mainWindow->rect().center());
        mainWindow->show();
        result = application.exec();
    }

    port->exit();
    return result;
}

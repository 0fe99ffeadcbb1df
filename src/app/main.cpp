#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/hidport.h"
#include "device/portselection.h"
#include "i18n/languagefiles.h"
#include "i18n/languageswitch.h"
#include "i18n/startuplanguage.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix-Analog"));
    QApplication::setQuitOnLastWindowClosed(false);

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

#include "app/program.h"

#include "app/Unit1.h"
#include "app/appwindows.h"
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
#include <QWindow>

namespace tavix {

namespace {

// Ends the program once the window has been drawn for the first time.
class QuitWhenShown : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed()) {
                // Queued: the window paints right after this event.
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                watched->removeEventFilter(this);
            }
        }
        return false;
    }
};

} // namespace

int runProgram(QApplication &application, const ProgramOptions &options)
{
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
    const QString programDir = options.programDir.isEmpty() ? QApplication::applicationDirPath() : options.programDir;
    const QString programName = options.programName.isEmpty()
        ? QFileInfo(QApplication::applicationFilePath()).completeBaseName()
        : options.programName;
    i18n::SetDefaultLang(
        i18n::startupLanguage(options.language, qEnvironmentVariable("LANG"), QLocale::system().name()),
        i18n::findCatalogues(programDir, programName), programName, programDir);

    const std::unique_ptr<device::HidPort> port = device::createPortFromEnvironment();
    port->init();

    int result = 0;
    {
        AppEnvironment environment;
        environment.openSettings = nativeSettingsOpener();
        environment.port = port.get();
        environment.programDir = programDir;
        environment.programName = programName;
        AppWindows windows(environment);
        ShutdownSignals shutdown;
        windows.endWithTheSession(shutdown);
        TForm1 *mainWindow = windows.form1();
        if (const QScreen *screen = QApplication::primaryScreen())
            mainWindow->move(screen->availableGeometry().center() - mainWindow->rect().center());
        QuitWhenShown quit;
        if (options.quitWhenShown) {
            mainWindow->winId(); // makes the window the filter watches
            mainWindow->windowHandle()->installEventFilter(&quit);
        }
        mainWindow->show();
        result = application.exec();
    }

    port->exit();
    return result;
}

} // namespace tavix

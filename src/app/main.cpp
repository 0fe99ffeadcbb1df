#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/hidport.h"
#include "device/portselection.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix-Analog"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<tavix::device::HidPort> port = tavix::device::createPortFromEnvironment();
    port->init();

    int result = 0;
    {
        tavix::AppEnvironment environment;
        environment.openSettings = tavix::nativeSettingsOpener();
        environment.port = port.get();
        environment.programDir = QApplication::applicationDirPath();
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

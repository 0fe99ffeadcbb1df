#pragma once

// The program's five windows for a fuzz target, made once per process on the
// offscreen platform: settings in a scratch file, no catalogues (German
// texts), the simulated transmitter unplugged and the reader thread stopped,
// so that every input runs on this thread alone and the same way each time.
// Freed at the end of the process, before Qt's own statics.

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/EasyHID.h"
#include "device/simulatedtransmitter.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

struct FuzzWindows
{
    std::unique_ptr<QApplication> application;
    QTemporaryDir dir;
    tavix::device::SimulatedTransmitter device{false};
    std::unique_ptr<tavix::AppWindows> windows;

    TForm1 *form1() const { return windows->form1(); }
};

struct FuzzWindowsOwner : FuzzWindows
{
    FuzzWindowsOwner()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tavix-fuzz";
        static char *argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        tavix::AppEnvironment environment;
        const QString settings = dir.filePath(QStringLiteral("registry.ini"));
        environment.openSettings = tavix::iniSettingsOpener(settings);
        environment.port = &device;
        environment.programDir = dir.path();
        environment.journalPath = dir.filePath(QStringLiteral("journal.jsonl"));
        windows = std::make_unique<tavix::AppWindows>(environment);
        form1()->easyHID()->SwitchReadThread(false);
        form1()->StartTimerTimer();
        QCoreApplication::sendPostedEvents();
    }
    ~FuzzWindowsOwner() { windows.reset(); }
};

inline FuzzWindows &fuzzWindows()
{
    static FuzzWindowsOwner made;
    return made;
}

#pragma once

// The program's five windows for a fuzz target, made once per process on the
// offscreen platform by the tests' window fixture (settings in a scratch file,
// no catalogues: German texts), with the simulated transmitter unplugged and
// the reader thread stopped, so that every input runs on this thread alone
// and the same way each time. Freed at the end of the process, before Qt's
// own statics.

#include "../tests/app/windowfixture.h"

#include <QApplication>

#include <memory>

// A base of FuzzWindows, so that the application is made before the windows
// and freed after them.
struct FuzzApplication
{
    FuzzApplication()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tavix-fuzz";
        static char *argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }

    std::unique_ptr<QApplication> application;
};

struct FuzzWindows : FuzzApplication, WindowFixture
{
    FuzzWindows()
    {
        start();
        form1()->easyHID()->SwitchReadThread(false);
        form1()->StartTimerTimer();
        QCoreApplication::sendPostedEvents();
    }
    ~FuzzWindows() { stop(); }
};

inline FuzzWindows &fuzzWindows()
{
    static FuzzWindows made;
    return made;
}

#pragma once

// Builds the program's five windows for a window test, a render, a benchmark
// or a fuzz target: settings in a scratch INI file (never the user's), the
// simulated transmitter as the device, and a scratch program folder unless one
// is given. Below it, what the window tests and renders do with them.

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "app/settingspages.h"
#include "device/EasyHID.h"
#include "device/devicelink.h"
#include "journal/journalrecorder.h"
#include "device/simulatedtransmitter.h"
#include "ui_Unit1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
// QTest's waiting, which QtCore and QtWidgets hold: the benchmark and the
// fuzz targets link no QtTest.
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>

#include <functional>
#include <memory>

struct WindowFixture
{
    QTemporaryDir dir;
    tavix::device::SimulatedTransmitter device{false};
    std::unique_ptr<tavix::AppWindows> windows;
    QString programDir; // where languages/ and reports/ are looked for; empty: dir
    QString formerJournalPath; // a journal an earlier version left, moved at start

    // Copies the files of `from` (only `names`, when given) into `subfolder`
    // of the scratch folder; false when one could not be copied.
    bool install(const QString &from, const QString &subfolder, const QStringList &names = {}) const
    {
        const QDir source(from);
        const QDir target(dir.filePath(subfolder));
        bool ok = QDir().mkpath(target.path());
        for (const QString &name : names.isEmpty() ? source.entryList(QDir::Files) : names)
            ok = QFile::copy(source.filePath(name), target.filePath(name)) && ok;
        return ok;
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("registry.ini")); }
    QString journalPath() const { return dir.filePath(QStringLiteral("journal.jsonl")); }

    tavix::SettingsOpener opener() const
    {
        return tavix::iniSettingsOpener(settingsPath());
    }

    void writeSetting(const QString &key, const QVariant &value) const
    {
        QSettings(settingsPath(), QSettings::IniFormat).setValue(key, value);
    }

    QVariant readSetting(const QString &key) const
    {
        return QSettings(settingsPath(), QSettings::IniFormat).value(key);
    }

    TForm1 *start()
    {
        tavix::AppEnvironment environment;
        environment.openSettings = opener();
        environment.port = &device;
        environment.programDir = programDir.isEmpty() ? dir.path() : programDir;
        environment.journalPath = journalPath();
        environment.formerJournalPath = formerJournalPath;
        windows = std::make_unique<tavix::AppWindows>(environment);
        return windows->form1();
    }

    void stop() { windows.reset(); }

    TForm1 *form1() const { return windows->form1(); }
    Ui::TForm1 *ui() const { return windows->form1()->form(); }
};

// A user's choice in a drop-down list.
inline void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Starts the windows, shows the main window and plugs the simulated
// transmitter in; true once the transport is connected. Unless `polling`,
// live polling is switched off first: no measurement request of the timer
// runs between a test's steps, and no gap is stamped before the first sample.
[[nodiscard]] inline bool showAndConnect(WindowFixture &f, bool polling = false)
{
    TForm1 *form = f.start();
    if (!polling)
        form->StopLivePolling();
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return false;
    f.device.plugIn();
    return QTest::qWaitFor([form] { return form->easyHID()->IsConnected(); }, 5000);
}

// For the renders, which are no QTest suites: waits until `condition` holds,
// at most 8 seconds; when it does not, logs `what` as the failure.
inline bool waitFor(const std::function<bool()> &condition, const char *what)
{
    if (QTest::qWaitFor(condition, 8000))
        return true;
    qWarning("FAILED: %s", what);
    return false;
}

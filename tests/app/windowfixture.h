#pragma once

// Builds the program's five windows for a window test, a render or a
// benchmark: settings in a scratch INI file (never the user's), the simulated
// transmitter as the device, and a scratch program folder unless one is given.

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/simulatedtransmitter.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

struct WindowFixture
{
    QTemporaryDir dir;
    tavix::device::SimulatedTransmitter device{false};
    std::unique_ptr<tavix::AppWindows> windows;
    QString programDir; // where languages/ and reports/ are looked for; empty: dir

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
        windows = std::make_unique<tavix::AppWindows>(environment);
        return windows->form1();
    }

    void stop() { windows.reset(); }

    TForm1 *form1() const { return windows->form1(); }
    Ui::TForm1 *ui() const { return windows->form1()->form(); }
};

#pragma once

// Builds the program's five windows for a window test: settings in a scratch
// INI file (never the user's), the simulated transmitter as the device.

#include "app/Unit1.h"
#include "app/appwindows.h"
#include "device/simulatedtransmitter.h"
#include "ui_Unit1.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

struct WindowFixture
{
    QTemporaryDir dir;
    tavix::device::SimulatedTransmitter device{false};
    std::unique_ptr<tavix::AppWindows> windows;

    QString settingsPath() const { return dir.filePath(QStringLiteral("registry.ini")); }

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
        environment.programDir = dir.path();
        windows = std::make_unique<tavix::AppWindows>(environment);
        return windows->form1();
    }

    void stop() { windows.reset(); }

    TForm1 *form1() const { return windows->form1(); }
    Ui::TForm1 *ui() const { return windows->form1()->form(); }
};

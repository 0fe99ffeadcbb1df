#pragma once

// The options of the simulated transmitter, as TAVIX_SIMULATOR gives them:
// a comma-separated list, each option a word ("unplugged", "changing",
// "loopfault"), "replay:<file>", or "name=value" ("config=<file.qob>",
// "speed=N", "serial=<USB serial number>"). Words are read in any case, file names as they stand; a file
// name cannot hold a comma. "1" (and any single word the simulator does
// not know, as before) starts the plain simulator; an unknown option is
// named in the log. Plain module: QtCore only.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavix::device {

struct ReplayOptions
{
    QString file;       // the recording
    QString configFile; // the configuration the transmitter holds; empty: its default
    double speed = 1;   // times the recorded pace

    friend bool operator==(const ReplayOptions &, const ReplayOptions &) = default;
};

struct SimulatorOptions
{
    bool unplugged = false; // "unplugged" or "absent"
    bool changing = false;
    bool loopFault = false;
    // The USB serial number; "serial=" with nothing after it: none.
    QString serial = QStringLiteral("SIM-0001");
    std::optional<ReplayOptions> replay;
    // Why the replay asked for cannot start (then `replay` is empty).
    QString replayProblem;
    // Options not understood, or given where they mean nothing; ignored.
    QStringList ignored;
};

SimulatorOptions parseSimulatorOptions(const QString &value);

} // namespace tavix::device

#pragma once

// The options of the simulated transmitter, as TAVIX_SIMULATOR gives them:
// a comma-separated list, each option a word ("unplugged", "changing",
// "loopfault"), "replay:<file>", "series:N", or "name=value"
// ("config=<file.qob>", "speed=N", "serial=<USB serial number>",
// "readbackfault=K", "unplugwrite=K"). Words are read in any case, file names as they stand; a file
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
    // "series:N": N transmitters, one after the other, serials SIM-S001 …
    // ("serial=" with nothing after it: none report one). The device at
    // position readBackFault keeps a written block with one byte changed;
    // the one at unplugOnWrite goes away when its write arrives. 0: none.
    int seriesCount = 0;
    int readBackFault = 0;
    int unplugOnWrite = 0;
    // Why the replay asked for cannot start (then `replay` is empty).
    QString replayProblem;
    // Options not understood, or given where they mean nothing; ignored.
    QStringList ignored;
};

SimulatorOptions parseSimulatorOptions(const QString &value);

// The serial number of the series' device at `position` (1-based): "SIM-S001".
QString seriesSerial(int position);

// A series asks for at most this many devices.
inline constexpr int MaxSeriesCount = 999;

} // namespace tavix::device

#pragma once

// Chooses the backend of the HID seam once at program start: the simulated
// transmitter when the environment variable TAVIX_SIMULATOR is set to a
// non-empty value other than "0", the real USB devices through hidapi
// otherwise. Options, comma-separated (simulatoroptions.h): "unplugged" (or
// "absent") starts it unplugged; "changing" lets its configuration change on
// its own a minute after the start, which the mismatch warning then shows;
// "loopfault" makes analog output 2 read 0,3 mA high, which the loop check
// finds; "serial=X" makes X its USB serial number (SIM-0001 unless given;
// "serial=" for a device that reports none); "replay:<file>" with
// "config=<file.qob>" and "speed=N" answers measurements with a recording
// (measurementreplay.h); "series:N" presents N transmitters one after the
// other (SIM-S001 …), with "readbackfault=K" and "unplugwrite=K" as faults
// of the K-th. The simulator never passes for real hardware: its
// manufacturer and product strings say "simulated", and the choice is
// logged, with whether the recording's checksums fit the configuration
// held, or why the replay does not start.

#include "device/hidport.h"

#include <memory>

namespace tavix::device {

inline constexpr char SimulatorVariable[] = "TAVIX_SIMULATOR";

bool simulatorSelected();
std::unique_ptr<HidPort> createPortFromEnvironment();

} // namespace tavix::device

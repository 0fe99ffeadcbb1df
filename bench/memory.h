/*
 * Reports the resident memory of the running process in megabytes: VmRSS from /proc/self/status on
 * Linux, the working set on Windows, and -1 where neither applies or the value cannot be read.
 */
#pragma once

// Resident memory of the benchmark's own process.

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <fstream>
#include <string>
#elif defined(Q_OS_WIN)
#include <windows.h>
#include <psapi.h>
#endif

// In MB, or -1 where unknown.
inline double residentMegabytes()
{
#if defined(Q_OS_LINUX)
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            // The status file gives VmRSS in kB, so 20480 becomes 20.0 MB.
            return kilobytes / 1024.0;
        }
        // Skips the rest of the line so that the next word read is the following line's key.
        status.ignore(1 << 12, '\n');
    }
    return -1;
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters{};
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return double(counters.WorkingSetSize) / (1024.0 * 1024.0);
    return -1;
#else
    return -1;
#endif
}

// How many of the machine's cores nobody else is using, read from the kernel's CPU time
// counters (/proc/stat) twice, a moment apart: the share of the time that went to neither the
// idle task nor waiting for input (user, nice, system, interrupts and time stolen by the host
// all count as busy) over that moment, times the number of processors it counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The machine-wide counters of /proc/stat's first line, in clock ticks since boot.
struct CpuTimes {
    std::uint64_t idle = 0;  // idle and iowait
    std::uint64_t total = 0; // every column up to steal (guest time is within user already)
    unsigned processors = 0; // the cpuN lines
};

// The counters of a /proc/stat text, or nothing when its first line is not the aggregate one.
std::optional<CpuTimes> parseCpuTimes(const std::string& text);

// The whole cores that stayed idle between two readings, rounded down (a core half busy is
// not free); the processors of after when no tick passed.
unsigned idleCoresBetween(const CpuTimes& before, const CpuTimes& after);

// idleCoresBetween two readings of /proc/stat 100 ms apart; nothing when it cannot be read.
std::optional<unsigned> measureIdleCores();

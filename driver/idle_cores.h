// How many of the machine's cores nobody else is using, read from the kernel's counters
// (/proc/stat) without waiting for them: the processors less the threads the kernel finds
// runnable (procs_running, this one's own thread aside), the fewest of a few readings a
// millisecond apart, so that a short-lived task does not count; and, once the process has
// run long enough for the CPU time counters to move, no more than the share of the time since
// the process started that went to neither the idle task nor waiting for input (user, nice,
// system, interrupts and time stolen by the host all count as busy, this process's own time
// aside), times the processors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The machine-wide counters of /proc/stat's first line, in clock ticks since boot.
struct CpuTimes {
    std::uint64_t idle = 0;  // idle and iowait
    std::uint64_t total = 0; // every column up to steal (guest time is within user already)
    unsigned processors = 0; // the cpuN lines
    unsigned running = 0;    // procs_running: runnable threads, 0 when the line is missing
};

// The counters of a /proc/stat text, or nothing when its first line is not the aggregate one.
std::optional<CpuTimes> parseCpuTimes(const std::string& text);

// The whole cores that stayed idle between two readings, rounded down (a core half busy is
// not free); the processors of after when no tick passed.
unsigned idleCoresBetween(const CpuTimes& before, const CpuTimes& after);

// The processors that the runnable threads of t leave free, one of them being the reader's.
unsigned idleCoresRunning(const CpuTimes& t);

// The idle cores now, as above; nothing when /proc/stat cannot be read.
std::optional<unsigned> measureIdleCores();

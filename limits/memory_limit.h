// The memory a run may still take: the smallest of what the machine has available, what the
// process's cgroup allows beyond its current use, and what the address-space and data limits
// leave beyond what the process already holds.
#pragma once

#include <string>

struct MemoryLimit {
    double bytes = 0;   // bytes the run may still take, 0 when nothing is left
    std::string reason; // which limit it is, e.g. "ulimit -v (RLIMIT_AS)"; empty when none
                        // could be read
};

// Reads MemAvailable from /proc/meminfo, memory.max and memory.current of the cgroup v2 and
// memory.limit_in_bytes and memory.usage_in_bytes of the cgroup v1 memory controller (on the
// process's own cgroup and each one above it), RLIMIT_AS and RLIMIT_DATA with the process's
// current sizes from /proc/self/status, and returns the smallest. Under RLIMIT_AS each
// further OpenMP thread also takes its stack and, while they fit, a malloc arena of 64 MiB.
MemoryLimit memoryLimit();

// Of room bytes of address space, what a team of threads leaves for the tableaux: less a stack
// of stackBytes for every thread but the first (0 when the stacks do not fit), then less
// 64 MiB for each of as many of their malloc arenas as fit in the rest.
double addressSpaceFree(double room, int threads, double stackBytes);

// The team of every parallel region when the user chose none. A pivot sweeps the float
// tableau's rows once, rows x columns entries; a team of t threads shares that sweep but every
// thread it holds costs the region a fixed time (waking it, handing it the entering row,
// joining it), about what one thread spends sweeping threadEntries entries. The time of a
// pivot, sweep / t + t x that cost, is least at t = sqrt(rows x columns / threadEntries), so
// the team is that, never more threads than the runtime's default nor than cores idle when
// the command started: a thread that shares its core with another process makes every region
// wait a time slice for it. The team never changes a result, only the time.
#pragma once

#include <cstdint>

// The entries of a sweep that cost, on one thread, what one more thread costs a region.
inline constexpr std::uint64_t threadEntries = 4096;

// The team for a pivot sweeping work entries: the largest t with t x t x threadEntries <= work,
// at most cores and at most idle, at least 1.
unsigned teamSize(unsigned cores, unsigned idle, std::uint64_t work);

// --threads N: N threads in every region from now on, whatever the work and the load.
void setUserTeam(unsigned threads);

// Sets the team for pivots on a float tableau of rows x columns, unless --threads was read or
// OMP_NUM_THREADS is set (then theirs stays), and the least sweep that opens a region with
// it (simplex/region_work.h): a pivot that sweeps less runs on the calling thread. The idle cores
// are read once, when the first region that could use more than one thread is about to open
// (simplex/region_work.h, deferTeamSettling), before any team of this process has run; a run
// whose work never reaches one does not read them.
void settleDefaultTeam(std::uint64_t rows, std::uint64_t columns);

// When a pivot opens its parallel region. By default every pivot does, with the runtime's
// team. A command that sizes the team itself may also set the least work worth a region: a
// pivot of a row update that measures its sweep (sweepWork) and sweeps less runs on the
// calling thread alone, since waking and joining the team would cost more than it shares.
// Which thread rewrites a row changes no result, so neither setting does.
#pragma once

#include <cstdint>

// Entries below which a measured sweep runs without a region; 0 (the default) opens one for
// every pivot.
void setLeastRegionWork(std::uint64_t entries);
std::uint64_t leastRegionWork();

// Whether work entries are worth a region of the team: work >= the least work, read after the
// team is settled (settleTeamBeforeRegion). Every gated region asks this before it opens.
bool worthRegion(std::uint64_t work);

// A settling of the team that the command leaves until a region is about to open: reading the
// machine's idle cores takes milliseconds, which a run whose work never reaches a region should
// not pay. The least work set meanwhile must be at most the one that settle leaves, so that no
// region that settle would allow is skipped. settle runs once, on the thread that opens the
// first region, outside any region; a later deferral replaces one not yet run.
void deferTeamSettling(void (*settle)());

// Runs the deferred settling, if one is waiting and no region is open; a region that opens
// whatever its work calls this first.
void settleTeamBeforeRegion();

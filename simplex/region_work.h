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

#include "simplex/region_work.h"

#include <omp.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> least{0};

// Written only outside regions, by the thread that opens them (a region may read it).
void (*pendingSettle)() = nullptr;

} // namespace

void setLeastRegionWork(std::uint64_t entries) { least.store(entries, std::memory_order_relaxed); }

std::uint64_t leastRegionWork() { return least.load(std::memory_order_relaxed); }

void deferTeamSettling(void (*settle)()) { pendingSettle = settle; }

void settleTeamBeforeRegion() {
    if (pendingSettle == nullptr || omp_in_parallel())
        return;
    void (*settle)() = pendingSettle;
    pendingSettle = nullptr;
    settle();
}

bool worthRegion(std::uint64_t work) {
    if (work < leastRegionWork())
        return false;
    settleTeamBeforeRegion();
    return work >= leastRegionWork();
}

#include "simplex/region_work.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> least{0};

} // namespace

void setLeastRegionWork(std::uint64_t entries) { least.store(entries, std::memory_order_relaxed); }

std::uint64_t leastRegionWork() { return least.load(std::memory_order_relaxed); }

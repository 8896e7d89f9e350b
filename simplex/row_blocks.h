// How rows are shared among the threads of a parallel region, everywhere in the engine: a
// list of rows is cut by position into equal contiguous blocks, one per thread (the block
// rule of an OpenMP static schedule without chunk size), so each row is written by exactly
// one thread and no result depends on the thread count.
#pragma once

#include <omp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simplex/region_work.h"

// Positions [begin, end) of a list of n entries for thread t of T: q = ceil(n / T), thread t
// takes t*q up to min(t*q + q, n), and none when t*q >= n.
inline void blockOf(std::size_t n, std::size_t t, std::size_t threads, std::size_t& begin,
                    std::size_t& end) {
    const std::size_t q = n / threads + (n % threads != 0 ? 1 : 0);
    begin = t * q;
    end = begin + q;
    if (begin > n)
        begin = n;
    if (end > n)
        end = n;
}

// This thread's block of a list of n entries, inside a parallel region.
inline void threadBlock(std::size_t n, std::size_t& begin, std::size_t& end) {
    blockOf(n, static_cast<std::size_t>(omp_get_thread_num()),
            static_cast<std::size_t>(omp_get_num_threads()), begin, end);
}

// f(list[p]) for every position p, in one parallel region of the default team, each thread
// over its block in ascending order.
template <class F> void forEachRowInBlocks(const std::vector<std::uint32_t>& list, F f) {
    settleTeamBeforeRegion();
#pragma omp parallel
    {
        std::size_t begin, end;
        threadBlock(list.size(), begin, end);
        for (std::size_t p = begin; p < end; ++p)
            f(list[p]);
    }
}

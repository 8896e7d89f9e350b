// The small blocks of GMP's numbers: distinct, aligned, reused once given back, and safe to
// give back on another thread than the one that took them.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "limits/small_blocks.h"

namespace {

TEST(SmallBlocks, DistinctAlignedAndReused) {
    if (smallBlockBytes == 0)
        GTEST_SKIP() << "every block is the allocator's own under AddressSanitizer";
    for (std::size_t size : {std::size_t(1), std::size_t(8), std::size_t(9), std::size_t(16)}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int k = 0; k < 20000; ++k) { // more than one chunk
            auto* b = static_cast<unsigned char*>(smallBlock(size));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::uint64_t), 0u);
            std::memset(b, k & 0xff, size);
            blocks.push_back(b);
        }
        EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (std::size_t k = 0; k < blocks.size(); ++k)
            ASSERT_EQ(blocks[k][size - 1], static_cast<unsigned char>(k & 0xff)) << k;
        // Given back, the last one is the next one taken.
        freeSmallBlock(blocks.back(), size);
        EXPECT_EQ(smallBlock(size), blocks.back());
        for (unsigned char* b : blocks)
            freeSmallBlock(b, size);
    }
}

// Blocks taken on the team's threads and given back on the calling one, then taken again
// there: no block is handed out twice.
TEST(SmallBlocks, GivenBackOnAnotherThread) {
    if (smallBlockBytes == 0)
        GTEST_SKIP() << "every block is the allocator's own under AddressSanitizer";
    const int threads = 4, each = 3000;
    std::vector<void*> taken(threads * each);
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
        for (int k = 0; k < each; ++k)
            taken[t * each + k] = smallBlock(16);
    }
    for (void* b : taken)
        freeSmallBlock(b, 16);
    std::set<void*> again;
    for (int k = 0; k < threads * each; ++k)
        EXPECT_TRUE(again.insert(smallBlock(16)).second);
    for (void* b : again)
        freeSmallBlock(b, 16);
}

} // namespace

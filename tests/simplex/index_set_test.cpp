#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simplex/index_set.h"

namespace {

std::vector<std::uint32_t> walk(const IndexSet& s) {
    std::vector<std::uint32_t> members;
    for (std::uint32_t i = s.first(); i != s.capacity; i = s.next(i))
        members.push_back(i);
    return members;
}

TEST(IndexSet, CapacityZeroIsEmpty) {
    IndexSet s(0);
    EXPECT_EQ(s.first(), 0u);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(walk(s).empty());
}

TEST(IndexSet, InsertEraseAreIdempotent) {
    IndexSet s(5);
    EXPECT_TRUE(s.empty());
    s.insert(3);
    s.insert(3);
    EXPECT_TRUE(s.contains(3));
    EXPECT_FALSE(s.contains(2));
    s.erase(2);
    EXPECT_EQ(walk(s), std::vector<std::uint32_t>{3});
    s.erase(3);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.first(), 5u);
}

// first and next scan several bytes at a time; members on both sides of every 8-byte
// boundary, and next from non-members, must give the same answers as a plain byte scan.
TEST(IndexSet, FirstAndNextMatchAPlainScan) {
    for (std::uint32_t cap : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 65u, 100u}) {
        for (std::uint32_t pattern = 0; pattern < 40; ++pattern) {
            SCOPED_TRACE(testing::Message() << "capacity " << cap << ", pattern " << pattern);
            IndexSet s(cap);
            std::vector<bool> ref(cap, false);
            // a deterministic scatter of members: sparse, dense, word edges, the last index
            for (std::uint32_t i = 0; i < cap; ++i) {
                bool in = ((i * 2654435761u + pattern * 40503u) >> 7) % (pattern % 5 + 2) == 0;
                if (pattern == 1)
                    in = (i == cap - 1);
                if (pattern == 2)
                    in = (i % 8 == 7 || i % 8 == 0);
                if (pattern == 3)
                    in = false;
                if (in) {
                    s.insert(i);
                    ref[i] = true;
                }
            }
            auto refNext = [&](std::uint32_t from) {
                for (std::uint32_t k = from; k < cap; ++k)
                    if (ref[k])
                        return k;
                return cap;
            };
            EXPECT_EQ(s.first(), refNext(0));
            EXPECT_EQ(s.empty(), refNext(0) == cap);
            for (std::uint32_t i = 0; i < cap; ++i)
                ASSERT_EQ(s.next(i), refNext(i + 1)) << "next(" << i << ")";
        }
    }
}

TEST(IndexSet, LastIndexAlone) {
    IndexSet s(10);
    s.insert(9);
    EXPECT_EQ(s.first(), 9u);
    EXPECT_EQ(s.next(9), 10u);
    EXPECT_EQ(s.next(8), 9u);
}

// The visit may erase the member it stands on, or one further on, which the walk then skips.
TEST(IndexSet, EraseDuringWalk) {
    IndexSet s(20);
    for (std::uint32_t i : {0u, 3u, 8u, 9u, 15u, 19u})
        s.insert(i);
    std::vector<std::uint32_t> visited;
    for (std::uint32_t i = s.first(); i != s.capacity; i = s.next(i)) {
        visited.push_back(i);
        s.erase(i);
        if (i == 8)
            s.erase(15);
    }
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{0, 3, 8, 9, 19}));
    EXPECT_TRUE(s.empty());
}

} // namespace

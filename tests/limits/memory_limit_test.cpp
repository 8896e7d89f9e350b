// What a team of threads leaves of an address-space limit: the stacks must fit or nothing is
// free; the arenas take 64 MiB each while they fit, and never leave a negative figure that
// could pass for "no limit".
#include <gtest/gtest.h>

#include "limits/memory_limit.h"

namespace {

constexpr double mib = 1024.0 * 1024.0;

TEST(AddressSpaceFree, LeavesWhatTheStacksAndTheArenasThatFitDoNot) {
    struct Case {
        const char* name;
        double room;
        int threads;
        double expected;
    };
    const double stack = 8 * mib;
    const Case cases[] = {
        {"one thread keeps it all", 500 * mib, 1, 500 * mib},
        {"room for every arena", 2000 * mib, 4, 2000 * mib - 3 * (8 + 64) * mib},
        // 500 - 7 x 8 = 444: six arenas of 64 fit, the seventh does not.
        {"arenas beyond the room", 500 * mib, 8, 444 * mib - 6 * 64 * mib},
        {"fourteen threads in 488 MiB", 488 * mib, 15, 376 * mib - 5 * 64 * mib},
        {"stacks beyond the room", 100 * mib, 15, 0},
        {"nothing left at all", -5 * mib, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(addressSpaceFree(c.room, c.threads, stack), c.expected);
    }
}

} // namespace

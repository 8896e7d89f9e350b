// The default team: the decision from cores, idle cores and a pivot's work, and the idle cores
// read from two snapshots of /proc/stat.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include <omp.h>

#include "driver/idle_cores.h"
#include "driver/team_size.h"
#include "simplex/region_work.h"

namespace {

TEST(TeamSize, CoresIdleAndWork) {
    struct Case {
        const char* name;
        unsigned cores, idle;
        std::uint64_t work;
        unsigned expected;
    };
    const std::uint64_t w = threadEntries;
    const Case cases[] = {
        {"no work", 15, 15, 0, 1},
        {"below two threads' cost", 15, 15, 4 * w - 1, 1},
        {"two threads", 15, 15, 4 * w, 2},
        {"just below three", 15, 15, 9 * w - 1, 2},
        {"200 x 400 on a quiet machine", 15, 15, 400 * 200, 4},
        {"400 x 800 on a quiet machine", 15, 15, 800 * 400, 8},
        {"800 x 1600: every core", 15, 15, 1600 * 800, 15},
        {"huge work stops at the cores", 15, 15, std::uint64_t(1) << 60, 15},
        {"400 x 800 with 14 busy cores", 15, 1, 800 * 400, 1},
        {"800 x 1600 with 10 busy cores", 15, 5, 1600 * 800, 5},
        {"no idle core still runs one", 15, 0, 1600 * 800, 1},
        {"idle above the runtime's default", 4, 15, 1600 * 800, 4},
        {"one core", 1, 1, 1600 * 800, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(teamSize(c.cores, c.idle, c.work), c.expected);
    }
}

int settlings = 0;
void countedSettle() {
    ++settlings;
    setLeastRegionWork(1000);
}

// The deferred settling runs once, before the first region whose work reaches the least work
// set meanwhile, and never from inside a region; its own least work then decides.
TEST(RegionWork, DeferredSettling) {
    settlings = 0;
    setLeastRegionWork(100);
    deferTeamSettling(countedSettle);
    EXPECT_FALSE(worthRegion(99));
    EXPECT_EQ(settlings, 0);
#pragma omp parallel num_threads(2)
    {
        if (omp_in_parallel()) {
            EXPECT_TRUE(worthRegion(500)); // inside a region: as the least work stands
        }
    }
    EXPECT_EQ(settlings, 0);
    EXPECT_FALSE(worthRegion(500)); // settles first: 500 < 1000
    EXPECT_EQ(settlings, 1);
    EXPECT_TRUE(worthRegion(1000));
    settleTeamBeforeRegion();
    EXPECT_EQ(settlings, 1);

    deferTeamSettling(countedSettle);
    settleTeamBeforeRegion(); // a region opened whatever its work
    EXPECT_EQ(settlings, 2);
    setLeastRegionWork(0);
}

// The aggregate line's columns: user nice system idle iowait irq softirq steal guest guest_nice.
std::string procStat(const std::string& aggregate, unsigned processors) {
    std::string text = "cpu  " + aggregate + "\n";
    for (unsigned k = 0; k < processors; ++k)
        text += "cpu" + std::to_string(k) + " 1 0 1 1 0 0 0 0 0 0\n";
    return text + "intr 1 2 3\nctxt 9\n";
}

TEST(IdleCores, TwoSnapshots) {
    struct Case {
        const char* name;
        std::string before, after;
        unsigned processors, expected;
    };
    const Case cases[] = {
        // 100 ticks of 4 processors in 0.25 s: 400 ticks in all.
        {"all idle", "10 0 10 100 0 0 0 0 0 0", "10 0 10 500 0 0 0 0 0 0", 4, 4},
        {"one core busy in user", "10 0 10 100 0 0 0 0 0 0", "110 0 10 400 0 0 0 0 0 0", 4, 3},
        {"iowait counts as idle", "10 0 10 100 0 0 0 0 0 0", "10 0 10 300 200 0 0 0 0 0", 4, 4},
        {"steal counts as busy", "10 0 10 100 0 0 0 0 0 0", "10 0 10 300 0 0 0 200 0 0", 4, 2},
        {"nice, system and interrupts are busy", "0 0 0 0 0 0 0 0 0 0",
         "50 50 50 200 0 25 25 0 0 0", 4, 2},
        {"guest time is within user", "0 0 0 0 0 0 0 0 0 0", "100 0 0 300 0 0 0 0 100 0", 4, 3},
        {"a core half busy is not free", "0 0 0 0 0 0 0 0 0 0", "50 0 0 350 0 0 0 0 0 0", 4, 3},
        {"no tick between", "10 0 10 100 0 0 0 0 0 0", "10 0 10 100 0 0 0 0 0 0", 4, 4},
        {"a kernel without guest columns", "0 0 0 0 0 0 0 0", "100 0 0 300 0 0 0 0", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CpuTimes> before = parseCpuTimes(procStat(c.before, c.processors));
        const std::optional<CpuTimes> after = parseCpuTimes(procStat(c.after, c.processors));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->processors, c.processors);
        EXPECT_EQ(idleCoresBetween(*before, *after), c.expected);
    }
}

// procs_running counts the reader's own thread: the others leave the rest of the processors.
TEST(IdleCores, RunnableThreads) {
    struct Case {
        const char* line;
        unsigned expected;
    };
    const Case cases[] = {
        {"procs_running 1\n", 4},
        {"procs_running 3\n", 2},
        {"procs_running 5\n", 0},
        {"procs_running 40\n", 0},
        {"", 4}, // an old kernel without the line: all free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<CpuTimes> t =
            parseCpuTimes(procStat("1 0 1 1 0 0 0 0 0 0", 4) + c.line + "procs_blocked 0\n");
        ASSERT_TRUE(t);
        EXPECT_EQ(idleCoresRunning(*t), c.expected);
    }
}

TEST(IdleCores, RefusedTexts) {
    for (const char* text : {"", "intr 1 2\n", "cpu0 1 2 3 4 5 6 7 8\n", "cpu 1 2 3\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseCpuTimes(text));
    }
}

// The kernel's own file reads: at most every processor idle.
TEST(IdleCores, ThisMachine) {
    const std::optional<unsigned> idle = measureIdleCores();
    ASSERT_TRUE(idle);
    EXPECT_LE(*idle, std::thread::hardware_concurrency());
}

} // namespace

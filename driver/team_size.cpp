#include "driver/team_size.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "driver/idle_cores.h"
#include "simplex/region_work.h"

unsigned teamSize(unsigned cores, unsigned idle, std::uint64_t work) {
    std::uint64_t byWork = 1;
    while ((byWork + 1) * (byWork + 1) * threadEntries <= work && byWork < cores)
        ++byWork;
    return std::max(1u, std::min({cores, idle, static_cast<unsigned>(byWork)}));
}

namespace {

bool userTeam = false;

// The runtime's own default, read before settleDefaultTeam first changes it.
unsigned runtimeCores() {
    static const unsigned cores = static_cast<unsigned>(std::max(1, omp_get_max_threads()));
    return cores;
}

// A sweep of w entries costs w alone and w / t + t x threadEntries with the team: the team
// pays from w = t^2 x threadEntries / (t - 1) on (a sparse pivot is far below). A region that
// follows a stretch of work on this thread alone finds the team asleep and costs several times
// what one right after another does: coldRegion times that.
std::uint64_t leastWorkFor(unsigned team) {
    constexpr std::uint64_t coldRegion = 4;
    return team == 1 ? std::numeric_limits<std::uint64_t>::max()
                     : coldRegion * team * team * threadEntries / (team - 1);
}

void applyTeam(unsigned team) {
    omp_set_num_threads(static_cast<int>(team));
    setLeastRegionWork(leastWorkFor(team));
}

std::optional<unsigned> idleCores;
bool idleRead = false;
std::uint64_t settledWork = 0;

// The deferred half of settleDefaultTeam: the idle cores, read once, bound the team.
void settleWithIdleCores() {
    if (!idleRead) {
        idleCores = measureIdleCores();
        idleRead = true;
    }
    const unsigned cores = runtimeCores();
    applyTeam(teamSize(cores, idleCores.value_or(cores), settledWork));
}

} // namespace

void setUserTeam(unsigned threads) {
    deferTeamSettling(nullptr);
    omp_set_num_threads(static_cast<int>(threads));
    userTeam = true;
}

void settleDefaultTeam(std::uint64_t rows, std::uint64_t columns) {
    if (userTeam || std::getenv("OMP_NUM_THREADS") != nullptr)
        return;
    const unsigned cores = runtimeCores();
    settledWork = rows * columns;
    if (teamSize(cores, cores, settledWork) == 1) {
        deferTeamSettling(nullptr);
        applyTeam(1);
        return;
    }
    if (idleRead) {
        settleWithIdleCores();
        return;
    }
    // Until a region is about to open: the team the work asks for, which bounds the settled
    // one (what a memory estimate reads), and the least work of the smallest team, which every
    // team of two or more asks at least (leastWorkFor grows with the team).
    omp_set_num_threads(static_cast<int>(teamSize(cores, cores, settledWork)));
    setLeastRegionWork(leastWorkFor(2));
    deferTeamSettling(settleWithIdleCores);
}

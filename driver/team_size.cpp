#include "driver/team_size.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "driver/idle_cores.h"
#include "simplex/region_work.h"

namespace {

bool userTeam = false;

} // namespace

unsigned teamSize(unsigned cores, unsigned idle, std::uint64_t work) {
    std::uint64_t byWork = 1;
    while ((byWork + 1) * (byWork + 1) * threadEntries <= work && byWork < cores)
        ++byWork;
    return std::max(1u, std::min({cores, idle, static_cast<unsigned>(byWork)}));
}

void setUserTeam(unsigned threads) {
    omp_set_num_threads(static_cast<int>(threads));
    userTeam = true;
}

void settleDefaultTeam(std::uint64_t rows, std::uint64_t columns) {
    if (userTeam || std::getenv("OMP_NUM_THREADS") != nullptr)
        return;
    // The runtime's own default, read before this function first changes it.
    static const unsigned cores = static_cast<unsigned>(std::max(1, omp_get_max_threads()));
    const std::uint64_t work = rows * columns;
    unsigned idle = cores;
    if (teamSize(cores, cores, work) > 1) {
        static const std::optional<unsigned> measured = measureIdleCores();
        idle = measured.value_or(cores);
    }
    const unsigned team = teamSize(cores, idle, work);
    omp_set_num_threads(static_cast<int>(team));
    // A sweep of w entries costs w alone and w / t + t x threadEntries with the team: the
    // team pays from w = t^2 x threadEntries / (t - 1) on (a sparse pivot is far below). A
    // region that follows a stretch of work on this thread alone finds the team asleep and
    // costs several times what one right after another does: coldRegion times that.
    constexpr std::uint64_t coldRegion = 4;
    setLeastRegionWork(team == 1 ? std::numeric_limits<std::uint64_t>::max()
                                 : coldRegion * team * team * threadEntries / (team - 1));
}

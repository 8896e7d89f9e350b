#include "driver/parameters.h"

#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

// One entry of a dense exact tableau: the mpq_t itself and the heap limb of its denominator,
// with the allocator's overhead.
constexpr double exactEntryBytes = 64;
constexpr double floatEntryBytes = 8;

struct Limit {
    const char* name;
    long low;
    long high;
};

bool within(const Limit& limit, long value, const std::string& program, std::ostream& err,
            const std::string& what) {
    if (value >= limit.low && value <= limit.high)
        return true;
    err << program << ": " << limit.name << " is " << value << ", but it must lie between "
        << what << std::endl;
    return false;
}

std::string range(long low, long high) {
    std::ostringstream s;
    s << low << " and " << high;
    return s.str();
}

}  // namespace

bool parseParams(const char* const texts[5], BenchParams& params, const std::string& program,
                 std::ostream& err) {
    long value[5];
    for (int k = 0; k < 5; ++k)
        value[k] = std::strtol(texts[k], nullptr, 10);
    const long maxUnsigned = std::numeric_limits<std::uint32_t>::max();
    const long maxSigned = std::numeric_limits<std::int32_t>::max();

    const Limit runs{"runs", 0, maxUnsigned};
    const Limit vars{"numVars", 0, maxUnsigned};
    const Limit constraints{"numConstraints", 0, maxUnsigned};
    if (!within(runs, value[0], program, err, range(runs.low, runs.high)) ||
        !within(vars, value[1], program, err, range(vars.low, vars.high)) ||
        !within(constraints, value[2], program, err, range(constraints.low, constraints.high)))
        return false;
    const long m = value[2];
    if (m == 0) {
        const Limit blocks{"numBlocks", 1, 1};
        if (!within(blocks, value[3], program, err, "1 and 1 when numConstraints is 0"))
            return false;
    } else {
        const Limit blocks{"numBlocks", 1, m};
        if (!within(blocks, value[3], program, err,
                    "1 and numConstraints (" + std::to_string(m) + ")"))
            return false;
    }
    const Limit rangeLimit{"range", 1, maxSigned};
    if (!within(rangeLimit, value[4], program, err, range(1, maxSigned)))
        return false;
    if (value[1] + m > maxUnsigned) {
        err << program << ": numVars + numConstraints is " << value[1] + m
            << ", but it must not exceed " << maxUnsigned << std::endl;
        return false;
    }
    params.runs = static_cast<std::uint32_t>(value[0]);
    params.numVars = static_cast<std::uint32_t>(value[1]);
    params.numConstraints = static_cast<std::uint32_t>(m);
    params.numBlocks = static_cast<std::uint32_t>(value[3]);
    params.range = static_cast<std::int32_t>(value[4]);

    // Only a run that will happen needs memory.
    double need = estimatedBytes(params.numVars, params.numConstraints);
    double have = physicalMemoryBytes();
    if (params.runs > 0 && have > 0 && need > have) {
        const double gib = 1024.0 * 1024.0 * 1024.0;
        std::ostringstream line;
        line.precision(3);
        line << program << ": a problem of " << params.numVars << " variables and "
             << params.numConstraints << " constraints needs about " << need / gib
             << " GiB of memory, but this machine has " << have / gib << " GiB";
        err << line.str() << std::endl;
        return false;
    }
    return true;
}

// n = numVars + numConstraints variables: an n x n tableau in each engine, an n x m
// multiplier matrix in the exact one, and m constraint expressions of n coefficients each.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints) {
    double n = static_cast<double>(numVars) + numConstraints;
    double m = numConstraints;
    return n * n * (exactEntryBytes + floatEntryBytes) + 2 * n * m * exactEntryBytes;
}

double physicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

// mem_probe what numVars numConstraints numBlocks range
//
// Resident memory of one engine, measured inside the process: generates the first problem
// lrabench generates for these arguments, then builds
//   float   a float engine with every row (numVars + numConstraints)^2 doubles,
//   exact   an exact engine with every row and its alphaRows, n^2 + n*m rationals,
//   solve   a whole hybrid solver, and runs every block as lrabench does,
// and prints, in KiB, the resident size before and after the build and the peak of the
// process. Run each in its own process: memory freed back to malloc is not returned.
//
// Built by bench/memory.py against the libraries of a build directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"

namespace {

// The value of a "VmRSS:" or "VmHWM:" line of /proc/self/status, in KiB.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0)
            return std::strtol(line.c_str() + len, nullptr, 10);
    return -1;
}

void report(const char* what, long before, long after) {
    std::cout << what << " rss_before_kb=" << before << " rss_after_kb=" << after
              << " hwm_kb=" << statusKb("VmHWM:") << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: mem_probe float|exact|solve numVars numConstraints numBlocks range"
                  << std::endl;
        return 2;
    }
    const std::string what = argv[1];
    const auto numVars = static_cast<std::uint32_t>(std::strtol(argv[2], nullptr, 10));
    const auto numConstraints = static_cast<std::uint32_t>(std::strtol(argv[3], nullptr, 10));
    const auto numBlocks = static_cast<std::uint32_t>(std::strtol(argv[4], nullptr, 10));
    const auto range = static_cast<std::int32_t>(std::strtol(argv[5], nullptr, 10));
    Problem p = generate(numVars, numConstraints, numBlocks, range);
    const long before = statusKb("VmRSS:");
    if (what == "float") {
        FloatSimplex engine(p.names);
        addConstraintRows(engine, p, [](const LinearExpr<Rational>& e) { return toFloat(e); });
        report("float", before, statusKb("VmRSS:"));
    } else if (what == "exact") {
        ExactSimplex engine(p.names, numVars);
        addConstraintRows(engine, p);
        report("exact", before, statusKb("VmRSS:"));
    } else if (what == "solve") {
        HybridSolver solver(p.names, numVars);
        addConstraintRows(solver, p);
        const long built = statusKb("VmRSS:");
        forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) {
            for (std::uint32_t k = first; k < end; ++k)
                solver.assertUpper(numVars + k, slackBound(p.constraints[k]));
            solver.check();
        });
        std::cout << "built rss_kb=" << built << std::endl;
        report("solve", before, statusKb("VmRSS:"));
    } else {
        std::cerr << "mem_probe: unknown " << what << std::endl;
        return 2;
    }
    return 0;
}

// solve_build [--rule bland|greedy|steepest] FILE...
//
// What building the engines costs lrabench-solve: each file is run as lrabench-solve --stats
// runs it (the answers on standard output, the three statistics lines on standard error),
// then one more line on standard error gives the builds of the engines (new engines, their
// rows and bounds, the carried basis) and their wall-clock seconds beside the whole run's:
//     FILE: 1 build in 0.012345 s (largest 0.012345 s) of a run of 0.174000 s
// The team of the parallel regions is the runtime's: set OMP_NUM_THREADS (1 for figures that
// compare). bench/solve_scripts.py writes the scripts of the shapes that builds depend on.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "simplex/pivot_rule.h"
#include "solve/solve_file.h"

int main(int argc, char** argv) {
    SolveOptions o;
    o.stats = true;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--rule") {
        if (!parseRule(argv[2], o.script.rule)) {
            std::fprintf(stderr, "solve_build: no rule %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: solve_build [--rule bland|greedy|steepest] FILE...\n");
        return 2;
    }
    std::uint64_t builds = 0;
    double seconds = 0, largest = 0;
    o.script.built = [&](double s) {
        ++builds;
        seconds += s;
        largest = std::max(largest, s);
    };
    for (int k = first; k < argc; ++k) {
        builds = 0;
        seconds = largest = 0;
        const auto start = std::chrono::steady_clock::now();
        const int status = solveFile(o, argv[k]);
        const double run =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout.flush();
        std::fprintf(stderr, "%s: %llu build%s in %.6f s (largest %.6f s) of a run of %.6f s\n",
                     argv[k], static_cast<unsigned long long>(builds), builds == 1 ? "" : "s",
                     seconds, largest, run);
        if (status != 0)
            return status;
    }
    return 0;
}

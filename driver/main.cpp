// lrabench runs numVars numConstraints numBlocks range
//
// Generates runs random problems and solves each block by block with the hybrid solver:
// one line "true" or "false" per block on standard output, the pivot counters and phase
// times of every run on standard error. Any other number of arguments ends with status 2
// and prints nothing.
#include <cstdlib>

#include "driver/bench_command.h"
#include "driver/run_problem.h"

int main(int argc, char** argv) {
    if (argc != 6)
        std::exit(2);
    return runBenchmark("lrabench", argv + 1, [](const Problem& p) { runProblem(p); });
}

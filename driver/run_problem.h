// One run of the benchmark over a generated problem: a new solver, every constraint's row,
// then per block the asserts, a check and one result line ("true" or "false") on standard
// output, and at the end the solver's statistics on standard error.
#pragma once

#include <ostream>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"

struct RunOptions {
    CheckMode mode = CheckMode::Hybrid;  // how every check is made
    std::ostream* stateDump = nullptr;   // when set, the solver's state after every result line
};

void runProblem(const Problem& problem, const RunOptions& options = RunOptions());

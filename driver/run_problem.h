// One run of the benchmark over a generated problem: a new solver, every constraint's row,
// then per block the asserts, a check and one result line ("true" or "false") on standard
// output, and at the end the solver's statistics on standard error. A result line or state
// dump that cannot be written ends the process with status 1 and one line naming the reason.
#pragma once

#include <ostream>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"

struct RunOptions {
    CheckMode mode = CheckMode::Hybrid; // how every check is made
    std::ostream* stateDump = nullptr;  // when set, the solver's state after every result line
};

void runProblem(const Problem& problem, const RunOptions& options = RunOptions());

// One run of the benchmark over a generated problem: a new solver, every constraint's row,
// then per block the asserts, a check and one result line ("true" or "false") on standard
// output, and at the end the solver's statistics on standard error. A result line or state
// dump that cannot be written ends the process with status 1 and one line naming the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"

struct RunOptions {
    CheckMode mode = CheckMode::Hybrid;  // how every check is made
    ExactSide side = ExactSide::Tableau; // which exact engine answers
    PivotRule rule = PivotRule::Bland;   // the pivot rule of both engines
    bool reportRule = false;             // one line on the rule after the statistics
    std::ostream* stateDump = nullptr;   // when set, the solver's state after every result line
    // When set, called after every result line (and state dump) with the solver, the number
    // of constraints asserted so far and the answer just printed.
    std::function<void(const HybridSolver&, std::uint32_t asserted, bool result)> afterCheck;
};

void runProblem(const Problem& problem, const RunOptions& options = RunOptions());

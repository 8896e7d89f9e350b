#include "driver/run_problem.h"

#include <iostream>

#include "driver/failure.h"
#include "hybrid/dump.h"
#include "hybrid/stats.h"

// A strict constraint expr < c becomes the upper bound c - epsilon, (c, -1), on its slack
// variable; a non-strict one the bound (c, 0). No lower bound is ever asserted.
void runProblem(const Problem& problem, const RunOptions& options) {
    HybridSolver solver(problem.names, problem.numVars, options.mode);
    const std::uint32_t m = static_cast<std::uint32_t>(problem.constraints.size());
    for (std::uint32_t i = 0; i < m; ++i)
        solver.addRow(problem.numVars + i, problem.constraints[i].expr);
    std::uint32_t k = 0;
    for (std::uint32_t size : problem.blockSizes) {
        for (std::uint32_t n = 0; n < size; ++n, ++k) {
            const Constraint& c = problem.constraints[k];
            ExactBound bound(EpsValue<Rational>(c.bound, Rational(c.strict ? -1 : 0)), false);
            solver.assertUpper(problem.numVars + k, bound);
        }
        bool result = solver.check();
        std::cout << std::boolalpha << result << std::endl;
        checkWritten(std::cout, "standard output");
        if (options.stateDump) {
            *options.stateDump << solver;
            checkWritten(*options.stateDump, "standard output");
        }
    }
    printStats(solver, std::cerr);
}

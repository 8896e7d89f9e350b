#include "driver/run_problem.h"

#include <iostream>

#include "hybrid/dump.h"
#include "hybrid/stats.h"
#include "limits/failure.h"

// Every constraint is asserted as the upper bound slackBound on its slack variable; no lower
// bound is ever asserted.
void runProblem(const Problem& problem, const RunOptions& options) {
    HybridSolver solver(problem.names, problem.numVars, options.mode, options.side);
    solver.setRule(options.rule);
    // A state dump prints the float rows, the signs of their zeros too: the dense sweep's.
    solver.floatSimplex.rowUpdate.denseSweep = options.stateDump != nullptr;
    addConstraintRows(solver, problem);
    forEachBlock(problem, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t k = first; k < end; ++k)
            solver.assertUpper(problem.numVars + k, slackBound(problem.constraints[k]));
        bool result = solver.check();
        std::cout << std::boolalpha << result << std::endl;
        checkWritten(std::cout, "standard output");
        if (options.stateDump) {
            *options.stateDump << solver;
            checkWritten(*options.stateDump, "standard output");
        }
        if (options.afterCheck) {
            options.afterCheck(solver, end, result);
            checkWritten(std::cout, "standard output");
        }
    });
    printStats(solver, std::cerr);
    if (options.reportRule)
        printRuleStats(solver, std::cerr);
}

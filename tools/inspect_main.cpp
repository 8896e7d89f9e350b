// lrabench-inspect [--rule NAME] runs numVars numConstraints numBlocks range
//
// The benchmark with everything in view: for every run, the generated problem in its text
// form, then after every block's result line the complete state of the solver.
#include <iostream>
#include <string>

#include "driver/bench_command.h"
#include "driver/rule_options.h"
#include "driver/run_problem.h"
#include "limits/failure.h"
#include "problem/print.h"

namespace {

const char* const about =
    "Runs the same benchmark as lrabench, with the same arguments and the same problems,\n"
    "and shows what the solver does. For every run it writes to standard output:\n"
    "  - the generated problem: the number of blocks, then each block in braces, one\n"
    "    constraint per line as a prefix expression, e.g. (< (+ (* 3 a)(* -2 c))5);\n"
    "  - for every block, the result line (true or false) and then the state of both\n"
    "    engines after that block's check: each variable's row or 'is nonbasic', every\n"
    "    bound and value as an epsilon number, the broken variables and the two flags.\n"
    "The pivot counters and phase times go to standard error, as with lrabench.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    RunOptions options;
    options.stateDump = &std::cout;
    const CommandLine line{"lrabench-inspect",
                           benchOperands,
                           about,
                           {ruleOption(options.rule, "both engines", &options.reportRule)},
                           parameterHelp};
    return benchCommandMain(line, argc, argv, [&](const Problem& p) {
        std::cout << p;
        checkWritten(std::cout, "standard output");
        runProblem(p, options);
    });
}

// lrabench-exact [--rule NAME] runs numVars numConstraints numBlocks range
//
// The exact-only baseline: the same problems and the same output as lrabench, but every
// check is the exact engine's own, from its own basis. The float engine never runs, so its
// counters print as 0; the checks' time is reported as checkTimeQ.
#include "driver/bench_command.h"
#include "driver/rule_options.h"
#include "driver/run_problem.h"

namespace {

const char* const about =
    "Generates the same problems as lrabench with the same arguments and prints the same\n"
    "lines, but solves them with the exact rational engine alone: no float search and no\n"
    "basis transfer. Run it beside lrabench to see what the float engine saves. The result\n"
    "lines are identical; FLOAT SIMPLEX counters are 0 and all check time is checkTimeQ.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    RunOptions options;
    options.mode = CheckMode::ExactOnly;
    const CommandLine line{"lrabench-exact",
                           benchOperands,
                           about,
                           {ruleOption(options.rule, "the exact engine", &options.reportRule)},
                           parameterHelp};
    return benchCommandMain(line, argc, argv, [&](const Problem& p) { runProblem(p, options); });
}

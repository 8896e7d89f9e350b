// lrabench-run [--rule NAME] [--threads N] runs numVars numConstraints numBlocks range
//
// lrabench with the pivot rule as a choice: the same problems, checks, result lines and
// statistics, both engines pivoting by the rule given (Bland's by default), and after each
// run's statistics one line on the rule's pivots.
#include "driver/bench_command.h"
#include "driver/rule_options.h"
#include "driver/run_problem.h"
#include "driver/team_size.h"

namespace {

const char* const about =
    "Runs the benchmark of lrabench, with the same arguments, limits, problems and lines, under\n"
    "a pivot rule of your choice. The result lines are always those of lrabench: the exact\n"
    "engine gives every answer, whatever the rule. With --rule bland (the default) the\n"
    "statistics lines are lrabench's too, pivot counts included; under every rule but bland\n"
    "the exact engine installs the float basis by factorizing it, without exchange pivots.\n"
    "After each run's three statistics lines comes one more:\n"
    "  RULE NAME: float F pivots by the rule and B by bland after S switches, exact ...\n"
    "counting each engine's check pivots (its pivot+update) made by the rule and made by\n"
    "Bland's rule after the rule gave way to it, and the checks in which it did so (after\n"
    "1000 + 10 x (numVars + numConstraints) repeated leaving variables in one check).\n"
    "\n"
    "bland: the smallest broken basic variable leaves, the smallest suitable one enters;\n"
    "greedy: the largest violation leaves, the partner of the largest |coefficient| enters;\n"
    "steepest: as greedy, with each violation weighed by its row's norm (dual steepest edge).\n"
    "pivot-rules.md among the installed documents (share/doc/lrabench/docs) tells how they\n"
    "end and what they cost. lrabench-exact, -inspect and -certify take --rule too.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    RunOptions options;
    options.reportRule = true; // the rule line after every run, Bland's too
    const CommandLine line{
        "lrabench-run",
        benchOperands,
        about,
        {ruleOption(options.rule, "both engines", &options.reportRule), threadsOption()},
        parameterHelp};
    // Greedy and steepest verify the float basis by factorizing it (docs/exact-factorized.md).
    const auto factorized = [&] { return exactSideFor(options.rule) == ExactSide::Factorized; };
    return benchCommandMain(line, argc, argv, factorized, [&](const Problem& p) {
        // A pivot sweeps the float tableau's basic rows, one per constraint, over the
        // problem variables.
        settleDefaultTeam(p.constraints.size(), p.numVars);
        options.side = exactSideFor(options.rule);
        runProblem(p, options);
    });
}

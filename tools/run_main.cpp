// lrabench-run [--rule NAME] [--threads N] runs numVars numConstraints numBlocks range
//
// lrabench with the pivot rule as a choice: the same problems, checks, result lines and
// statistics, both engines pivoting by the rule given (Bland's by default), and after each
// run's statistics one line on the rule's pivots.
#include <iostream>
#include <string>

#include "driver/rule_command.h"

namespace {

const char* const about =
    "usage: lrabench-run [--rule NAME] [--threads N] runs numVars numConstraints numBlocks range\n"
    "\n"
    "Runs the benchmark of lrabench, with the same arguments, limits, problems and lines, under\n"
    "a pivot rule of your choice. The result lines are always those of lrabench: the exact\n"
    "engine gives every answer, whatever the rule. With --rule bland (the default) the\n"
    "statistics lines are lrabench's too, pivot counts included; under greedy and steepest\n"
    "the exact engine installs the float basis by factorizing it, without exchange pivots.\n"
    "After each run's three statistics lines comes one more:\n"
    "  RULE NAME: float F pivots by the rule and B by bland after S switches, exact ...\n"
    "counting each engine's check pivots (its pivot+update) made by the rule and made by\n"
    "Bland's rule after the rule gave way to it, and the checks in which it did so (after\n"
    "1000 + 10 x (numVars + numConstraints) repeated leaving variables in one check).\n"
    "Options:\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    const std::string help = std::string(about) + ruleHelp + threadsHelp + "\n" + parameterHelp;
    RunOptions options;
    return ruleCommandMain(std::vector<const char*>(argv + 1, argv + argc), "lrabench-run",
                           help.c_str(), RuleCommand{true, true, true}, options,
                           [&](const Problem& p) { runProblem(p, options); });
}

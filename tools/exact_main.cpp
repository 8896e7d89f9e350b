// lrabench-exact [--rule NAME] runs numVars numConstraints numBlocks range
//
// The exact-only baseline: the same problems and the same output as lrabench, but every
// check is the exact engine's own, from its own basis. The float engine never runs, so its
// counters print as 0; the checks' time is reported as checkTimeQ.
#include <iostream>

#include <string>

#include "driver/rule_command.h"

namespace {

const char* const about =
    "usage: lrabench-exact [--rule NAME] runs numVars numConstraints numBlocks range\n"
    "\n"
    "Generates the same problems as lrabench with the same arguments and prints the same\n"
    "lines, but solves them with the exact rational engine alone: no float search and no\n"
    "basis transfer. Run it beside lrabench to see what the float engine saves. The result\n"
    "lines are identical; FLOAT SIMPLEX counters are 0 and all check time is checkTimeQ.\n"
    "\n";

} // namespace

int main(int argc, char** argv) {
    const std::string help = std::string(about) + ruleHelp;
    RunOptions options;
    options.mode = CheckMode::ExactOnly;
    return ruleCommandMain(std::vector<const char*>(argv + 1, argv + argc), "lrabench-exact",
                           help.c_str(), RuleCommand{}, options,
                           [&](const Problem& p) { runProblem(p, options); });
}

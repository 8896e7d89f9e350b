// The command line of the companion commands that take a pivot rule: options before the five
// arguments, each with its value (the last of a repeated option counts),
//     --rule NAME     the rule of both engines (bland, greedy, steepest; bland by default)
//     --threads N     the team of every parallel region, as OMP_NUM_THREADS=N (lrabench-run)
// then helpOrWrongCount with the synopsis "[--rule NAME] [--threads N] runs ..." and
// runBenchmark. A bad value gives one line on standard error and status 2, before anything
// is generated.
#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run_problem.h"

struct RuleCommand {
    bool threadsOption = false;  // --threads N is accepted
    bool alwaysReport = false;   // the rule line after every run even without --rule
    bool factorizedSide = false; // a rule other than bland runs on the factorized exact side
};

// Fills options.rule, options.reportRule (a rule given, or alwaysReport) and, with
// factorizedSide, options.side before the first run; action reads options as it stands then.
int ruleCommandMain(const std::vector<const char*>& args, const std::string& program,
                    const char* help, const RuleCommand& command, RunOptions& options,
                    const RunAction& action);

// The options' lines of a command's help.
extern const char* const ruleHelp;
extern const char* const threadsHelp;

// The options of the companion commands that take a pivot rule (lrabench-run, -exact,
// -inspect, -certify), as entries of their option tables:
//     --rule NAME     the rule of the engines (bland, greedy, steepest; bland by default)
//     --threads N     the team of every parallel region, as OMP_NUM_THREADS=N (lrabench-run)
// A bad value refuses the command line with one line naming it, before anything is generated.
#pragma once

#include "driver/command_line.h"
#include "driver/run_problem.h"

// --rule NAME: sets options.rule and options.reportRule (the rule line after every run's
// statistics); engines names, in the help, the engines that pivot by it.
Option ruleOption(RunOptions& options, const char* engines);

// --threads N: N from 1 to 4096, given to omp_set_num_threads as it is read.
Option threadsOption();

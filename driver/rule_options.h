// The options of the companion commands that take a pivot rule (lrabench-run, -exact,
// -inspect, -certify, -solve), as entries of their option tables:
//     --rule NAME     the rule of the engines (bland, greedy, steepest)
//     --threads N     the team of every parallel region, as OMP_NUM_THREADS=N (lrabench-run,
//                     lrabench-solve); without either, driver/team_size.h sizes the team
// A bad value refuses the command line with one line naming it, before anything is generated.
#pragma once

#include "driver/command_line.h"
#include "simplex/pivot_rule.h"

// --rule NAME: sets rule, and *reportRule when given (the command then prints one line on
// the rule after every run's statistics); engines names, in the help, the engines that pivot
// by it, and defaultRule the rule they follow without it.
Option ruleOption(PivotRule& rule, const char* engines, bool* reportRule = nullptr,
                  PivotRule defaultRule = PivotRule::Bland);

// --threads N: N from 1 to 4096, the team of every region from when it is read (setUserTeam).
Option threadsOption();

// The commands that take lrabench's five arguments, runs numVars numConstraints numBlocks
// range: lrabench itself, whose command line is those five and nothing else, and the companion
// commands, which read options of their own around them (driver/command_line.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/parameters.h"
#include "problem/problem.h"

// What a command does with each generated problem.
using RunAction = std::function<void(const Problem&)>;

// Checks the parameters (status 2 with one line on standard error when a value is outside its
// limits), then generates and hands over runs problems in turn. Status 0 after the last run;
// a failed allocation, of GMP's numbers as of anything else, ends with one line on standard
// error and status 1 (limits/failure.h).
// factorized: the memory estimate is that of the factorized exact side.
int runBenchmark(const std::string& program, const char* const texts[5], const RunAction& action,
                 bool factorized = false);

// The operands of a companion's usage line, and its help on them, one line each.
extern const char* const benchOperands;
extern const char* const parameterHelp;

// readCommandLine, then exactly five operands: any other count is refused with one line
// naming the count. Returns the status to end with, or nothing with texts holding the five.
std::optional<int> readBenchCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                        std::vector<std::string>& texts);

// readBenchCommandLine, then runBenchmark on the five, with a line of progress on standard
// error while each check runs when that is a terminal (hybrid/progress_meter.h).
int benchCommandMain(const CommandLine& line, int argc, const char* const* argv,
                     const RunAction& action);
// The same; factorized tells, once the options are read, whether the runs are on the
// factorized exact side (for the memory estimate).
int benchCommandMain(const CommandLine& line, int argc, const char* const* argv,
                     const std::function<bool()>& factorized, const RunAction& action);

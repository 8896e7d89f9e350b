// The command line shared by lrabench and its companion commands: exactly five integers,
// runs numVars numConstraints numBlocks range, then the loop over runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/parameters.h"
#include "problem/problem.h"

// What a command does with each generated problem.
using RunAction = std::function<void(const Problem&)>;

// Checks the parameters (status 2 with one line on standard error when a value is outside its
// limits), then generates and hands over runs problems in turn. Status 0 after the last run;
// a failed allocation, of GMP's numbers as of anything else, ends with one line on standard
// error and status 1 (driver/failure.h).
// factorized: the memory estimate is that of the factorized exact side.
int runBenchmark(const std::string& program, const char* const texts[5], const RunAction& action,
                 bool factorized = false);

// The synopsis of every command after its name.
extern const char* const benchSynopsis;

// The five arguments as a command's help lists them, one line each.
extern const char* const parameterHelp;

// What a companion command does before reading its five arguments: "--help" (or "-h") alone
// prints help on standard output and gives status 0; any count other than five prints
// "usage: PROGRAM SYNOPSIS (see --help)" on standard error and gives status 2; five arguments
// give no status. args excludes the program name.
std::optional<int> helpOrWrongCount(const std::vector<const char*>& args,
                                    const std::string& program, const std::string& synopsis,
                                    const char* help);

// The command line of a companion command: helpOrWrongCount with benchSynopsis, then
// runBenchmark.
int commandMain(const std::vector<const char*>& args, const std::string& program, const char* help,
                const RunAction& action);

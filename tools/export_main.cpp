// lrabench-export [-o DIR] runs numVars numConstraints numBlocks range
//
// Writes the problems lrabench generates for the same arguments as SMT-LIB 2 scripts, one
// incremental script per run, for any other solver to answer: into DIR as run-0001.smt2,
// run-0002.smt2, ..., or to standard output when there is a single run. Every argument is
// checked, and the directory made, before the first problem is generated; the first script
// that cannot be written ends the command.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "driver/command_line.h"
#include "driver/failure.h"
#include "problem/smtlib.h"
#include "tools/export_files.h"

namespace {

const char* const program = "lrabench-export";

const char* const help =
    "usage: lrabench-export [-o DIR] runs numVars numConstraints numBlocks range\n"
    "\n"
    "Writes the problems that lrabench generates for the same five arguments as SMT-LIB 2\n"
    "scripts in logic QF_LRA, one incremental script per run: the problem variables declared\n"
    "as Real, every constraint asserted in block order with its own operator (< or <=) and\n"
    "integers written as SMT-LIB 2 wants them (-3 as (- 3)), and one (check-sat) after every\n"
    "block. Any SMT-LIB 2 solver then answers one line per block, sat where lrabench prints\n"
    "true and unsat where it prints false, e.g.\n"
    "    lrabench-export 1 3 5 2 4 | z3 -in\n"
    "    lrabench-export 1 3 5 2 4 | cvc5 --incremental --lang smt2\n"
    "\n"
    "  -o DIR   write run-0001.smt2, run-0002.smt2, ... into DIR (created if missing),\n"
    "           the number padded to the width of runs; DIR may not already hold run-*\n"
    "           files. Without -o, or with -o -, the script goes to standard output,\n"
    "           which needs runs <= 1.\n"
    "\n"
    "The five arguments and their limits are those of lrabench. Status 0 when every script\n"
    "is written; 2, with one line on standard error and nothing written, for a wrong\n"
    "argument, a second run without -o or a directory that cannot be used; 1, with one line\n"
    "naming the reason, when a script cannot be written: the command stops there and leaves\n"
    "no partial script.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    std::string dir;
    bool toDir = false;
    if (args.size() >= 2 && std::string(args[0]) == "-o") {
        dir = args[1];
        toDir = dir != "-";
        args.erase(args.begin(), args.begin() + 2);
    }
    if (std::optional<int> status =
            helpOrWrongCount(args, program, std::string("[-o DIR] ") + benchSynopsis, help))
        return *status;
    // What decides between writing and refusing comes first, so a refusal leaves no trace.
    BenchParams params;
    if (!parseParams(args.data(), params, program, std::cerr))
        return 2;
    if (!toDir && params.runs > 1) {
        std::cerr << program << ": " << params.runs << " runs need an output directory: give -o DIR"
                  << std::endl;
        return 2;
    }
    const std::string refusal = toDir ? prepareOutputDirectory(dir) : "";
    if (!refusal.empty()) {
        std::cerr << program << ": cannot use directory '" << dir << "': " << refusal << std::endl;
        return 2;
    }
    std::uint32_t run = 0;
    return runBenchmark(program, args.data(), [&](const Problem& p) {
        ++run;
        if (!toDir) {
            writeSmtLib(std::cout, p);
            std::cout.flush();
            checkWritten(std::cout, "standard output");
            return;
        }
        const std::string path = dir + "/" + runFileName(run, params.runs, "smt2");
        std::ostringstream script;
        writeSmtLib(script, p);
        const std::string error = writeNewFile(path, script.str());
        if (!error.empty()) {
            std::cerr << program << ": cannot write " << path << ": " << error << std::endl;
            std::exit(1);
        }
    });
}

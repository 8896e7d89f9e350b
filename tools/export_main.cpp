// lrabench-export [-o DIR] runs numVars numConstraints numBlocks range
//
// Writes the problems lrabench generates for the same arguments as SMT-LIB 2 scripts, one
// incremental script per run, for any other solver to answer: into DIR as run-0001.smt2,
// run-0002.smt2, ..., or to standard output when there is a single run. Every argument is
// checked, and the directory made, before the first problem is generated.
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "driver/command_line.h"
#include "problem/smtlib.h"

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
    "  -o DIR   write run-0001.smt2, run-0002.smt2, ... into DIR (created if missing);\n"
    "           without it the script goes to standard output, which needs runs <= 1.\n"
    "\n"
    "The five arguments and their limits are those of lrabench. Status 0 when every script\n"
    "is written; 2, with one line on standard error and nothing written, for a wrong\n"
    "argument, a second run without -o or a directory that cannot be made; 1 when a script\n"
    "cannot be written.\n";

// File name of run number run (counted from 1) in the output directory.
std::string scriptName(std::uint32_t run) {
    std::ostringstream name;
    name << "run-" << std::setw(4) << std::setfill('0') << run << ".smt2";
    return name.str();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    std::string dir;
    bool toDir = false;
    if (args.size() >= 2 && std::string(args[0]) == "-o") {
        dir = args[1];
        toDir = true;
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
        std::cerr << program << ": " << params.runs
                  << " runs need an output directory: give -o DIR" << std::endl;
        return 2;
    }
    if (toDir) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error || !std::filesystem::is_directory(dir)) {
            std::cerr << program << ": cannot create directory '" << dir
                      << "': " << (error ? error.message() : "a file of that name exists")
                      << std::endl;
            return 2;
        }
    }
    std::uint32_t run = 0;
    bool failed = false;
    int status = runBenchmark(program, args.data(), [&](const Problem& p) {
        ++run;
        if (failed)
            return;
        if (!toDir) {
            writeSmtLib(std::cout, p);
            std::cout.flush();
            if (!std::cout) {
                std::cerr << program << ": cannot write to standard output" << std::endl;
                failed = true;
            }
            return;
        }
        std::filesystem::path path = std::filesystem::path(dir) / scriptName(run);
        std::ofstream out(path);
        writeSmtLib(out, p);
        out.close();
        if (!out) {
            std::cerr << program << ": cannot write " << path.string() << std::endl;
            failed = true;
        }
    });
    return failed ? 1 : status;
}

// lrabench-export [-o DIR] runs numVars numConstraints numBlocks range
//
// Writes the problems lrabench generates for the same arguments as SMT-LIB 2 scripts, one
// incremental script per run, for any other solver to answer: into DIR as run-0001.smt2,
// run-0002.smt2, ..., or to standard output when there is a single run.
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "driver/bench_main.h"
#include "problem/smtlib.h"

namespace {

const char* const help =
    "usage: lrabench-export [-o DIR] runs numVars numConstraints numBlocks range\n"
    "\n"
    "Writes the problems that lrabench generates for the same five arguments as SMT-LIB 2\n"
    "scripts in logic QF_LRA, one incremental script per run: the problem variables declared\n"
    "as Real, every constraint asserted in block order, and one (check-sat) after every\n"
    "block. A solver answers one line per block, sat where lrabench prints true and unsat\n"
    "where it prints false, e.g.\n"
    "    lrabench-export 1 3 5 2 4 | z3 -in\n"
    "    lrabench-export 1 3 5 2 4 | cvc5 --incremental --lang smt2\n"
    "\n"
    "  -o DIR   write run-0001.smt2, run-0002.smt2, ... into DIR (created if missing);\n"
    "           without it the script goes to standard output, which needs runs = 1.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    std::string dir;
    bool toDir = false;
    if (args.size() >= 2 && std::string(args[0]) == "-o") {
        dir = args[1];
        toDir = true;
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!toDir && args.size() == 5) {
        BenchParams params;
        if (!parseParams(args.data(), params, "lrabench-export", std::cerr))
            return 2;
        if (params.runs > 1) {
            std::cerr << "lrabench-export: " << params.runs
                      << " runs need an output directory: give -o DIR" << std::endl;
            return 2;
        }
    }
    if (toDir && args.size() == 5) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error || !std::filesystem::is_directory(dir)) {
            std::cerr << "lrabench-export: cannot create directory " << dir << ": "
                      << (error ? error.message() : "not a directory") << std::endl;
            return 2;
        }
    }
    std::uint32_t run = 0;
    bool failed = false;
    int status = commandMain(args, "lrabench-export", help, [&](const Problem& p) {
        ++run;
        if (!toDir) {
            writeSmtLib(std::cout, p);
            std::cout.flush();
            return;
        }
        if (failed)
            return;
        std::ostringstream name;
        name << "run-" << std::setw(4) << std::setfill('0') << run << ".smt2";
        std::filesystem::path path = std::filesystem::path(dir) / name.str();
        std::ofstream out(path);
        writeSmtLib(out, p);
        out.close();
        if (!out) {
            std::cerr << "lrabench-export: cannot write " << path.string() << std::endl;
            failed = true;
        }
    });
    return failed ? 1 : status;
}

// lrabench-export [-o DIR] [--format smt2|mps] [--block K] runs numVars numConstraints
//                 numBlocks range
//
// Writes the problems lrabench generates for the same arguments, one file per run, for any
// other solver to answer: as incremental SMT-LIB 2 scripts (the default) or as linear
// programs in free MPS, of the whole problem or of its blocks up to K; into DIR as
// run-0001.smt2 (or .mps), run-0002..., or to standard output when there is a single run.
// Every argument is checked, and the directory made, before the first problem is generated;
// the first file that cannot be written ends the command.
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

#include "driver/bench_command.h"
#include "limits/failure.h"
#include "problem/mps.h"
#include "problem/smtlib.h"
#include "tools/export_files.h"

namespace {

const char* const program = "lrabench-export";

const char* const about =
    "Writes the problems that lrabench generates for the same five arguments, one file per\n"
    "run, for other solvers to answer.\n"
    "\n"
    "--format smt2 (the default): SMT-LIB 2 scripts in logic QF_LRA, one incremental script\n"
    "per run: the problem variables declared as Real, every constraint asserted in block\n"
    "order with its own operator (< or <=) and integers written as SMT-LIB 2 wants them (-3\n"
    "as (- 3)), and one (check-sat) after every block. Any SMT-LIB 2 solver then answers one\n"
    "line per block, sat where lrabench prints true and unsat where it prints false, e.g.\n"
    "    lrabench-export 1 3 5 2 4 | z3 -in\n"
    "    lrabench-export 1 3 5 2 4 | cvc5 --incremental --lang smt2\n"
    "\n"
    "--format mps: one linear program per run in free MPS, for LP solvers, e.g.\n"
    "    lrabench-export --format mps 1 3 5 2 4 > p.mps && glpsol --exact p.mps\n"
    "The reduction: the problem variables are free columns; a column t_margin lies in [0, 1]\n"
    "(lower bound 0, upper bound the row t_upper); a non-strict constraint expr <= c is the\n"
    "row expr <= c, a strict one expr < c the row expr + t_margin <= c (rows c1, c2, ... in\n"
    "constraint order); the objective maximises t_margin, written as minimising -t_margin\n"
    "(row obj). The constraints are satisfiable iff the LP is feasible and either no row is\n"
    "strict or the optimum t_margin is > 0. As t_margin is 1 at the optimum when no row is\n"
    "strict, this reads: true iff the LP is feasible with a minimum of obj below 0. An LP\n"
    "answers for one set of constraints, so the file holds the whole problem, or with\n"
    "--block K the blocks 1 to K: the problem lrabench answers on its K-th result line.\n"
    "\n";

const char* const statusHelp =
    "\n"
    "The five arguments and their limits are those of lrabench; the options may come before\n"
    "or after them. Status 0 when every file is written; 2, with one line on standard error\n"
    "and nothing written, for a wrong argument or option, a second run without -o or a\n"
    "directory that cannot be used; 1, with one line naming the reason, when a file cannot\n"
    "be written: the command stops there and leaves no partial file.\n";

// The K of --block K: a whole number from 1 to numBlocks, written in decimal digits only.
bool parseBlock(const std::string& digits, const BenchParams& params, std::size_t& block) {
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << program << ": --block must be a whole number, not '" << digits << "'"
                  << std::endl;
        return false;
    }
    block = std::stoull(digits);
    if (block < 1 || block > params.numBlocks) {
        std::cerr << program << ": --block is " << block
                  << ", but it must lie between 1 and numBlocks (" << params.numBlocks << ")"
                  << std::endl;
        return false;
    }
    return true;
}

// What the options choose.
struct Choice {
    std::string dir;                      // -o DIR
    bool toDir = false;                   // files into dir, not to standard output
    std::string format = "smt2";          // --format
    std::optional<std::string> blockText; // --block K, checked once numBlocks is known
};

std::vector<Option> optionsOf(Choice& c) {
    return {{"-o", "DIR",
             "write run-0001.smt2 (or .mps), run-0002..., into DIR (created if missing), "
             "the number padded to the width of runs; DIR may not already hold run-*.smt2 "
             "or run-*.mps files. Without it, or with -o -, the file goes to standard "
             "output, which needs runs <= 1.",
             [&c](const std::string& value) {
                 c.dir = value;
                 c.toDir = value != "-";
                 return std::string();
             }},
            choiceOption<std::string>("--format", "the kind of file (default smt2).",
                                      {{"smt2", "smt2"}, {"mps", "mps"}}, c.format),
            {"--block", "K",
             "only blocks 1 to K, 1 <= K <= numBlocks (default: all); an SMT-LIB 2 "
             "script then holds K (check-sat).",
             [&c](const std::string& value) {
                 c.blockText = value;
                 return std::string();
             }}};
}

} // namespace

int main(int argc, char** argv) {
    Choice choice;
    const CommandLine line{program, benchOperands, about, optionsOf(choice),
                           std::string(parameterHelp) + statusHelp};
    std::vector<std::string> texts;
    if (std::optional<int> status = readBenchCommandLine(line, argc, argv, texts))
        return *status;
    const char* const args[5] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                 texts[3].c_str(), texts[4].c_str()};
    const bool mps = choice.format == "mps";
    // What decides between writing and refusing comes first, so a refusal leaves no trace.
    BenchParams params;
    if (!parseParams(args, params, program, std::cerr))
        return 2;
    std::size_t blocks = std::numeric_limits<std::size_t>::max();
    if (choice.blockText && !parseBlock(*choice.blockText, params, blocks))
        return 2;
    if (!choice.toDir && params.runs > 1) {
        std::cerr << program << ": " << params.runs << " runs need an output directory: give -o DIR"
                  << std::endl;
        return 2;
    }
    const std::string refusal = choice.toDir ? prepareOutputDirectory(choice.dir) : "";
    if (!refusal.empty()) {
        std::cerr << program << ": cannot use directory '" << choice.dir << "': " << refusal
                  << std::endl;
        return 2;
    }
    const auto write = [&](std::ostream& out, const Problem& p) {
        if (mps)
            writeMps(out, p, blocks);
        else
            writeSmtLib(out, p, blocks);
    };
    std::uint32_t run = 0;
    return runBenchmark(program, args, [&](const Problem& p) {
        ++run;
        if (!choice.toDir) {
            write(std::cout, p);
            std::cout.flush();
            checkWritten(std::cout, "standard output");
            return;
        }
        const std::string path =
            choice.dir + "/" + runFileName(run, params.runs, mps ? "mps" : "smt2");
        std::ostringstream text;
        write(text, p);
        const std::string error = writeNewFile(path, text.str());
        if (!error.empty()) {
            std::cerr << program << ": cannot write " << path << ": " << error << std::endl;
            std::exit(1);
        }
    });
}

// lrabench-solve [options] FILE...
//
// The decision procedure of lrabench on the user's own problems: SMT-LIB 2 scripts of the
// conjunctive linear real fragment, answered command by command, and linear programs in MPS,
// answered feasible or infeasible, each decided exactly by the same two engines.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "limits/failure.h"
#include "solve/solve_file.h"

namespace {

const char* const program = "lrabench-solve";

const char* const help =
    "usage: lrabench-solve [--format smt2|mps|fixed-mps] [--engine hybrid|exact] [--stats]\n"
    "                      [--certify] FILE...\n"
    "\n"
    "Decides the problems of the files given, in turn, with lrabench's engines: the float\n"
    "simplex searches for a basis, the exact rational simplex finishes and answers. FILE - is\n"
    "standard input. The format comes from the name (.smt2, .mps) or from --format; standard\n"
    "input is read as SMT-LIB 2 unless --format says otherwise.\n"
    "\n"
    "SMT-LIB 2 (QF_LRA, QF_RDL): conjunctions of linear atoms over Real constants, with\n"
    "push/pop, get-model, get-value and get-unsat-core. Each check-sat prints sat or unsat\n"
    "at once. Anything outside the fragment (or, ite, distinct, Int, a non-linear product)\n"
    "and any syntax fault ends the command with (error \"FILE:LINE:COLUMN: reason\") on\n"
    "standard output and status 1.\n"
    "MPS (free, or fixed with --format fixed-mps): prints feasible or infeasible for the\n"
    "rows and bounds; the objective is ignored, integer columns are read as real.\n"
    "\n"
    "  --format F         smt2, mps (free MPS) or fixed-mps, for every FILE.\n"
    "  --engine E         hybrid (the default) or exact: the exact engine alone.\n"
    "  --stats            after each file, lrabench's three statistics lines on standard\n"
    "                     error (FLOAT SIMPLEX, EXACT SIMPLEX, Times).\n"
    "  --certify          check every answer's certificate before printing it, as\n"
    "                     lrabench-certify does: a model for sat, a Farkas certificate for\n"
    "                     unsat. After each file, one line on standard error counts them; a\n"
    "                     failed check ends the command with one line there and status 1.\n"
    "\n"
    "Numbers are exact rationals of any length. A file that cannot be read, is empty, or\n"
    "implies tableaux larger than the memory free ends the command with one line on standard\n"
    "error and status 1; a wrong command line gives status 2.\n";

struct Options : SolveOptions {
    std::vector<std::string> files;
};

int usage(const std::string& why) {
    std::cerr << program << ": " << why << "\nusage: " << program
              << " [--format smt2|mps|fixed-mps] [--engine hybrid|exact] [--stats] [--certify]"
                 " FILE... (see --help)"
              << std::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    installFailureHandlers(program);
    Options o;
    bool optionsEnd = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            if (argc != 2)
                return usage("--help stands alone");
            std::cout << help;
            return 0;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--certify") {
            o.script.certify = true;
        } else if (a == "--format" || a == "--engine") {
            if (k + 1 == argc)
                return usage(a + " needs a value");
            const std::string v = argv[++k];
            if (a == "--format" && v == "smt2")
                o.format = InputFormat::SmtLib;
            else if (a == "--format" && v == "mps")
                o.format = InputFormat::FreeMps;
            else if (a == "--format" && v == "fixed-mps")
                o.format = InputFormat::FixedMps;
            else if (a == "--engine" && v == "hybrid")
                o.script.mode = CheckMode::Hybrid;
            else if (a == "--engine" && v == "exact")
                o.script.mode = CheckMode::ExactOnly;
            else
                return usage("unknown " + a.substr(2) + " '" + v + "'");
        } else {
            return usage("unknown option " + a);
        }
    }
    if (o.files.empty())
        return usage("no FILE given");
    for (const std::string& file : o.files)
        if (formatOf(o, file) == InputFormat::FromName)
            return usage("cannot tell the format of " + file +
                         " from its name (.smt2 or .mps): give --format");
    try {
        for (const std::string& file : o.files)
            if (int status = solveFile(o, file))
                return status;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        exitOutOfMemory();
    }
    return 0;
}

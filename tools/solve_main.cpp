// lrabench-solve [options] FILE...
//
// The decision procedure of lrabench on the user's own problems: SMT-LIB 2 scripts of the
// conjunctive linear real fragment, answered command by command, and linear programs in MPS,
// answered feasible or infeasible, each decided exactly by the same two engines.
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/rule_options.h"
#include "driver/team_size.h"
#include "hybrid/progress_meter.h"
#include "limits/failure.h"
#include "solve/solve_file.h"

namespace {

// Names the tool in the failure handlers, the command line table, refusals and the progress
// display, so all of them agree. It is a string literal and stays valid for the whole run, whoever
// keeps the pointer.
const char* const program = "lrabench-solve";

const char* const about =
    "Decides the problems of the files given, in turn, with lrabench's engines: the float\n"
    "simplex searches for a basis, the exact rational simplex finishes and answers. FILE - is\n"
    "standard input, and so is no FILE. The format comes from the name (.smt2, .mps) or from\n"
    "--format; standard input is read as SMT-LIB 2 unless --format says otherwise.\n"
    "\n"
    "SMT-LIB 2 (QF_LRA, QF_RDL): assertions whose negation normal form is a conjunction of\n"
    "linear atoms over Real constants (not, and, or, =>, xor folded where they allow it),\n"
    "with push/pop, check-sat-assuming, get-model, get-value, get-assignment,\n"
    "get-unsat-core, get-assertions, get-option and reset-assertions. Each check-sat prints\n"
    "sat or unsat at once. Anything outside the fragment (a disjunction, ite, distinct, Int,\n"
    "a non-linear product) and any syntax fault ends the command with\n"
    "(error \"FILE:LINE:COLUMN: reason\") on standard output and status 1.\n"
    "MPS, in free or fixed form (a .mps file is read in the form it is written in): prints\n"
    "feasible or infeasible for the rows and bounds, and with --model the columns' values;\n"
    "the objective is ignored, integer columns are read as real.\n"
    "\n";

// These statuses are a contract with calling scripts: main passes a non-zero result of solveFile
// on unchanged as the exit status, so a new value there needs a line here.
const char* const statusHelp =
    "Numbers are exact rationals of any length. A file that cannot be read, is empty, or\n"
    "implies tableaux larger than the memory free ends the command with one line on standard\n"
    "error and status 1; a wrong command line gives one line there naming the cause and\n"
    "status 2.\n";

// Adds the operands to the solver's own options, so that one object carries the whole command line
// to formatRefusal and solveFile.
struct Options : SolveOptions {
    std::vector<std::string> files;
};

// The option table of lrabench-solve, filling o.
std::vector<Option> optionsOf(Options& o) {
    // The entries write through references to o, some of them captured in lambdas that run after
    // this function has returned. So o must outlive the table, and a copy of o taken before
    // parsing would miss the choices. The type of floatSide is optional so that "not given" stays
    // distinct from both engines. By the help text the problem's size then decides: a 256 x 256
    // tableau has 65 536 cells and gets the factorization if at most 3276 of them are entries.
    return {choiceOption<InputFormat>(
                "--format",
                "smt2, mps (free MPS) or fixed-mps, for every FILE whatever its name; without "
                "it, a .mps file is read in the form it is written in.",
                {{"smt2", InputFormat::SmtLib},
                 {"mps", InputFormat::FreeMps},
                 {"fixed-mps", InputFormat::FixedMps}},
                o.format),
            choiceOption<CheckMode>(
                "--engine", "hybrid (the default), or exact: the exact engine alone.",
                {{"hybrid", CheckMode::Hybrid}, {"exact", CheckMode::ExactOnly}}, o.script.mode),
            {"--stats", "",
             "after each file, lrabench's three statistics lines on standard error (FLOAT "
             "SIMPLEX, EXACT SIMPLEX, Times).",
             [&o](const std::string&) {
                 o.stats = true;
                 return std::string();
             }},
            {"--certify", "",
             "check every answer's certificate before printing it, as lrabench-certify does: "
             "a model for sat, a Farkas certificate for unsat. After each file, one line on "
             "standard error counts them; a failed check ends the command with one line there "
             "and status 1.",
             [&o](const std::string&) {
                 o.script.certify = true;
                 return std::string();
             }},
            {"--model", "",
             "MPS: after feasible, one line 'name value' per column, in the order of the file, "
             "the value exact (-3/2). SMT-LIB 2 needs no option: get-model and get-value give "
             "the model, and --model changes nothing there.",
             [&o](const std::string&) {
                 o.script.model = true;
                 return std::string();
             }},
            choiceOption<std::optional<FloatSide>>(
                "--float",
                "the float engine under every rule but bland: its tableau, or a factorization of "
                "its basis with each row computed where it is read; without it, the "
                "factorization when the tableau would be large and sparse (a problem of 65 536 "
                "cells or more, at most one in 20 of them an entry of a row).",
                {{"tableau", FloatSide::Tableau}, {"factorized", FloatSide::Factorized}},
                o.script.floatSide),
            ruleOption(o.script.rule, "both engines", nullptr, PivotRule::Dual),
            threadsOption()};
}

} // namespace

int main(int argc, char** argv) {
    installFailureHandlers(program);
    Options o;
    // Handed over as a function, not called here as lrabench-run does, because the numbers of rows
    // and variables are known only once a problem has been read.
    o.script.settleTeam = settleDefaultTeam;
    const CommandLine line{program, "[FILE...]", about, optionsOf(o), statusHelp};
    // The test is whether a status is present, not whether it is non-zero: a status of 0 also ends
    // the command here, before any file is touched.
    if (std::optional<int> status = readCommandLine(line, argc, argv, o.files))
        return *status;
    // Must follow the parsing, which fills o.files; from here on the list has at least one entry.
    if (o.files.empty())
        o.files.push_back("-");
    // Goes through all names before the first is solved, so a refusal of the third file comes
    // before any answer to the first two. It needs --format to be parsed already, since
    // formatRefusal reads it from o.
    for (const std::string& file : o.files)
        if (std::string why = formatRefusal(o, file); !why.empty())
            return refuse(program, why);
    showProgressOnTerminal(program);
    try {
        // Files are solved in the order given, and the first non-zero status ends the loop. With
        // three files and a status of 1 from the second, the first one's answers stand, the third
        // is not solved and the command exits with 1.
        for (const std::string& file : o.files)
            if (int status = solveFile(o, file))
                return status;
    } catch (const std::bad_alloc&) {
        // Pushes out the answers still buffered before the process ends, so those already reached
        // are not lost with the problem that ran out of memory. The call after it has to end the
        // process: were it to return, control would fall through to the success status below.
        std::cout.flush();
        exitOutOfMemory();
    }
    // Reached when solveFile gave 0 for every file; an infeasible or unsat answer is told on
    // standard output, not by the status.
    return 0;
}

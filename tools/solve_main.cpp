// lrabench-solve [options] FILE...
//
// The decision procedure of lrabench on the user's own problems: SMT-LIB 2 scripts of the
// conjunctive linear real fragment, answered command by command, and linear programs in MPS,
// answered feasible or infeasible, each decided exactly by the same two engines.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/failure.h"
#include "reader/mps_reader.h"
#include "solve/mps_problem.h"
#include "solve/session.h"
#include "solve/smtlib_script.h"

namespace {

const char* const program = "lrabench-solve";

const char* const about =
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
    "MPS, in free or fixed form (a .mps file is read in the form it is written in): prints\n"
    "feasible or infeasible for the rows and bounds; the objective is ignored, integer\n"
    "columns are read as real.\n"
    "\n";

const char* const statusHelp =
    "Numbers are exact rationals of any length. A file that cannot be read, is empty, or\n"
    "implies tableaux larger than the memory free ends the command with one line on standard\n"
    "error and status 1; a wrong command line gives one line there naming the cause and\n"
    "status 2.\n";

// AnyMps: a .mps file, free or fixed, as the reader finds it.
enum class Format { FromName, SmtLib, FreeMps, FixedMps, AnyMps };

struct Options {
    Format format = Format::FromName;
    ScriptOptions script;
    bool stats = false;
    std::vector<std::string> files;
};

bool endsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

Format formatOf(const Options& o, const std::string& file) {
    if (o.format != Format::FromName)
        return o.format;
    if (file == "-" || endsWith(file, ".smt2"))
        return Format::SmtLib;
    if (endsWith(file, ".mps"))
        return Format::AnyMps;
    return Format::FromName;
}

// One line on standard error, status 1.
int fileFailure(const std::string& file, const std::string& why) {
    std::cout.flush();
    std::cerr << program << ": " << file << ": " << why << std::endl;
    return 1;
}

// Decides one file; 0, or the status to end with.
int solveFile(const Options& o, const std::string& file) {
    const Format format = formatOf(o, file);
    std::ifstream stream;
    std::istream* in = &std::cin;
    if (file != "-") {
        struct stat info;
        if (stat(file.c_str(), &info) != 0)
            return fileFailure(file, std::strerror(errno));
        if (S_ISDIR(info.st_mode))
            return fileFailure(file, "is a directory");
        stream.open(file, std::ios::binary);
        if (!stream)
            return fileFailure(file, std::strerror(errno));
        in = &stream;
    }
    if (in->peek() == std::char_traits<char>::eof())
        return fileFailure(file, in->bad() ? "cannot be read" : "the file is empty");
    std::ostream* stats = o.stats ? &std::cerr : nullptr;
    try {
        if (format == Format::SmtLib) {
            ScriptTally tally = runSmtLibScript(*in, file, std::cout, o.script, stats);
            if (in->bad())
                return fileFailure(file, "a read failed");
            if (o.script.certify)
                std::cerr << file << ": certified " << tally.models << " models, " << tally.farkas
                          << " farkas certificates" << std::endl;
            return 0;
        }
        MpsModel model = readMps(*in, file,
                                 format == Format::FixedMps  ? MpsForm::Fixed
                                 : format == Format::FreeMps ? MpsForm::Free
                                                             : MpsForm::Detect);
        if (model.integerColumns > 0)
            std::cerr << program << ": " << file << ": note: " << model.integerColumns
                      << " integer column" << (model.integerColumns == 1 ? "" : "s")
                      << " read as real" << std::endl;
        Session session(o.script.mode, program);
        assertMps(session, model);
        bool feasible = session.check();
        if (o.script.certify) {
            std::string fault = session.certifyLast(feasible);
            if (!fault.empty())
                return fileFailure(file, std::string(feasible ? "feasible" : "infeasible") +
                                             ": certificate check FAILED: " + fault);
        }
        std::cout << (feasible ? "feasible" : "infeasible") << std::endl;
        checkWritten(std::cout, "standard output");
        if (o.script.certify)
            std::cerr << file << ": certified " << (feasible ? 1 : 0) << " models, "
                      << (feasible ? 0 : 1) << " farkas certificates" << std::endl;
        if (stats)
            session.printStats(*stats);
        return 0;
    } catch (const ReadError& e) {
        if (format == Format::SmtLib) {
            std::cout << smtLibError(e.what()) << std::endl;
            checkWritten(std::cout, "standard output");
            return 1;
        }
        std::cout.flush();
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    } catch (const MemoryRefusal& e) {
        std::cout.flush();
        std::cerr << e.what() << std::endl;
        return 1;
    } catch (const CertificateFailure& e) {
        return fileFailure(file, e.what());
    }
}

// The option table of lrabench-solve, filling o.
std::vector<Option> optionsOf(Options& o) {
    return {{"--format", "smt2|mps|fixed-mps",
             "smt2, mps (free MPS) or fixed-mps, for every FILE whatever its name; without "
             "it, a .mps file is read in the form it is written in.",
             [&o](const std::string& v) {
                 if (v == "smt2")
                     o.format = Format::SmtLib;
                 else if (v == "mps")
                     o.format = Format::FreeMps;
                 else if (v == "fixed-mps")
                     o.format = Format::FixedMps;
                 else
                     return "--format must be smt2, mps or fixed-mps, not '" + v + "'";
                 return std::string();
             }},
            {"--engine", "hybrid|exact", "hybrid (the default), or exact: the exact engine alone.",
             [&o](const std::string& v) {
                 if (v == "hybrid")
                     o.script.mode = CheckMode::Hybrid;
                 else if (v == "exact")
                     o.script.mode = CheckMode::ExactOnly;
                 else
                     return "--engine must be hybrid or exact, not '" + v + "'";
                 return std::string();
             }},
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
             }}};
}

} // namespace

int main(int argc, char** argv) {
    installFailureHandlers(program);
    Options o;
    const CommandLine line{program, "FILE...", about, optionsOf(o), statusHelp};
    if (std::optional<int> status = readCommandLine(line, argc, argv, o.files))
        return *status;
    if (o.files.empty())
        return refuse(program, "no FILE given");
    for (const std::string& file : o.files)
        if (formatOf(o, file) == Format::FromName)
            return refuse(program, "cannot tell the format of " + file +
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

// One FILE of lrabench-solve: opened (or standard input for -), its format told from its name
// unless the command line says it, run as an SMT-LIB 2 script or an MPS file, and any failure
// ended with its one line. The answers go to standard output, everything else to standard
// error.
#pragma once

#include <string>

#include "solve/run_options.h"

// AnyMps: a .mps file, free or fixed, as the reader finds it. FromName, from formatOf: the
// name does not tell.
enum class InputFormat { FromName, SmtLib, FreeMps, FixedMps, AnyMps };

struct SolveOptions {
    InputFormat format = InputFormat::FromName; // for every file; FromName: from each name
    RunOptions script;                          // what each file's run takes
    bool stats = false; // the statistics lines on standard error after each file
};

// The format file is read in: options.format when set, else SmtLib for - and a .smt2 name,
// AnyMps for a .mps name, FromName for any other.
InputFormat formatOf(const SolveOptions& options, const std::string& file);

// The refusal of the command line for file, empty when there is none: a name that tells no
// format when options do not either. A directory is never refused here, whatever its name:
// solveFile says it is one.
std::string formatRefusal(const SolveOptions& options, const std::string& file);

// Decides one file, whose format formatOf tells; 0, or the status the command ends with (1)
// once the failure's line is written: (error "...") on standard output for a fault in an
// SMT-LIB 2 script, one line on standard error for anything else.
int solveFile(const SolveOptions& options, const std::string& file);

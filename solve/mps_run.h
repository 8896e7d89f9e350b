// An MPS file run as lrabench-solve runs it: the linear program read, asserted on a fresh
// Session and decided once, feasible or infeasible.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "reader/mps_reader.h"
#include "solve/run_options.h"

// Reads the model from in (named fileName in errors) in the given form and writes feasible or
// infeasible to out, and under options.model after feasible one line `name value` per column,
// in the file's order, the value exact as GMP writes it (-3/2). On err: a note when integer columns
// were read as real and, under options.certify, the tally line once the answer's certificate holds.
// When stats is set, writes the statistics lines there last. Throws ReadError, MemoryRefusal or
// CertificateFailure; nothing is printed on out before the answer's check.
void runMps(std::istream& in, const std::string& fileName, MpsForm form, const RunOptions& options,
            std::ostream& out, std::ostream& err, std::ostream* stats);

// An SMT-LIB 2 script of the conjunctive linear real fragment, run command by command on a
// Session: each answer is written and flushed before the next command is read.
//
// Supported: set-logic (QF_LRA, QF_RDL), set-info, set-option, declare-fun and declare-const
// of sort Real without arguments, define-fun without arguments, assert, push, pop,
// check-sat, get-model, get-value, get-unsat-core, get-info, echo, reset, exit. Terms are linear:
// numerals, decimals, +, -, * with at most one non-constant factor, / by constants, let and (! t
// :named n); formulas are conjunctions of
// <=, <, >=, > (chained too) and = between terms, not of an atom, true and false.
// Declarations and definitions are scoped by push and pop, as assertions are.
//
// Anything else, and every lexical or syntax fault, throws ReadError naming its place; the
// caller prints it and ends. Terms and formulas are evaluated with an explicit stack.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "hybrid/hybrid_solver.h"

struct ScriptOptions {
    CheckMode mode = CheckMode::Hybrid;
    bool certify = false;                   // check each answer's certificate before printing it
    std::string program = "lrabench-solve"; // names the command in a memory refusal
};

// A certificate that failed its check under --certify: what() says which answer and why.
struct CertificateFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a script did, for the statistics and the certification tally.
struct ScriptTally {
    std::uint64_t models = 0; // answers sat certified
    std::uint64_t farkas = 0; // answers unsat certified
};

// Runs the script read from in (named fileName in errors), answering on out. When stats is
// set, writes the statistics lines there at the end. Throws ReadError, MemoryRefusal or
// CertificateFailure; everything printed before stays printed.
ScriptTally runSmtLibScript(std::istream& in, const std::string& fileName, std::ostream& out,
                            const ScriptOptions& options, std::ostream* stats = nullptr);

// An SMT-LIB 2 script of the conjunctive linear real fragment, run command by command on a
// Session: each command is read, run and answered (the answer written and flushed) before the
// next one is read.
//
// Supported: set-logic (QF_LRA, QF_RDL), set-info, set-option, get-option, declare-fun and
// declare-const of sort Real without arguments, define-fun without arguments, assert, push,
// pop, check-sat, check-sat-assuming, get-model, get-value, get-assignment, get-unsat-core,
// get-unsat-assumptions, get-assertions, get-info, echo, reset, reset-assertions, exit
// (solve/smtlib_commands.h). Terms are linear: numerals, decimals, +, -, * with at most one
// non-constant factor, / by constants, let and (! t :named n); formulas are atoms <=, <, >=, >
// (chained too) and = between terms, true, false, and, or, not, =>, xor and = between
// formulas, whose negation normal form must be a conjunction of atoms (solve/smtlib_terms.h).
// Declarations and definitions are scoped by push and pop, as assertions are
// (solve/smtlib_symbols.h).
//
// Anything else, and every lexical or syntax fault, throws ReadError naming its place; the
// caller prints it and ends.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "solve/run_options.h"

// Runs the script read from in (named fileName in errors), answering on out. When stats is
// set, writes the statistics lines there at the end. Throws ReadError, MemoryRefusal or
// CertificateFailure; everything printed before stays printed.
RunTally runSmtLibScript(std::istream& in, const std::string& fileName, std::ostream& out,
                         const RunOptions& options, std::ostream* stats = nullptr);

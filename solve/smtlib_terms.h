// Terms and formulas of an SMT-LIB 2 script evaluated to what a Session takes: a Real term to
// a linear term, a formula to the conjunction of its atoms, each atom term rel 0. Numerals
// and decimals are exact; * allows one non-constant factor, / constant divisors; and joins
// conjunctions, not negates a single inequality; let and (! t :named n) bind names.
// Anything else throws ReadError naming its place. Terms are walked with an explicit stack,
// so nesting has no depth limit but memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "reader/smtlib_reader.h"
#include "solve/linear_term.h"
#include "solve/session.h"
#include "solve/smtlib_symbols.h"

// One atom of a formula: term rel 0.
struct Atom {
    LinearTerm term;
    Relation rel;
};

// What a term evaluates to: a linear term, or a formula as the conjunction of its atoms
// (true: none; false: the atom 1 <= 0).
struct Value {
    bool formula = false;
    LinearTerm term;
    std::deque<Atom> atoms; // a deque: and joins its arguments' atoms onto the longest
};

// Evaluates the terms of one read expression; a :named term defines its name in symbols.
class TermEvaluator {
  public:
    TermEvaluator(const SExpr& e, SymbolTable& table, const std::string& file)
        : expr(e), symbols(table), fileName(file) {}

    // The value of the term at node root.
    Value evaluate(std::uint32_t root);

  private:
    // Frames walk the term depth first; a frame's `next` is the child to visit next, values
    // of visited children wait on `values` from the frame's `base`.
    struct Frame {
        std::uint32_t node;
        std::size_t next;
        std::size_t base;
    };
    // The operator's value from its arguments' values; list is the application, op its head.
    using Operator = Value (TermEvaluator::*)(const SExprNode& list, const std::string& op,
                                              std::vector<Value>& args) const;

    const SExpr& expr;
    SymbolTable& symbols;
    const std::string& fileName;
    std::vector<Frame> frames;
    std::vector<Value> values;

    [[noreturn]] void fail(const SExprNode& at, const std::string& message) const;
    const SExprNode& child(const SExprNode& list, std::size_t k) const {
        return expr[list.children[k]];
    }

    void step();
    void stepLet(Frame& f, const SExprNode& n);
    void stepAnnotated(Frame& f, const SExprNode& n);
    void bindAll(const Frame& f, const SExprNode& bindings);
    void nameValue(const SExprNode& n);

    Value atomValue(const SExprNode& n) const;
    Value symbolValue(const SExprNode& n) const;
    Value combine(const SExprNode& list, const SExprNode& head, std::vector<Value>& args) const;
    Value sum(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value product(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value quotient(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value compare(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value conjunction(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value negation(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;

    void wantAtLeast(const SExprNode& list, const std::string& op, std::size_t m,
                     const std::vector<Value>& args) const;
    void wantTerms(const SExprNode& list, const std::string& op,
                   const std::vector<Value>& args) const;
    void wantFormulas(const SExprNode& list, const std::string& op,
                      const std::vector<Value>& args) const;
};

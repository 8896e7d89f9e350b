// Terms and formulas of an SMT-LIB 2 script evaluated to what a Session takes: a Real term to
// a linear term, a formula to the conjunction of its atoms, each atom term rel 0. Numerals
// and decimals are exact; * allows one non-constant factor, / constant divisors; let and
// (! t :named n) bind names.
//
// A formula is taken in negation normal form: not is pushed through and, or, =>, xor, = and
// not down to the atoms ((not (< a b)) is (>= a b)), and true and false fold away, so every
// formula whose normal form is a conjunction of atoms is accepted: (not (or p q)),
// (=> true p), (not (=> p q)), (xor false p). Each formula keeps the normal forms of itself
// and of its negation, either of which may be a disjunction; a disjunction is refused, naming
// its connective and place, only where an assertion needs it. Anything else throws ReadError
// naming its place. Terms are walked with an explicit stack, so nesting has no depth limit
// but memory.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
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

// The atoms of a conjunction, in order, in a deque (and joins its arguments' atoms onto the
// longest, at either end) that exists only once there is an atom: an empty deque allocates,
// and so does moving one, while most values a script evaluates are terms with no atom.
class AtomList {
  public:
    using Atoms = std::deque<Atom>;

    AtomList() = default;
    AtomList(const AtomList& other)
        : atoms(other.atoms ? std::make_unique<Atoms>(*other.atoms) : nullptr) {}
    AtomList(AtomList&&) noexcept = default;
    AtomList& operator=(const AtomList& other) {
        atoms = other.atoms ? std::make_unique<Atoms>(*other.atoms) : nullptr;
        return *this;
    }
    AtomList& operator=(AtomList&&) noexcept = default;

    bool empty() const { return !atoms || atoms->empty(); }
    std::size_t size() const { return atoms ? atoms->size() : 0; }
    const Atom& front() const { return atoms->front(); }
    void push_back(Atom a) { held().push_back(std::move(a)); }
    void push_front(Atom a) { held().push_front(std::move(a)); }

    Atoms::iterator begin() { return atoms ? atoms->begin() : Atoms::iterator(); }
    Atoms::iterator end() { return atoms ? atoms->end() : Atoms::iterator(); }
    Atoms::const_iterator begin() const {
        return atoms ? atoms->cbegin() : Atoms::const_iterator();
    }
    Atoms::const_iterator end() const { return atoms ? atoms->cend() : Atoms::const_iterator(); }
    Atoms::reverse_iterator rbegin() { return Atoms::reverse_iterator(end()); }
    Atoms::reverse_iterator rend() { return Atoms::reverse_iterator(begin()); }

  private:
    std::unique_ptr<Atoms> atoms; // null while empty
    Atoms& held() {
        if (!atoms)
            atoms = std::make_unique<Atoms>();
        return *atoms;
    }
};

// A normal form as a conjunction of atoms (true: none; false: the atom 1 <= 0), or, when it
// is a disjunction, the reason and place of the refusal.
struct Conjunction {
    AtomList atoms;
    std::string refusal; // empty when the form is a conjunction
    std::uint64_t line = 0, column = 0;

    bool conjunctive() const { return refusal.empty(); }
};

// The value of a formula when it folds to a constant.
enum class Truth { Open, True, False };

// What a term evaluates to: a linear term, or a formula as the normal forms of itself and of
// its negation.
struct Value {
    bool formula = false;
    LinearTerm term;
    Conjunction holds;   // the formula
    Conjunction negated; // its negation
    Truth truth = Truth::Open;
};

// The formula's truth at a point, where holdsAtom(a) tells whether atom a holds, when one of
// its normal forms is a conjunction; empty when neither is.
template <class HoldsAtom> std::optional<bool> truthOf(const Value& v, HoldsAtom holdsAtom) {
    if (v.truth != Truth::Open)
        return v.truth == Truth::True;
    auto all = [&](const Conjunction& c) {
        for (const Atom& a : c.atoms)
            if (!holdsAtom(a))
                return false;
        return true;
    };
    if (v.holds.conjunctive())
        return all(v.holds);
    if (v.negated.conjunctive())
        return !all(v.negated);
    return std::nullopt;
}

// The atoms of formula v, which an assertion needs to be a conjunction: throws ReadError
// (in fileName) at the place of its refusal when it is not.
const AtomList& conjunctionOf(const Value& v, const std::string& fileName);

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
    Value disjunction(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value implication(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value exclusive(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value negation(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value equivalence(const SExprNode& list, const std::string& op, std::vector<Value>& args) const;
    Value exclusivePair(const SExprNode& at, const std::string& op, Value a, Value b) const;

    void wantAtLeast(const SExprNode& list, const std::string& op, std::size_t m,
                     const std::vector<Value>& args) const;
    void wantTerms(const SExprNode& list, const std::string& op,
                   const std::vector<Value>& args) const;
    void wantFormulas(const SExprNode& list, const std::string& op,
                      const std::vector<Value>& args) const;
};

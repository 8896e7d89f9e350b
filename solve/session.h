// A conjunction of linear atoms over named real variables, asserted in scopes and decided by
// the hybrid solver, as an SMT solver maps its atoms onto a simplex:
//   - every distinct linear term over two or more variables gets one slack variable whose row
//     is the term, normalised so that its first coefficient is 1: 2x + 2y <= 4 and
//     x + y >= 1 are the bounds s <= 2 and s >= 1 of the one slack s = x + y;
//   - an atom over one variable is a bound on that variable, a constant atom is decided at
//     once, = gives both bounds, and < and > are bounds of epsilon numbers, as in lrabench;
//   - a bound replaces the current one only when it is tighter; pop gives back every bound
//     replaced since its push, through the engines' bound replacement.
//
// Each atom is kept, as asserted, in the form expr <= c or expr < c (one form for <, <=, >, >=,
// two for =): the constraints of the certificates. Every bound remembers the constraint that
// set it and the factor f > 0 with constraint = f * (the bound read as x <= u or -x <= -l),
// so that a conflict between bounds, or of the exact engine's conflict row, becomes a Farkas
// certificate over the constraints, and the named assertions it uses an unsat core.
//
// The engines have a fixed set of variables: they are built at the first check, and built
// again, empty, whenever variables or slacks were added since. Their counters carry over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "certify/certificate.h"
#include "hybrid/extract_certificate.h"
#include "hybrid/hybrid_solver.h"
#include "solve/linear_term.h"

enum class Relation { Le, Lt, Ge, Gt, Eq };

// A check that would need more memory than the machine gives; what() is the refusal line.
struct MemoryRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Session {
  public:
    // program names the command in a memory refusal.
    Session(CheckMode mode, std::string program);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Answers are certified: the memory refusal counts the checker's dense copy.
    bool certified = false;

    // A new variable, unbounded; its index.
    std::uint32_t addVariable(std::string name);
    std::uint32_t variableCount() const { return static_cast<std::uint32_t>(vars.size()); }
    // Slack variables made so far, one per distinct normalised term.
    std::uint32_t slackCount() const { return static_cast<std::uint32_t>(slacks.size()); }

    // Starts an assertion, named for unsat cores (or not, when name is empty); the atoms
    // asserted until the next one belong to it.
    void beginAssertion(std::string name);
    // term rel 0, as part of the current assertion.
    void assertAtom(const LinearTerm& term, Relation rel);

    // n levels at once cost what one does.
    void push(std::uint64_t n = 1);
    // Undoes everything since the n-th innermost push; false, doing nothing, when fewer
    // pushes are open.
    bool pop(std::uint64_t n = 1);
    std::uint64_t depth() const { return pushed; }

    // Whether the atoms asserted so far can all hold. Throws MemoryRefusal when the engines
    // that the check needs would not fit.
    bool check();

    // After a true check: an exact value for every variable at which every atom asserted up
    // to the check holds, epsilon resolved as lrabench-certify resolves it.
    Model model() const;
    // After a false check: the Farkas certificate over constraints(), and the names of the
    // named assertions it uses, in the order they were asserted.
    const FarkasCertificate& farkas() const { return lastFarkas; }
    std::vector<std::string> unsatCore() const;
    // The independent check of the last answer's certificate (certify/checker.h), over the
    // atoms asserted up to the check; empty when it holds, else the reason.
    std::string certifyLast(bool result) const;

    // The statistics lines of lrabench, over every check so far.
    void printStats(std::ostream& os) const;

  private:
    struct Constraint {
        LinearTerm expr; // no constant
        Rational bound;
        bool strict;
        std::uint32_t assertion;
    };
    struct Side {
        ExactBound bound{EpsValue<Rational>(), true}; // absent at first
        std::uint32_t reason = 0;                     // the constraint that set it
        Rational factor; // constraint = factor * (this bound as a constraint)
    };
    struct Column {
        Side lower, upper;
    };
    struct Undo {
        std::uint32_t column; // into vars, or slacks when slack
        bool slack;
        bool upper;
        Side old;
    };
    struct Level {
        std::size_t undo, constraints, assertions;
        std::uint64_t repeat; // pushes with nothing asserted between them
    };

    CheckMode mode;
    std::string program;
    std::vector<std::string> varNames;
    std::vector<Column> vars;
    std::vector<LinearTerm> slackTerms; // normalised, no constant
    std::vector<Column> slacks;
    std::unordered_map<std::string, std::uint32_t> slackOf; // by coefficientKey
    std::vector<Constraint> constraints;
    std::vector<std::string> assertionNames;
    std::vector<Undo> undo;
    std::vector<Level> levels;
    std::uint64_t pushed = 0;                  // the sum of the repeats
    std::optional<FarkasCertificate> conflict; // between bounds or of a constant, not yet undone
    std::uint32_t checkedConstraints = 0;      // constraints at the last check

    std::vector<std::string> engineNames;
    std::unique_ptr<HybridSolver> solver;
    std::uint32_t builtVars = 0, builtSlacks = 0;
    std::vector<ExactBound> engineLower, engineUpper; // what the engines were given
    bool engineFalse = false;                         // the engines' last answer was false
    bool relaxedSinceFalse = false;                   // and a bound was replaced since
    FarkasCertificate engineFarkas;                   // of the engines' last false answer
    FarkasCertificate lastFarkas;                     // of the last false answer

    Column& column(bool slack, std::uint32_t i) { return slack ? slacks[i] : vars[i]; }
    const Column& engineColumn(std::uint32_t e) const {
        return e < builtVars ? vars[e] : slacks[e - builtVars];
    }
    std::uint32_t slackFor(const LinearTerm& normalised);
    // constraint k read as a bound, and asserted.
    void assertConstraint(std::uint32_t k);
    void assertSide(bool slack, std::uint32_t i, bool upper, const EpsValue<Rational>& value,
                    std::uint32_t reason, const Rational& factor);
    std::int32_t rowRange() const;
    void build();
    void sync();
    bool engineCheck();
    bool repairNonbasic();
    FarkasCertificate farkasOf(const std::vector<BoundUse>& uses) const;
};

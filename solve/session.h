// A conjunction of linear atoms over named real variables, asserted in scopes and decided by
// the hybrid solver, as an SMT solver maps its atoms onto a simplex:
//   - every distinct linear term over two or more variables gets one slack variable: the
//     term normalised so that its first coefficient is 1 finds it (2x + 2y <= 4 and
//     x + y >= 1 are the bounds s <= 2 and s >= 1 of the one slack s = x + y), and the
//     engines hold it as k * s for the k > 0 that makes the row coprime integers, so that
//     the exact engine keeps its rows on residues (s = x/2 + y/3 is held as t = 3x + 2y,
//     t = 6s, the bound s <= 1 as t <= 6);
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
// The engines are built at the first check. Under a rule other than Bland's, slacks made
// since join the engines as they stand (each basic with its row, the basis kept), and so do
// variables while the engines have room for them: engines rebuilt because variables came
// after a check hold twice as many (at least 16 more), the spare ones nonbasic at 0 in no
// row. Otherwise the engines are built again: a rebuild carries the basis of the engine that
// searches (the float engine, or the exact engine alone) over to the new one, the new slacks
// basic and the new variables nonbasic, so the search goes on from where it stood; the
// counters carry over too. Either waits until a check needs it: while the exact engine's
// values, with 0 for the newer variables, meet every bound, they answer.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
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
    // program names the command in a memory refusal; both engines pivot by rule.
    Session(CheckMode mode, std::string program, PivotRule rule = PivotRule::Bland);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The float engine that searches, under a rule other than Bland's; without it, the one that
    // factorizes its basis when the float tableau would be large and sparse (floatSideFor).
    std::optional<FloatSide> floatSide;
    // When set, called before every build of the engines with the float tableau's basic
    // rows (the slacks) and the columns a pivot sweeps (the variables).
    std::function<void(std::uint64_t rows, std::uint64_t columns)> settleTeam;
    // When set, called after every build of the engines with the wall-clock seconds it took:
    // new engines, their rows and their bounds, and the carried basis installed.
    std::function<void(double seconds)> built;

    // A new variable, unbounded; its index.
    std::uint32_t addVariable(std::string name);
    // Room for n more variables and m more constraints (an atom gives one, = gives two), so
    // that a large file's columns and bounds are not copied as the session grows.
    void reserve(std::uint32_t n, std::size_t m);
    std::uint32_t variableCount() const { return static_cast<std::uint32_t>(vars.size()); }
    // Slack variables made so far, one per distinct normalised term.
    std::uint32_t slackCount() const { return static_cast<std::uint32_t>(slacks.size()); }

    // Starts an assertion, named for unsat cores (or not, when name is empty); the atoms
    // asserted until the next one belong to it.
    void beginAssertion(std::string name);
    // term rel 0, as part of the current assertion; the rvalue form takes the term's
    // rationals rather than copying them.
    void assertAtom(const LinearTerm& term, Relation rel);
    void assertAtom(LinearTerm&& term, Relation rel);
    // x rel value (Le, Ge or Eq), as part of the current assertion: the same constraints as
    // assertAtom over the term x - value, kept without a term.
    void assertVariableBound(std::uint32_t x, const Rational& value, Relation rel);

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
    // expr <= bound (< when strict), or, when expr is empty and unit is a variable,
    // x <= bound (-x <= bound when negated) for x = unit: a bound of one variable keeps no
    // term of its own.
    struct Constraint {
        LinearTerm expr; // no constant
        Rational bound;
        bool strict;
        std::uint32_t assertion;
        std::uint32_t unit = noUnit;
        bool negated = false;

        static constexpr std::uint32_t noUnit = std::numeric_limits<std::uint32_t>::max();
        // f(x, a) for every entry a * x of the constraint's left side.
        template <class F> void forEachEntry(F f) const {
            if (unit != noUnit) {
                static const Rational plus = 1, minus = -1;
                f(unit, negated ? minus : plus);
                return;
            }
            for (const auto& [x, a] : expr.coeffs)
                f(x, a);
        }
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
    PivotRule rule;
    std::vector<std::string> varNames;
    std::vector<Column> vars;
    std::vector<LinearTerm> slackRows; // k * (the normalised term), coprime integers
    std::vector<Rational> slackScales; // k > 0, by slack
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
    std::uint32_t builtVars = 0, builtSlacks = 0; // the engines' variables and slacks
    std::uint32_t engineVars = 0; // slots for variables in the engines (slack k at engineVars + k)
    std::vector<ExactBound> engineLower, engineUpper; // what the engines were given
    // The columns (slack or not, index) whose bounds changed since the last sync.
    std::vector<std::pair<bool, std::uint32_t>> changed;
    // The rows rowRange has scanned: how many, their entries, the largest number in them.
    struct Scanned {
        std::size_t rows = 0;
        std::uint64_t entries = 0;
        mpz_class largest = 0;
    };
    mutable Scanned scanned;
    std::uint64_t estimatedSize = 0; // engine variables and slacks at the last memory estimate
    bool valuesMeetBuilt = false;    // the engines' last check was true, and nothing built since
    bool engineFalse = false;        // the engines' last answer was false
    bool relaxedSinceFalse = false;  // and a bound was replaced since
    FarkasCertificate engineFarkas;  // of the engines' last false answer
    FarkasCertificate lastFarkas;    // of the last false answer
    const Rational one = 1;

    Column& column(bool slack, std::uint32_t i) { return slack ? slacks[i] : vars[i]; }
    // f on the exact engine that gives the answers (the factorized one under greedy and
    // steepest, the tableau under Bland's rule).
    template <class F> decltype(auto) onExact(F f) const { return onExactOf(*solver, f); }
    template <class F> static decltype(auto) onExactOf(HybridSolver& solver, F f) {
        if (solver.side == ExactSide::Tableau)
            return f(solver.exactSimplex);
        return f(solver.factorizedSimplex);
    }
    const Column spareColumn; // of an engine variable that stands for no variable yet: no bound
    // The column of engine variable e in engines with slots for slots variables, held of them
    // standing for the session's first ones.
    const Column& columnIn(std::uint32_t e, std::uint32_t slots, std::uint32_t held) const {
        return e < slots ? (e < held ? vars[e] : spareColumn) : slacks[e - slots];
    }
    const Column& engineColumn(std::uint32_t e) const { return columnIn(e, engineVars, builtVars); }
    std::uint32_t slackFor(LinearTerm normalised);
    // The factor from the session's units of engine variable e to the engine's: k for a
    // slack, 1 for a variable.
    const Rational& engineScale(std::uint32_t e) const {
        return e < engineVars ? one : slackScales[e - engineVars];
    }
    // constraint k read as a bound, and asserted.
    void assertConstraint(std::uint32_t k);
    void assertSide(bool slack, std::uint32_t i, bool upper, const EpsValue<Rational>& value,
                    std::uint32_t reason, const Rational& factor);
    std::int32_t rowRange() const;
    // The float engine of engines over v variables and s slacks.
    FloatSide floatSideFor(std::uint64_t v, std::uint64_t s) const;
    void refuseIfTooLarge(std::uint64_t v, std::uint64_t s) const;
    // New engines with slots for v variables (the session's first, then spare ones) and s
    // slacks.
    void replaceEngines(std::uint64_t v, std::uint64_t s);
    void build(bool carry);
    // The variables and slacks made since the last build or extension, added to the engines
    // as they stand (the variables into spare slots).
    void extend();
    // Whether extend can take what was made since: the factorized side, with room.
    bool extensible() const;
    // The basis of the engine that searches, indexed as engines with slots for slots
    // variables will be: the old variables and slacks as they stood, new slacks basic, new
    // variables nonbasic. Empty when there are no engines yet.
    std::vector<BasisStatus> carriedBasis(std::uint32_t slots) const;
    // every: all the engines' columns (after a build), not only the changed ones.
    void sync(bool every = false);
    void syncColumn(std::uint32_t e);
    bool engineCheck();
    // Whether the values model() would read meet every bound asserted now.
    bool holdsAtEngineValues() const;
    FarkasCertificate farkasOf(const std::vector<BoundUse>& uses) const;
};

// The hybrid decision procedure: both engines receive every row and every bound (the float
// engine converted to doubles, toward zero). A check lets the float engine search for a
// basis, installs that basis in the exact engine, and lets the exact engine finish and
// answer. The transfer goes one way only; the float engine keeps its own state throughout.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "simplex/factorized_simplex.h"
#include "simplex/float_factorized_simplex.h"
#include "simplex/simplex.h"

// How a solver checks: the hybrid float-then-exact sequence, or the exact engine alone (the
// baseline against which the hybrid is measured; the float engine then receives nothing).
enum class CheckMode { Hybrid, ExactOnly };

// Which exact engine gives the answers: the residue tableau, whose pivots and counters are
// lrabench's own, or the factorized side, which installs a float basis by factorizing it
// (docs/exact-factorized.md). The other engine is built over no variables and stays unused.
enum class ExactSide { Tableau, Factorized };

// The side of the commands that take a rule: Bland's rule keeps lrabench's own pivots, the
// others verify the float basis by factorizing it.
inline ExactSide exactSideFor(PivotRule rule) {
    return rule == PivotRule::Bland ? ExactSide::Tableau : ExactSide::Factorized;
}

// Which float engine searches: the tableau laid out by slot, which lrabench's own pivots are
// made on, or the one that factorizes its basis (simplex/float_factorized_row_update.h), for
// sparse problems under the factorized side. The other is built over no variables.
enum class FloatSide { Tableau, Factorized };

struct HybridSolver {
    ExactSimplex exactSimplex;              // gives every answer on the tableau side; has alphaRows
    FactorizedSimplex factorizedSimplex;    // gives every answer on the factorized side
    FloatSimplex floatSimplex;              // searches for a basis; no alphaRows
    FloatFactorizedSimplex floatFactorized; // searches instead, on FloatSide::Factorized
    double checkTimeQ = 0;                  // seconds in the exact engine's checks
    double checkTimeF = 0;                  // seconds in the float engine's checks
    double transferTimeFtoQ = 0;            // seconds exporting and installing float bases
    CheckMode mode;                         // fixed at construction
    ExactSide side;                         // fixed at construction
    FloatSide floatSide;                    // fixed at construction

    // firstSlack is the number of problem variables.
    HybridSolver(const std::vector<std::string>& names, std::uint32_t firstSlack,
                 CheckMode mode = CheckMode::Hybrid, ExactSide side = ExactSide::Tableau,
                 FloatSide floatSide = FloatSide::Tableau);
    HybridSolver(const HybridSolver&) = delete;
    HybridSolver& operator=(const HybridSolver&) = delete;

    // Row of basic variable i, for both engines.
    void addRow(std::uint32_t i, const LinearExpr<Rational>& expr);
    // The same from the row's non-zero entries (variable, coefficient), variables ascending:
    // each engine takes them sparsely, the float engine converted as above.
    void addRow(std::uint32_t i, const ExactSimplex::Entries& entries);
    // A new slack variable, the last of the names (the caller has named it), basic with the
    // row of the entries over the problem variables, in the engines as they stand between
    // checks: no engine is rebuilt and no basis changes. The factorized side only (its
    // tableau-side counterpart holds a fixed set of variables).
    void addSlack(const ExactSimplex::Entries& entries);
    // The float engine takes the factorized engine's basis, values and rows (each rounded
    // from the exact one) at the start of the next check that searches: its own had led it
    // astray, or the caller installed a basis on the exact side. Nothing to do on the
    // tableau side.
    void resyncFloatAtNextCheck() { floatStale = side == ExactSide::Factorized; }
    // The same at once (the factorized side only).
    void resyncFloat();
    void setLower(std::uint32_t i, const ExactBound& b);
    void setUpper(std::uint32_t i, const ExactBound& b);
    void assertLower(std::uint32_t i, const ExactBound& b);
    void assertUpper(std::uint32_t i, const ExactBound& b);
    // Whether the bounds asserted so far are satisfiable together with the rows.
    bool check();
    // Both engines pivot by rule, switching to Bland's rule within a check after
    // repeatBase + repeatsPerVariable * (variables) repeats (simplex/pivot_rule.h).
    void setRule(PivotRule rule, std::uint32_t repeatBase = defaultRepeatBase,
                 std::uint32_t repeatsPerVariable = defaultRepeatsPerVariable);

    // f(the float engine that searches), either kind.
    template <class F> decltype(auto) onFloat(F f) {
        return floatSide == FloatSide::Tableau ? f(floatSimplex) : f(floatFactorized);
    }
    template <class F> decltype(auto) onFloat(F f) const {
        return floatSide == FloatSide::Tableau ? f(floatSimplex) : f(floatFactorized);
    }

  private:
    bool floatStale = false; // resync the float engine before its next search
    template <class Float, class Exact> bool checkWith(Float& floatEngine, Exact& exact);
    void resyncFrom(FloatSimplex& f, const FactorizedSimplex& x);
    void resyncFrom(FloatFactorizedSimplex& f, const FactorizedSimplex& x);
    // op(engine, bound) on the float engine, with the bound converted for its slot, then on the
    // exact engine.
    template <class Op> void mirrorBound(const ExactBound& b, bool lowerSlot, Op op);
};

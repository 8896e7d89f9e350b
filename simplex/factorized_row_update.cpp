// The rows as added, the factorization and when it is rebuilt, the pivot's step and the
// installation of a basis.
#include "simplex/factorized_row_update.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "simplex/engine.h"

namespace {

[[noreturn]] void refuse(const char* what) {
    std::fprintf(stderr, "lrabench: factorized exact side: %s\n", what);
    std::abort();
}

} // namespace

std::uint32_t FactorizedRowUpdate::firstSlack(const Engine& e) const {
    if (!e.alphaRows)
        refuse("the engine needs its slack variables (construction with firstSlack)");
    return e.numVars - e.alphaCount;
}

void FactorizedRowUpdate::addRow(Engine& e, std::uint32_t i, const Row& expr) {
    const std::uint32_t n = firstSlack(e);
    if (equations.empty()) {
        equations.resize(e.alphaCount);
        columns.resize(n);
        position.assign(e.numVars, 0);
        rowRead.assign(e.numVars, 0);
        alphaRead.assign(e.numVars, 0);
    }
    if (i < n || equations[i - n].present || e.basic.contains(i))
        refuse("a row is added once, for a nonbasic slack variable");
    Equation& eq = equations[i - n];
    for (std::uint32_t j = n; j < e.numVars; ++j)
        if (sgn(expr.coeffs[j]) != 0)
            refuse("a row mentions only problem variables");
    for (std::uint32_t j = 0; j < n; ++j)
        if (sgn(expr.coeffs[j]) != 0)
            mpz_lcm(eq.scale.get_mpz_t(), eq.scale.get_mpz_t(),
                    mpq_denref(expr.coeffs[j].get_mpq_t()));
    for (std::uint32_t j = 0; j < n; ++j) {
        const Rational& q = expr.coeffs[j];
        if (sgn(q) == 0)
            continue;
        columns[j].emplace_back(i - n, static_cast<std::uint32_t>(eq.terms.size()));
        if (eq.scale == 1)
            eq.terms.emplace_back(j, Integer(q.get_num()));
        else
            eq.terms.emplace_back(j, Integer(mpz_class(eq.scale / q.get_den() * q.get_num())));
    }
    eq.present = true;
    forget(e);
    factorCurrent = false;
}

void FactorizedRowUpdate::addRow(Engine& e, std::uint32_t i, const Entries& entries) {
    const std::uint32_t n = firstSlack(e);
    if (equations.empty()) {
        equations.resize(e.alphaCount);
        columns.resize(n);
        position.assign(e.numVars, 0);
        rowRead.assign(e.numVars, 0);
        alphaRead.assign(e.numVars, 0);
    }
    if (i < n || equations[i - n].present || e.basic.contains(i))
        refuse("a row is added once, for a nonbasic slack variable");
    Equation& eq = equations[i - n];
    for (const auto& [j, q] : entries) {
        if (j >= n)
            refuse("a row mentions only problem variables");
        if (sgn(q) != 0)
            mpz_lcm(eq.scale.get_mpz_t(), eq.scale.get_mpz_t(), mpq_denref(q.get_mpq_t()));
    }
    eq.terms.reserve(entries.size());
    for (const auto& [j, q] : entries) {
        if (sgn(q) == 0)
            continue;
        columns[j].emplace_back(i - n, static_cast<std::uint32_t>(eq.terms.size()));
        if (eq.scale == 1)
            eq.terms.emplace_back(j, Integer(q.get_num()));
        else
            eq.terms.emplace_back(j, Integer(mpz_class(eq.scale / q.get_den() * q.get_num())));
    }
    eq.present = true;
    forget(e);
    factorCurrent = false;
}

void FactorizedRowUpdate::enter(Engine& e, std::uint32_t r, std::uint32_t c,
                                const EpsValue<Rational>* theta) {
    if (theta)
        e.shiftBasicValues(r, c, *theta);
    forget(e);
    factorCurrent = false;
}

// The coefficients of up to spareRows forgotten rows are kept for the next reads: a row's
// rationals keep their limbs, and reading it again allocates nothing.
void FactorizedRowUpdate::forget(const Engine& e) const {
    constexpr std::size_t spareRows = 8;
    for (std::uint32_t b : readRows) {
        if (rowRead[b]) {
            if (spare.size() < spareRows)
                spare.push_back(std::move(e.rows[b].coeffs));
            std::vector<Rational>().swap(e.rows[b].coeffs);
        }
        if (alphaRead[b])
            std::vector<Rational>().swap((*e.alphaRows)[b].coeffs);
        rowRead[b] = alphaRead[b] = 0;
    }
    readRows.clear();
    columnOf = ~0u;
}

// x_B: the basic problem variables; S_N: the nonbasic slacks that have a row. F's row q is
// equation pivotRows[q] restricted to x_B, by position.
bool FactorizedRowUpdate::refactor(const Engine& e, std::uint32_t attempts) const {
    const std::uint32_t n = firstSlack(e);
    auto& self = const_cast<FactorizedRowUpdate&>(*this);
    self.basicColumns.clear();
    self.pivotRows.clear();
    for (std::uint32_t j = 0; j < n; ++j)
        if (e.basic.contains(j)) {
            self.position[j] = static_cast<std::uint32_t>(basicColumns.size());
            self.basicColumns.push_back(j);
        }
    for (std::uint32_t k = 0; k < e.alphaCount; ++k)
        if (equations[k].present && e.nonbasic.contains(n + k)) {
            self.position[n + k] = static_cast<std::uint32_t>(pivotRows.size());
            self.pivotRows.push_back(k);
        }
    if (basicColumns.size() != pivotRows.size())
        refuse("as many basic problem variables as nonbasic slacks with a row");
    SparseIntegerRows f(pivotRows.size());
    for (std::size_t q = 0; q < pivotRows.size(); ++q)
        for (const auto& [j, a] : equations[pivotRows[q]].terms)
            if (e.basic.contains(j))
                f[q].emplace_back(position[j], a);
    factor.factor(std::move(f), attempts);
    factorCurrent = factor.nonsingular();
    return factorCurrent;
}

void FactorizedRowUpdate::ensureFactor(const Engine& e) const {
    // A basis reached by pivots is nonsingular; only an unlucky prime can say otherwise.
    if (!factorCurrent && !refactor(e, 16))
        refuse("a basis reached by pivots came out singular");
}

void FactorizedRowUpdate::moveNonbasic(Engine& e, const std::vector<Move>& moves) {
    for (const Move& m : moves)
        e.values[m.first] = m.second;
    recomputeBasicValues(e);
}

void FactorizedRowUpdate::install(Engine& e, const std::vector<BasisStatus>& status) {
    const std::uint32_t n = firstSlack(e);
    bool same = factorCurrent;
    for (std::uint32_t i = 0; i < e.numVars && same; ++i)
        same = e.basic.contains(i) == (status[i] == Basic);
    forget(e);
    if (!same) {
        for (std::uint32_t i = 0; i < e.numVars; ++i) {
            // A slack without a row has nothing to be basic for.
            const bool basic =
                status[i] == Basic && (i < n || equations.empty() || equations[i - n].present);
            if (basic) {
                e.basic.insert(i);
                e.nonbasic.erase(i);
            } else {
                e.nonbasic.insert(i);
                e.basic.erase(i);
            }
        }
        e.listsCurrent = false;
        if (!refactor(e, 2)) {
            // Dependent columns leave for the slacks of the rows left out; what remains is
            // a nonsingular block modulo p, so over the rationals too.
            const std::vector<std::uint32_t> columnsOut = factor.dependentColumns();
            const std::vector<std::uint32_t> rowsOut = factor.dependentRows();
            for (std::uint32_t p : columnsOut) {
                e.basic.erase(basicColumns[p]);
                e.nonbasic.insert(basicColumns[p]);
            }
            for (std::uint32_t q : rowsOut) {
                e.nonbasic.erase(n + pivotRows[q]);
                e.basic.insert(n + pivotRows[q]);
            }
            repairs += static_cast<std::uint32_t>(columnsOut.size());
            ensureFactor(e);
        }
    }
    for (std::uint32_t i = e.nonbasic.first(); i != e.numVars; i = e.nonbasic.next(i)) {
        switch (status[i]) {
        case AtLower:
            e.values[i] = FactorizedKind::importTarget(e.lower[i]);
            break;
        case AtUpper:
            e.values[i] = FactorizedKind::importTarget(e.upper[i]);
            break;
        case AtZero:
            e.values[i] = e.zeroTarget(i);
            break;
        default: // a column the basis could not hold stays where it is
            break;
        }
    }
    recomputeBasicValues(e);
}

// The rows as added, the factorization and when it is rebuilt, the pivot's step and the
// installation of a basis.
#include "simplex/factorized_row_update.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "simplex/engine.h"

namespace {

// The first convergent of v's continued fraction within 2^-30 |v| (2^-30 when |v| < 1) of v:
// a float value near 1/3 or 5/2 becomes that fraction, not its 53-bit expansion.
Rational nearFraction(double v) {
    const Rational exact(v);
    Rational tolerance = abs(exact);
    if (tolerance < 1)
        tolerance = 1;
    tolerance /= Rational(mpz_class(1) << 30);
    mpz_class h0 = 0, h1 = 1, k0 = 1, k1 = 0, a;
    Rational x = exact, q;
    for (;;) {
        mpz_fdiv_q(a.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
        mpz_class h2 = a * h1 + h0, k2 = a * k1 + k0;
        h0 = std::move(h1);
        h1 = std::move(h2);
        k0 = std::move(k1);
        k1 = std::move(k2);
        q = Rational(h1, k1);
        q.canonicalize();
        x -= Rational(a);
        if (sgn(x) == 0 || abs(q - exact) <= tolerance)
            return q;
        x = 1 / x;
    }
}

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
    Entries entries;
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        if (sgn(expr.coeffs[j]) != 0)
            entries.emplace_back(j, expr.coeffs[j]);
    addRow(e, i, entries);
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

void FactorizedRowUpdate::addSlack(Engine& e, std::uint32_t i, const Entries& entries) {
    if (!equations.empty()) { // else addRow sizes everything for the engine as it is now
        equations.emplace_back();
        position.push_back(0);
        rowRead.push_back(0);
        alphaRead.push_back(0);
        if (weighing)
            weights.push_back(1.0);
    }
    // F is over the nonbasic slacks and the basic problem variables: a basic slack leaves it
    // as it is, unless pivots have bordered it with the basic slacks' rows since.
    const bool keep = factorCurrent && !updatesStarted;
    addRow(e, i, entries);
    factorCurrent = keep;
    EpsValue<Rational> value;
    for (const auto& [j, q] : entries)
        value += q * e.values[j];
    e.values[i] = std::move(value);
}

// The entering column replaces the leaving one in B (one solve modulo p); after
// refactorInterval such updates, or when the update's pivot is zero modulo p, the next read
// factorizes the new basis.
void FactorizedRowUpdate::enter(Engine& e, std::uint32_t r, std::uint32_t c,
                                const EpsValue<Rational>* theta) {
    if (theta)
        e.shiftBasicValues(r, c, *theta);
    // Devex, with t the entering column and a = t_r the pivot: w_b = max(w_b, (t_b / a)^2 w_r)
    // for the other basic b, and c, which takes r's row, max(w_r / a^2, 1).
    if (weighing && columnOf == c) {
        const double a = column[r].get_d();
        const double wr = weights[r];
        for (std::uint32_t b = e.basic.first(); b != e.numVars; b = e.basic.next(b))
            if (b != r && sgn(column[b]) != 0) {
                const double t = column[b].get_d() / a;
                weights[b] = std::max(weights[b], t * t * wr);
            }
        weights[c] = std::max(wr / (a * a), 1.0);
    }
    // B_0 is built at the first pivot after a factorization: a basis that is verified
    // without a pivot never copies its columns.
    if (factorCurrent && !updatesStarted)
        startUpdates(e);
    bool kept = factorCurrent && updated.usable() && updated.updates() < refactorInterval &&
                updated.updateWords() < updated.startWords();
    if (kept) {
        const std::uint32_t s = basisPosition[r];
        kept = updated.replace(s, basisColumn(e, c));
        if (kept) {
            basisAt[s] = c;
            basisPosition[c] = s;
        }
    }
    forget(e);
    factorCurrent = kept;
}

void FactorizedRowUpdate::startWeights(const Engine& e) {
    weights.assign(e.numVars, 1.0);
    weighing = true;
}

UpdatedBasis::Column FactorizedRowUpdate::basisColumn(const Engine& e, std::uint32_t v) const {
    const std::uint32_t n = e.numVars - e.alphaCount;
    UpdatedBasis::Column out;
    if (v >= n) {
        if (equations[v - n].present)
            out.emplace_back(rowSlot[v - n], Integer(mpz_class(-equations[v - n].scale)));
        return out;
    }
    for (const auto& [r, at] : columns[v])
        out.emplace_back(rowSlot[r], equations[r].terms[at].second);
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Rows: F's (the nonbasic slacks' constraints), then the basic slacks' constraints ascending;
// positions: F's columns (the basic problem variables), then those slacks.
void FactorizedRowUpdate::startUpdates(const Engine& e) const {
    const std::uint32_t n = e.numVars - e.alphaCount;
    rowSlot.assign(e.alphaCount, ~0u);
    basisAt = basicColumns;
    for (std::size_t q = 0; q < pivotRows.size(); ++q)
        rowSlot[pivotRows[q]] = static_cast<std::uint32_t>(q);
    for (std::uint32_t t : basicSlackRows(e, n)) {
        rowSlot[t] = static_cast<std::uint32_t>(basisAt.size());
        basisAt.push_back(n + t);
    }
    basisPosition.assign(e.numVars, ~0u);
    std::vector<UpdatedBasis::Column> b0(basisAt.size());
    for (std::size_t q = 0; q < basisAt.size(); ++q) {
        basisPosition[basisAt[q]] = static_cast<std::uint32_t>(q);
        b0[q] = basisColumn(e, basisAt[q]);
    }
    updated.start(factor, std::move(b0));
    updatesStarted = true;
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
    updated.clear();
    updatesStarted = false;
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

// The float engine's value when it lies within the bounds (as a near fraction), else the value
// the exact engine had, else the bound that one violates: a nonbasic value never violates one.
// With the float value the rest of the basis solves to nearly the float engine's values.
EpsValue<Rational> FactorizedRowUpdate::droppedValue(const Engine& e, std::uint32_t i) const {
    if (floatValues && std::isfinite((*floatValues)[i].real) &&
        std::isfinite((*floatValues)[i].eps)) {
        const EpsValue<Rational> v(nearFraction((*floatValues)[i].real),
                                   nearFraction((*floatValues)[i].eps));
        if (!violates(v, e.lower[i], e.upper[i]))
            return v;
    }
    return e.withinBounds(i, e.values[i]);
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
            e.placeIn(i, status[i] == Basic &&
                             (i < n || equations.empty() || equations[i - n].present));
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
    for (std::uint32_t i = e.nonbasic.first(); i != e.numVars; i = e.nonbasic.next(i))
        if (!e.placeByCode(i, status[i]))
            e.values[i] = droppedValue(e, i);
    recomputeBasicValues(e);
}

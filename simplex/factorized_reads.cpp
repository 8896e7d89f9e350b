// What the factorized side computes where it is read: a basic row (one solve with F^T), a
// nonbasic column (one solve with F), the multipliers (from the row), and every basic value
// (one solve, two right-hand sides). Integers over a common denominator throughout; each
// entry is brought to lowest terms once, as it is stored.
#include <array>

#include "numbers/rational_ops.h"
#include "simplex/engine.h"
#include "simplex/factorized_row_update.h"
#include "simplex/reads_on_demand.h"
#include "simplex/region_work.h"
#include "simplex/row_blocks.h"

namespace {

// v becomes count zeros, keeping the limbs of the entries it has.
void zeroed(std::vector<Rational>& v, std::size_t count) {
    v.resize(count);
    for (Rational& q : v)
        setZero(q);
}

// out = n / d in lowest terms.
void quotient(Rational& out, const mpz_class& n, const mpz_class& d) {
    mpz_set(mpq_numref(out.get_mpq_t()), n.get_mpz_t());
    mpz_set(mpq_denref(out.get_mpq_t()), d.get_mpz_t());
    mpq_canonicalize(out.get_mpq_t());
}

// Positions [0, count) shared among the team by the block rule, f(position) each: a
// position's rational work counted as itemWork entries of a float sweep against the least
// work worth a region (simplex/region_work.h).
constexpr std::uint64_t itemWork = 16;
template <class F> void inBlocks(std::size_t count, F f) {
    const bool region = count > 64 && worthRegion(count * itemWork);
#pragma omp parallel if (region)
    {
        std::size_t begin, end;
        threadBlock(count, begin, end);
        for (std::size_t p = begin; p < end; ++p)
            f(p);
    }
}

// f(j) for every nonbasic problem variable j < n, shared among the team.
template <class Engine, class F>
void forNonbasicProblemColumns(const Engine& e, std::uint32_t n, F f) {
    std::vector<std::uint32_t> columns;
    for (std::uint32_t j = 0; j < n; ++j)
        if (e.nonbasic.contains(j))
            columns.push_back(j);
    inBlocks(columns.size(), [&](std::size_t p) { f(columns[p]); });
}

} // namespace

FactorizedRowUpdate::Row& FactorizedRowUpdate::clearedRow(const Engine& e, std::uint32_t b) const {
    Row& out = e.rows[b];
    out.names = e.names;
    if (out.coeffs.empty() && !spare.empty()) {
        out.coeffs = std::move(spare.back());
        spare.pop_back();
    }
    zeroed(out.coeffs, e.numVars);
    return out;
}

const Rational& FactorizedRowUpdate::entry(const Engine& e, std::uint32_t b,
                                           std::uint32_t j) const {
    return entryOnDemand(*this, e, b, j);
}

bool FactorizedRowUpdate::mentions(const Engine& e, std::uint32_t b, std::uint32_t j) const {
    return mentionsOnDemand(*this, e, b, j);
}

const FactorizedRowUpdate::Row& FactorizedRowUpdate::row(const Engine& e, std::uint32_t i) const {
    if (e.basic.contains(i)) {
        if (!rowRead[i])
            readRow(e, i);
        return e.rows[i];
    }
    if (!zeroRow || zeroRow->coeffs.size() != e.numVars) // the engine may have grown
        zeroRow = std::make_unique<Row>(e.names);
    return *zeroRow;
}

const FactorizedRowUpdate::Row& FactorizedRowUpdate::alphaRow(const Engine& e,
                                                              std::uint32_t i) const {
    if (!e.basic.contains(i)) {
        if (!zeroAlpha || zeroAlpha->coeffs.size() != e.alphaCount)
            zeroAlpha = std::make_unique<Row>(e.alphaNames.get());
        return *zeroAlpha;
    }
    Row& alpha = (*e.alphaRows)[i];
    if (alphaRead[i])
        return alpha;
    const std::vector<Rational>& r = row(e, i).coeffs;
    const std::uint32_t n = e.numVars - e.alphaCount;
    alpha.names = e.alphaNames.get();
    alpha.coeffs.assign(e.alphaCount, Rational(0));
    for (std::uint32_t k = 0; k < e.alphaCount; ++k) {
        if (n + k == i)
            alpha.coeffs[k] = 1;
        else if (!e.basic.contains(n + k))
            alpha.coeffs[k] = -r[n + k];
    }
    alphaRead[i] = 1;
    return alpha;
}

// Basic x_p: F^T y = e_p; the coefficient of s_r (r = pivotRows[q]) is y_q L_r, that of a
// nonbasic x_j is -sum_q y_q a_{r_q j}. Basic s_t: F^T y = a[t, x_B]; then y_q L_r / L_t and
// (a_tj - sum_q y_q a_{r_q j}) / L_t.
void FactorizedRowUpdate::readRow(const Engine& e, std::uint32_t b) const {
    ensureFactor(e);
    if (updated.updates() != 0) {
        readUpdatedRow(e, b);
        return;
    }
    const std::uint32_t n = e.numVars - e.alphaCount;
    const std::size_t k = basicColumns.size();
    std::vector<std::vector<mpz_class>> rhs(1, std::vector<mpz_class>(k));
    const bool slack = b >= n;
    mpz_class scaleT = 1;
    if (slack) {
        const Equation& eq = equations[b - n];
        scaleT = eq.scale;
        for (const auto& [j, a] : eq.terms)
            if (e.basic.contains(j))
                a.toMpz(rhs[0][position[j]].get_mpz_t());
    } else {
        rhs[0][position[b]] = 1;
    }
    const ExactSolution y = factor.solve(rhs, true);
    const std::vector<mpz_class>& yn = y.numerators[0];
    const mpz_class den = y.denominators[0] * scaleT;

    Row& out = clearedRow(e, b);
    for (std::size_t q = 0; q < pivotRows.size(); ++q)
        quotient(out.coeffs[n + pivotRows[q]], yn[q] * equations[pivotRows[q]].scale, den);
    std::vector<std::uint32_t> terms; // a_tj by problem variable, as an index + 1, for slack t
    if (slack) {
        terms.assign(n, 0);
        const Equation& eq = equations[b - n];
        for (std::uint32_t at = 0; at < eq.terms.size(); ++at)
            terms[eq.terms[at].first] = at + 1;
    }
    forNonbasicProblemColumns(e, n, [&](std::uint32_t j) {
        mpz_class sum = 0;
        for (const auto& [r, at] : columns[j])
            if (e.nonbasic.contains(n + r))
                equations[r].terms[at].second.addProductTo(sum.get_mpz_t(),
                                                           yn[position[n + r]].get_mpz_t());
        sum = -sum;
        if (slack && terms[j] != 0)
            equations[b - n].terms[terms[j] - 1].second.addProductTo(sum.get_mpz_t(),
                                                                     y.denominators[0].get_mpz_t());
        quotient(out.coeffs[j], sum, den);
    });
    rowRead[b] = 1;
    readRows.push_back(b);
}

// Nonbasic x_c: F d = a[S_N, c]; basic x_B[p] has -d_p, basic s_t (a_tc - a[t, x_B] d) / L_t.
// Nonbasic s_r (r in S_N at position q): F d = L_r e_q; x_B[p] has d_p, s_t a[t, x_B] d / L_t.
std::vector<std::uint32_t> FactorizedRowUpdate::basicSlackRows(const Engine& e,
                                                               std::uint32_t n) const {
    std::vector<std::uint32_t> rowsOut;
    for (std::uint32_t r = 0; r < e.alphaCount; ++r)
        if (equations[r].present && e.basic.contains(n + r))
            rowsOut.push_back(r);
    return rowsOut;
}

void FactorizedRowUpdate::readColumn(const Engine& e, std::uint32_t c) const {
    ensureFactor(e);
    if (updated.updates() != 0) {
        readUpdatedColumn(e, c);
        return;
    }
    // The batch of one, in the column's own storage (its rationals keep their limbs).
    std::vector<std::vector<Rational>> out(1);
    out[0].swap(column);
    readColumns(e, {c}, out);
    column.swap(out[0]);
    columnOf = c;
}

void FactorizedRowUpdate::readColumns(const Engine& e, const std::vector<std::uint32_t>& cs,
                                      std::vector<std::vector<Rational>>& out) const {
    ensureFactor(e);
    out.resize(cs.size());
    if (updated.updates() != 0) {
        for (std::size_t i = 0; i < cs.size(); ++i) {
            readColumn(e, cs[i]);
            out[i] = column;
        }
        return;
    }
    const std::uint32_t n = e.numVars - e.alphaCount;
    const std::size_t k = basicColumns.size();
    // A slack without a row has a zero column, as its right-hand side.
    std::vector<std::vector<mpz_class>> rhs(cs.size(), std::vector<mpz_class>(k));
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const std::uint32_t c = cs[i];
        if (c >= n) {
            if (equations[c - n].present && k > 0)
                rhs[i][position[c]] = equations[c - n].scale;
        } else {
            for (const auto& [r, at] : columns[c])
                if (e.nonbasic.contains(n + r))
                    equations[r].terms[at].second.toMpz(rhs[i][position[n + r]].get_mpz_t());
        }
    }
    const ExactSolution d = factor.solve(rhs, false);
    const std::vector<std::uint32_t> basicSlacks = basicSlackRows(e, n);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const std::uint32_t c = cs[i];
        const bool slack = c >= n;
        std::vector<Rational>& col = out[i];
        zeroed(col, e.numVars);
        if (slack && !equations[c - n].present)
            continue;
        const std::vector<mpz_class>& dn = d.numerators[i];
        const mpz_class& den = d.denominators[i];
        for (std::size_t p = 0; p < k; ++p) {
            mpz_class v = slack ? dn[p] : mpz_class(-dn[p]);
            quotient(col[basicColumns[p]], v, den);
        }
        inBlocks(basicSlacks.size(), [&](std::size_t at) {
            const Equation& eq = equations[basicSlacks[at]];
            mpz_class sum = 0;
            for (const auto& [j, a] : eq.terms) {
                if (e.basic.contains(j))
                    a.subProductFrom(sum.get_mpz_t(), dn[position[j]].get_mpz_t());
                else if (j == c)
                    a.addProductTo(sum.get_mpz_t(), den.get_mpz_t());
            }
            if (slack)
                sum = -sum;
            quotient(col[n + basicSlacks[at]], sum, den * eq.scale);
        });
    }
}

// Basic b at position q: B^T y = e_q over the row slots; the coefficient of a nonbasic slack
// s_r is y_r L_r, that of a nonbasic x_j is -sum_r y_r a_rj (every row, the basic slacks'
// included).
void FactorizedRowUpdate::readUpdatedRow(const Engine& e, std::uint32_t b) const {
    const std::uint32_t n = e.numVars - e.alphaCount;
    std::vector<std::vector<mpz_class>> rhs(1, std::vector<mpz_class>(updated.size()));
    rhs[0][basisPosition[b]] = 1;
    const ExactSolution y = updated.solve(rhs, true);
    const std::vector<mpz_class>& yn = y.numerators[0];
    const mpz_class& den = y.denominators[0];
    Row& out = clearedRow(e, b);
    for (std::uint32_t r = 0; r < e.alphaCount; ++r)
        if (equations[r].present && e.nonbasic.contains(n + r))
            quotient(out.coeffs[n + r], yn[rowSlot[r]] * equations[r].scale, den);
    forNonbasicProblemColumns(e, n, [&](std::uint32_t j) {
        mpz_class sum = 0;
        for (const auto& [r, at] : columns[j])
            equations[r].terms[at].second.subProductFrom(sum.get_mpz_t(),
                                                         yn[rowSlot[r]].get_mpz_t());
        quotient(out.coeffs[j], sum, den);
    });
    rowRead[b] = 1;
    readRows.push_back(b);
}

// Nonbasic c: B d = (c's column of [A | -L]); basic basisAt[q] has -d_q.
void FactorizedRowUpdate::readUpdatedColumn(const Engine& e, std::uint32_t c) const {
    zeroed(column, e.numVars);
    columnOf = c;
    const UpdatedBasis::Column a = basisColumn(e, c);
    if (a.empty())
        return;
    std::vector<std::vector<mpz_class>> rhs(1, std::vector<mpz_class>(updated.size()));
    for (const auto& [slot, v] : a)
        v.toMpz(rhs[0][slot].get_mpz_t());
    const ExactSolution d = updated.solve(rhs, false);
    for (std::size_t q = 0; q < basisAt.size(); ++q) {
        const mpz_class v = -d.numerators[0][q];
        quotient(column[basisAt[q]], v, d.denominators[0]);
    }
}

// Part by part (real, eps), over the common denominator L of the nonbasic values:
//     F X = L (L_r s_r - a[r, N] x_N) for r in S_N,   x_B = X / (den L),
// then every basic slack s_t = (a_t . x) / L_t over den L.
void FactorizedRowUpdate::recomputeBasicValues(Engine& e) {
    ensureFactor(e);
    const std::uint32_t n = e.numVars - e.alphaCount;
    const std::size_t k = basicColumns.size();
    constexpr std::array<Rational EpsValue<Rational>::*, 2> parts = {&EpsValue<Rational>::real,
                                                                     &EpsValue<Rational>::eps};
    // Without an epsilon part in any nonbasic value, the basic values have none either: only
    // the real part is solved for (the atoms of most scripts are not strict).
    bool epsFree = true;
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars && epsFree; j = e.nonbasic.next(j))
        epsFree = sgn(e.values[j].eps) == 0;
    const std::size_t partCount = epsFree ? 1 : 2;
    std::array<mpz_class, 2> common = {1, 1};
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j))
        for (std::size_t i = 0; i < partCount; ++i) {
            mpz_srcptr d = mpq_denref((e.values[j].*parts[i]).get_mpq_t());
            if (mpz_cmp_ui(d, 1) != 0 && mpz_cmp(d, common[i].get_mpz_t()) != 0)
                mpz_lcm(common[i].get_mpz_t(), common[i].get_mpz_t(), d);
        }
    // The nonbasic values scaled, by variable, for each part.
    std::array<std::vector<mpz_class>, 2> scaled;
    for (std::size_t i = 0; i < partCount; ++i) {
        scaled[i].assign(e.numVars, 0);
        for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j)) {
            const mpq_srcptr v = (e.values[j].*parts[i]).get_mpq_t();
            if (mpz_sgn(mpq_numref(v)) == 0)
                continue;
            mpz_ptr out = scaled[i][j].get_mpz_t();
            if (mpz_cmp(mpq_denref(v), common[i].get_mpz_t()) == 0) {
                mpz_set(out, mpq_numref(v));
            } else {
                mpz_divexact(out, common[i].get_mpz_t(), mpq_denref(v));
                mpz_mul(out, out, mpq_numref(v));
            }
        }
    }
    // Row r's right-hand side: L_r s_r when s_r is nonbasic, less a[r, N] x_N.
    auto rowRhs = [&](std::uint32_t row, std::size_t i, mpz_class& r) {
        const Equation& eq = equations[row];
        if (e.basic.contains(n + row))
            r = 0;
        else
            r = eq.scale * scaled[i][n + row];
        for (const auto& [j, a] : eq.terms)
            if (!e.basic.contains(j))
                a.subProductFrom(r.get_mpz_t(), scaled[i][j].get_mpz_t());
    };
    if (updated.updates() != 0) {
        // B z = rhs over every row slot; z_q / (den L) is the value of basisAt[q].
        const std::size_t m = updated.size();
        std::vector<std::vector<mpz_class>> rhs(partCount, std::vector<mpz_class>(m));
        for (std::uint32_t r = 0; r < e.alphaCount; ++r)
            if (equations[r].present)
                for (std::size_t i = 0; i < partCount; ++i)
                    rowRhs(r, i, rhs[i][rowSlot[r]]);
        const ExactSolution z = updated.solve(rhs, false);
        for (std::size_t i = 0; i < partCount; ++i) {
            const mpz_class den = z.denominators[i] * common[i];
            for (std::size_t q = 0; q < m; ++q)
                quotient(e.values[basisAt[q]].*parts[i], z.numerators[i][q], den);
        }
        if (epsFree)
            for (std::uint32_t b : basisAt)
                e.values[b].eps = 0;
        return;
    }
    std::vector<std::vector<mpz_class>> rhs(partCount, std::vector<mpz_class>(k));
    for (std::size_t q = 0; q < k; ++q)
        for (std::size_t i = 0; i < partCount; ++i)
            rowRhs(pivotRows[q], i, rhs[i][q]);
    ExactSolution x = factor.solve(rhs, false);
    // Every problem variable over den = x's denominator times L: the basic ones as solved, and
    // the nonbasic ones, which are scaled over L, times x's denominator where a row sums them.
    std::array<mpz_class, 2> den;
    for (std::size_t i = 0; i < partCount; ++i) {
        den[i] = x.denominators[i] * common[i];
        for (std::size_t p = 0; p < k; ++p) {
            quotient(e.values[basicColumns[p]].*parts[i], x.numerators[i][p], den[i]);
            scaled[i][basicColumns[p]].swap(x.numerators[i][p]);
        }
    }
    const std::vector<std::uint32_t> basicSlacks = basicSlackRows(e, n);
    inBlocks(basicSlacks.size(), [&](std::size_t at) {
        const Equation& eq = equations[basicSlacks[at]];
        for (std::size_t i = 0; i < partCount; ++i) {
            mpz_class basicSum = 0, nonbasicSum = 0;
            for (const auto& [j, a] : eq.terms)
                a.addProductTo(e.basic.contains(j) ? basicSum.get_mpz_t() : nonbasicSum.get_mpz_t(),
                               scaled[i][j].get_mpz_t());
            mpz_addmul(basicSum.get_mpz_t(), nonbasicSum.get_mpz_t(),
                       x.denominators[i].get_mpz_t());
            quotient(e.values[n + basicSlacks[at]].*parts[i], basicSum, den[i] * eq.scale);
        }
    });
    if (epsFree) {
        for (std::uint32_t j : basicColumns)
            e.values[j].eps = 0;
        for (std::uint32_t t : basicSlacks)
            e.values[n + t].eps = 0;
    }
}

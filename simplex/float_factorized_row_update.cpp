// The rows as added, the reads through the factorization, the pivot's step, when the basis
// is factorized again, and the installation of a basis.
#include "simplex/float_factorized_row_update.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "simplex/engine.h"
#include "simplex/reads_on_demand.h"

namespace {

[[noreturn]] void refuse(const char* what) {
    std::fprintf(stderr, "lrabench: factorized float engine: %s\n", what);
    std::abort();
}

} // namespace

void FloatFactorizedRowUpdate::addRow(Engine& e, std::uint32_t i, const Row& expr) {
    Entries entries;
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        if (expr.coeffs[j] != 0.0)
            entries.emplace_back(j, expr.coeffs[j]);
    addRow(e, i, entries);
}

void FloatFactorizedRowUpdate::addRow(Engine& e, std::uint32_t i, const Entries& entries) {
    if (constraintOf.size() < e.numVars) {
        constraintOf.resize(e.numVars, none);
        columnTerms.resize(e.numVars);
        positionOf.resize(e.numVars, none);
        rowRead.resize(e.numVars, 0);
        rowEntries.resize(e.numVars);
        column.resize(e.numVars, 0.0);
        magnitude.resize(e.numVars, 0.0);
        touched.resize(e.numVars, 0);
        if (weighing)
            weights.resize(e.numVars, 1.0);
    }
    if (constraintOf[i] != none || e.basic.contains(i))
        refuse("a row is added once, for a nonbasic variable without one");
    const std::uint32_t k = static_cast<std::uint32_t>(slackOf.size());
    Entries row;
    row.reserve(entries.size());
    for (const auto& [j, a] : entries) {
        if (constraintOf[j] != none || j == i)
            refuse("a row mentions only variables without a row");
        if (a == 0.0)
            continue;
        row.emplace_back(j, a);
        columnTerms[j].emplace_back(k, a);
    }
    slackOf.push_back(i);
    terms.push_back(std::move(row));
    constraintOf[i] = k;
    if (weighing)
        weights[i] = 1.0;
    // B gains a row and the slack's column, -1 in that row: a factorization of B takes them
    // as a border (the row's entries at the basic columns), or the next read factorizes.
    const bool bordered = factorCurrent && factor.size() == basisAt.size();
    if (bordered) {
        std::vector<std::pair<std::uint32_t, double>> border;
        for (const auto& [j, a] : terms.back())
            if (positionOf[j] != none)
                border.emplace_back(positionOf[j], a);
        factor.border(border, -1.0);
    }
    positionOf[i] = static_cast<std::uint32_t>(basisAt.size());
    basisAt.push_back(i);
    forget(e);
    factorCurrent = bordered;
}

void FloatFactorizedRowUpdate::addSlack(Engine& e, std::uint32_t i, const Entries& entries) {
    addRow(e, i, entries);
    EpsValue<double> value;
    for (const auto& [j, a] : entries) {
        value.real = value.real + a * e.values[j].real;
        value.eps = value.eps + a * e.values[j].eps;
    }
    e.values[i] = value;
}

void FloatFactorizedRowUpdate::startWeights(const Engine& e) {
    if (!weighing)
        weights.assign(e.numVars, 1.0);
    weights.resize(e.numVars, 1.0);
    weighing = true;
}

void FloatFactorizedRowUpdate::scatterColumn(std::uint32_t v, std::vector<double>& out) const {
    out.assign(slackOf.size(), 0.0);
    forEachColumnEntry(v, [&](std::uint32_t k, double a) { out[k] = a; });
}

// The basis of the engine's sets, positions in ascending order of the variables.
bool FloatFactorizedRowUpdate::refactor(const Engine& e) const {
    auto& self = const_cast<FloatFactorizedRowUpdate&>(*this);
    const std::uint32_t m = static_cast<std::uint32_t>(slackOf.size());
    self.basisAt.clear();
    std::fill(self.positionOf.begin(), self.positionOf.end(), none);
    for (std::uint32_t v = e.basic.first(); v != e.numVars; v = e.basic.next(v)) {
        self.positionOf[v] = static_cast<std::uint32_t>(basisAt.size());
        self.basisAt.push_back(v);
    }
    if (basisAt.size() != m)
        refuse("as many basic variables as rows");
    std::vector<FloatBasisFactor::Column> columns(m);
    for (std::uint32_t p = 0; p < m; ++p)
        forEachColumnEntry(basisAt[p],
                           [&](std::uint32_t k, double a) { columns[p].emplace_back(k, a); });
    ++factorizations;
    factorCurrent = factor.factor(m, std::move(columns));
    return factorCurrent;
}

// A basis singular to working precision loses its dependent columns to the slacks of the
// uncovered rows; the values follow from the nonbasic ones.
void FloatFactorizedRowUpdate::ensureFactor(const Engine& e) const {
    if (factorCurrent)
        return;
    auto& engine = const_cast<Engine&>(e);
    auto& self = const_cast<FloatFactorizedRowUpdate&>(*this);
    std::vector<std::uint32_t> left; // the columns that left the basis
    for (int attempt = 0; !refactor(e); ++attempt) {
        if (attempt == 8) {
            // Rounding has defeated the repairs: the slacks' basis, B = -I, always holds.
            for (std::uint32_t v = 0; v < e.numVars; ++v) {
                if (e.basic.contains(v) && constraintOf[v] == none)
                    left.push_back(v);
                engine.placeIn(v, constraintOf[v] != none);
            }
            if (weighing)
                self.weights.assign(e.numVars, 1.0);
        } else {
            for (std::uint32_t p : factor.dependentPositions()) {
                left.push_back(basisAt[p]);
                engine.placeIn(basisAt[p], false);
            }
            for (std::uint32_t k : factor.uncoveredRows()) {
                engine.placeIn(slackOf[k], true);
                if (weighing)
                    self.weights[slackOf[k]] = 1.0;
            }
            repairs += static_cast<std::uint32_t>(factor.dependentPositions().size());
        }
        engine.listsCurrent = false;
        valuesStale = true;
    }
    for (std::uint32_t v : left)
        engine.values[v] = e.withinBounds(v, e.values[v]);
    if (valuesStale) {
        valuesStale = false;
        recomputeBasicValues(engine);
        engine.recomputeBroken();
    }
}

void FloatFactorizedRowUpdate::forget(const Engine& e) const {
    constexpr std::size_t spareRows = 8;
    for (std::uint32_t b : readRows) {
        if (!rowRead[b])
            continue;
        std::vector<double>& coeffs = e.rows[b].coeffs;
        for (std::uint32_t j : rowEntries[b])
            coeffs[j] = 0.0;
        rowEntries[b].clear();
        if (spare.size() < spareRows)
            spare.push_back(std::move(coeffs));
        std::vector<double>().swap(coeffs);
        rowRead[b] = 0;
    }
    readRows.clear();
    columnOf = none;
    leavingYOf = none;
}

void FloatFactorizedRowUpdate::readRow(const Engine& e, std::uint32_t b) const {
    ensureFactor(e);
    const std::uint32_t m = static_cast<std::uint32_t>(slackOf.size());
    std::vector<double>& y = leavingY; // kept for the weights of the pivot that follows
    y.assign(m, 0.0);
    // A repair may just have made b nonbasic: its row is then empty.
    if (positionOf[b] != none) {
        y[positionOf[b]] = 1.0;
        factor.solveTranspose(y);
    }
    Row& out = e.rows[b];
    out.names = e.names;
    if (out.coeffs.empty() && !spare.empty()) {
        out.coeffs = std::move(spare.back());
        spare.pop_back();
    }
    out.coeffs.resize(e.numVars, 0.0);
    std::vector<double>& coeffs = out.coeffs;
    std::vector<std::uint32_t>& list = rowEntries[b];
    list.clear();
    const auto add = [&](std::uint32_t j, double v) {
        if (!touched[j]) {
            touched[j] = 1;
            list.push_back(j);
        }
        coeffs[j] = coeffs[j] + v;
        magnitude[j] = magnitude[j] + std::fabs(v);
    };
    for (std::uint32_t k = 0; k < m; ++k) {
        const double yk = y[k];
        if (yk == 0.0)
            continue;
        if (!e.basic.contains(slackOf[k]))
            add(slackOf[k], yk);
        for (const auto& [j, a] : terms[k])
            if (!e.basic.contains(j))
                add(j, -(yk * a));
    }
    std::size_t kept = 0;
    for (std::uint32_t j : list) {
        touched[j] = 0;
        if (std::fabs(coeffs[j]) <= dropTolerance * magnitude[j])
            coeffs[j] = 0.0;
        else
            list[kept++] = j;
        magnitude[j] = 0.0;
    }
    list.resize(kept);
    rowRead[b] = 1;
    readRows.push_back(b);
    leavingYOf = b;
}

void FloatFactorizedRowUpdate::readColumn(const Engine& e, std::uint32_t c) const {
    ensureFactor(e);
    scatterColumn(c, columnByPosition);
    if (positionOf[c] != none) // a repair has just made c basic
        std::fill(columnByPosition.begin(), columnByPosition.end(), 0.0);
    else
        factor.solve(columnByPosition);
    for (std::size_t p = 0; p < basisAt.size(); ++p)
        column[basisAt[p]] = -columnByPosition[p];
    columnOf = c;
}

const double& FloatFactorizedRowUpdate::entry(const Engine& e, std::uint32_t b,
                                              std::uint32_t j) const {
    return entryOnDemand(*this, e, b, j);
}

bool FloatFactorizedRowUpdate::mentions(const Engine& e, std::uint32_t b, std::uint32_t j) const {
    return mentionsOnDemand(*this, e, b, j);
}

const FloatFactorizedRowUpdate::Row& FloatFactorizedRowUpdate::row(const Engine& e,
                                                                   std::uint32_t i) const {
    if (e.basic.contains(i)) {
        if (!rowRead[i])
            readRow(e, i);
        return e.rows[i];
    }
    if (!zeroRow || zeroRow->coeffs.size() != e.numVars)
        zeroRow = std::make_unique<Row>(e.names);
    return *zeroRow;
}

const FloatFactorizedRowUpdate::Row& FloatFactorizedRowUpdate::alphaRow(const Engine& e,
                                                                        std::uint32_t) const {
    if (e.alphaRows)
        refuse("the engine keeps no multipliers");
    static const std::vector<std::string> noNames;
    static const Row empty(&noNames);
    return empty;
}

void FloatFactorizedRowUpdate::enter(Engine& e, std::uint32_t r, std::uint32_t c,
                                     const EpsValue<double>* theta) {
    if (columnOf != c)
        readColumn(e, c);
    // Every basic variable but r moves by its coefficient of c times theta; those without
    // one stay.
    if (theta) {
        FloatScratch& scratch = FloatFactorizedKind::threadScratch();
        for (const std::uint32_t b : basisAt)
            if (b != r && column[b] != 0.0)
                e.shiftValueBy(b, column[b], *theta, scratch);
    }
    const std::uint32_t s = positionOf[r];
    // With rho = B^-T e_s (the leaving row's y), tau = B^-1 rho and d the entering column:
    // rows of B^-1 become rho_p - (d_p / d_s) rho for p != s, and rho / d_s at s, so
    //     w_p <- w_p - 2 (d_p / d_s) tau_p + (d_p / d_s)^2 w_r,   w_c = w_r / d_s^2.
    if (weighing) {
        if (leavingYOf != r) {
            leavingY.assign(slackOf.size(), 0.0);
            leavingY[s] = 1.0;
            factor.solveTranspose(leavingY);
        }
        tau = leavingY;
        factor.solve(tau);
        const std::vector<double>& d = columnByPosition;
        const double ds = d[s], wr = weights[r];
        for (std::size_t p = 0; p < basisAt.size(); ++p) {
            if (p == s || d[p] == 0.0)
                continue;
            const double ratio = d[p] / ds;
            double& w = weights[basisAt[p]];
            w = std::max(w - 2.0 * ratio * tau[p] + ratio * ratio * wr, leastWeight);
        }
        weights[c] = std::max(wr / (ds * ds), leastWeight);
    }
    // A solve through the replacements costs their entries: once they outweigh the
    // factorization's own, factorizing again is cheaper.
    bool kept = factorCurrent && factor.updates() < refactorInterval &&
                factor.updateEntries() < factor.startEntries() &&
                factor.replace(s, columnByPosition);
    if (kept) {
        basisAt[s] = c;
        positionOf[c] = s;
        positionOf[r] = none;
    }
    valuesStale = true;
    forget(e);
    factorCurrent = kept;
}

// -M_j z, each part: a nonbasic slack s_k puts +z at row k, a nonbasic x_j -a_kj z.
void FloatFactorizedRowUpdate::addMoved(std::uint32_t j, const EpsValue<double>& z,
                                        std::vector<double>& real, std::vector<double>& eps) const {
    forEachColumnEntry(j, [&](std::uint32_t k, double a) {
        real[k] = real[k] - a * z.real;
        eps[k] = eps[k] - a * z.eps;
    });
}

// The basic values move by B^-1 of the moved columns' change (B z_B = -N z_N, as
// recomputeBasicValues solves it): one solve each part, whatever the number of moves.
void FloatFactorizedRowUpdate::moveNonbasic(Engine& e, const std::vector<Move>& moves) {
    ensureFactor(e);
    const std::size_t m = slackOf.size();
    std::vector<double> real(m, 0.0), eps(m, 0.0);
    for (const auto& [j, v] : moves) {
        addMoved(j, EpsValue<double>(v.real - e.values[j].real, v.eps - e.values[j].eps), real,
                 eps);
        e.values[j] = v;
    }
    factor.solve(real);
    factor.solve(eps);
    for (std::size_t p = 0; p < m; ++p) {
        EpsValue<double>& value = e.values[basisAt[p]];
        value.real = value.real + real[p];
        value.eps = value.eps + eps[p];
    }
}

// B z_B = -N z_N, each part, from every nonbasic value (addMoved).
void FloatFactorizedRowUpdate::recomputeBasicValues(Engine& e) const {
    valuesStale = false; // computed here, unless a repair must compute them first
    ensureFactor(e);
    const std::uint32_t m = static_cast<std::uint32_t>(slackOf.size());
    std::vector<double> real(m, 0.0), eps(m, 0.0);
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j)) {
        const EpsValue<double>& z = e.values[j];
        if (z.real != 0.0 || z.eps != 0.0)
            addMoved(j, z, real, eps);
    }
    factor.solve(real);
    factor.solve(eps);
    for (std::uint32_t p = 0; p < m; ++p)
        e.values[basisAt[p]] = EpsValue<double>(real[p], eps[p]);
}

void FloatFactorizedRowUpdate::install(Engine& e, const std::vector<BasisStatus>& status) {
    forget(e);
    if (weighing)
        weights.assign(e.numVars, 1.0);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < e.numVars; ++i)
        count += status[i] == Basic;
    for (std::uint32_t i = 0; i < e.numVars; ++i) {
        // A basis of the wrong size gives way to the slacks.
        const bool basic = count == slackOf.size() ? status[i] == Basic : constraintOf[i] != none;
        e.placeIn(i, basic);
    }
    e.listsCurrent = false;
    factorCurrent = false;
    valuesStale = false;
    ensureFactor(e);
    // A column the basis could not hold stays where it was, within its bounds.
    for (std::uint32_t i = e.nonbasic.first(); i != e.numVars; i = e.nonbasic.next(i))
        if (!e.placeByCode(i, status[i]))
            e.values[i] = e.withinBounds(i, e.values[i]);
    recomputeBasicValues(e);
}

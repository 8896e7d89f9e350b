// Peeling the singletons, the dense nucleus, the solves through both, and the replacements.
#include "simplex/float_basis_factor.h"

#include <algorithm>
#include <cmath>

#include "simplex/singleton_peel.h"
#include "simplex/sparse_elimination.h"

namespace {
constexpr std::uint32_t none = ~0u;
} // namespace

bool FloatBasisFactor::factor(std::uint32_t m, std::vector<Column> columns) {
    // border later grows m_ alone; factored_ keeps the size that the peeled and eliminated parts
    // cover.
    m_ = factored_ = m;
    columns_ = std::move(columns);
    forward_.clear();
    backward_.clear();
    etas_.clear();
    dependentPositions_.clear();
    uncoveredRows_.clear();
    // B's pattern by row (positions) and by position (rows), its zeros left out.
    std::vector<std::vector<std::uint32_t>> byRow(m), byColumn(m);
    for (std::uint32_t p = 0; p < m; ++p)
        for (const auto& [r, v] : columns_[p])
            if (v != 0.0) {
                // A stored zero must not count: it would hide a singleton, or become a pivot to
                // divide by.
                byRow[r].push_back(p);
                byColumn[p].push_back(r);
            }
    SingletonPeel peel = peelSingletons(byRow, byColumn);
    // A column must list a row at most once: of a repeat only the last value is seen here, while
    // eliminate would carry both.
    const auto valueAt = [&](std::uint32_t r, std::uint32_t p) {
        double value = 0.0;
        for (const auto& [i, v] : columns_[p])
            if (i == r)
                value = v;
        return value;
    };
    for (const auto& [r, p] : peel.forward)
        forward_.push_back({r, p, valueAt(r, p)});
    for (const auto& [r, p] : peel.backward)
        backward_.push_back({r, p, valueAt(r, p)});
    std::vector<unsigned char>& rowGone = peel.rowGone;
    const std::vector<unsigned char>& columnGone = peel.columnGone;
    // The nucleus: what no singleton took, eliminated sparsely.
    nucleusIndexOfRow_.assign(m, none);
    std::uint32_t nucleusRows = 0;
    // Numbered before eliminate, which marks its pivot rows in the same rowGone; after it, nucleus
    // rows could not be told from peeled ones.
    for (std::uint32_t i = 0; i < m; ++i)
        if (!rowGone[i])
            nucleusIndexOfRow_[i] = nucleusRows++;
    nucleusColumns_.clear();
    for (std::uint32_t p = 0; p < m; ++p)
        if (!columnGone[p])
            nucleusColumns_.push_back(p);
    eliminate(rowGone);
    // One per row, the nucleus's factors and B's own entries: m = 3, no nucleus and 5 column
    // entries give 8. Callers compare this with updateEntries_ to decide when to factorize again.
    startEntries_ = m + nucleusEntries();
    for (const Column& column : columns_)
        startEntries_ += column.size();
    updateEntries_ = 0;
    return dependentPositions_.empty();
}

namespace {

// Doubles for the shared elimination (simplex/sparse_elimination.h): every step as written.
struct DoubleField {
    using Value = double;
    static constexpr double pivotTolerance = FloatBasisFactor::pivotTolerance;
    bool isZero(double v) const { return v == 0.0; }
    double magnitude(double v) const { return std::fabs(v); }
    double multiplier(double a, double pivot) const { return a / pivot; }
    double subtractProduct(double x, double f, double v) const { return x - f * v; }
    double negatedProduct(double f, double v) const { return -(f * v); }
};

} // namespace

// The nucleus's rows (position, value) from the columns in play, then the shared elimination;
// the rows it leaves without a pivot are uncovered.
void FloatBasisFactor::eliminate(std::vector<unsigned char>& rowGone) {
    // Rows and positions keep their numbers in B, not nucleus indices, so the solves use the steps
    // without translation.
    std::vector<Column> rows(m_);
    for (std::uint32_t p : nucleusColumns_)
        for (const auto& [i, v] : columns_[p])
            if (v != 0.0 && !rowGone[i])
                rows[i].emplace_back(p, v);
    SparseElimination<double> done;
    eliminateSparsely(DoubleField(), std::move(rows), nucleusColumns_, rowGone,
                      static_cast<std::size_t>(-1), done);
    steps_.clear();
    for (const auto& step : done.steps)
        steps_.push_back({step.row, step.column, step.pivot});
    lower_ = std::move(done.lower);
    upper_ = std::move(done.upper);
    dependentPositions_ = std::move(done.dependentColumns);
    for (std::uint32_t i = 0; i < m_; ++i)
        if (!rowGone[i] && nucleusIndexOfRow_[i] != none)
            uncoveredRows_.push_back(i);
}

std::size_t FloatBasisFactor::nucleusEntries() const {
    std::size_t n = steps_.size();
    for (std::size_t k = 0; k < steps_.size(); ++k)
        n += lower_[k].size() + upper_[k].size();
    return n;
}

void FloatBasisFactor::solveStart(std::vector<double>& x) const {
    // b is the right-hand side by row, reduced as positions become known, while x is refilled by
    // position. It is the shared scratch work_, so one object must not run two solves at once.
    std::vector<double>& b = work_;
    b = x;
    x.assign(m_, 0.0);
    // Fixes one position and moves its column to the right-hand side: pivot 2 at row 0, entry 3 at
    // row 1 and b = (4, 7) give v = 2 and b[1] = 1.
    const auto take = [&](const Pivot& piv) {
        const double v = b[piv.row] / piv.value;
        x[piv.position] = v;
        if (v != 0.0)
            for (const auto& [i, a] : columns_[piv.position])
                if (i != piv.row)
                    b[i] = b[i] - a * v;
    };
    for (const Pivot& piv : forward_)
        take(piv);
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const double v = b[steps_[k].row];
        if (v != 0.0)
            for (const auto& [i, l] : lower_[k])
                b[i] = b[i] - l * v;
    }
    // Backwards, because upper_[k] names columns still open at step k: their x is already known,
    // or stays 0 for a column without a pivot.
    for (std::size_t k = steps_.size(); k-- > 0;) {
        double v = b[steps_[k].row];
        for (const auto& [q, u] : upper_[k])
            v = v - u * x[q];
        x[steps_[k].position] = v / steps_[k].pivot;
    }
    // Only rows outside the nucleus are reduced here; the elimination has already accounted for
    // the nucleus rows, and a second subtraction would count them twice.
    for (const Step& step : steps_) {
        const double v = x[step.position];
        if (v != 0.0)
            for (const auto& [i, a] : columns_[step.position])
                if (nucleusIndexOfRow_[i] == none)
                    b[i] = b[i] - a * v;
    }
    // The row of an early column singleton may mention columns peeled after it, so the last peeled
    // is solved first.
    for (std::size_t k = backward_.size(); k-- > 0;)
        take(backward_[k]);
    // Bordered positions still hold their right-hand side, which the border's own entry in etas_
    // turns into a value.
    for (std::uint32_t i = factored_; i < m_; ++i)
        x[i] = b[i];
}

void FloatBasisFactor::solve(std::vector<double>& x) const {
    solveStart(x);
    for (const Eta& eta : etas_) {
        if (eta.border) {
            // No earlier update touched this position, so it still holds b_m: with b_m = 5, r = 2
            // at a position of value 3 and pivot -1, x_m = (5 - 6) / -1 = 1.
            double v = x[eta.position];
            for (const auto& [p, r] : eta.off)
                v = v - r * x[p];
            x[eta.position] = v / eta.pivot;
            continue;
        }
        // Applies E^-1: d = (1, 2), s = 1 and x = (3, 4) give xs = 2 and x = (1, 2).
        const double xs = x[eta.position] / eta.pivot;
        x[eta.position] = xs;
        if (xs != 0.0)
            for (const auto& [i, d] : eta.off)
                x[i] = x[i] - d * xs;
    }
}

void FloatBasisFactor::solveStartTranspose(std::vector<double>& y) const {
    // c is y itself, read by position until the last step; results therefore gather by row in out_
    // and are swapped in at the end.
    const std::vector<double>& c = y;
    std::vector<double>& out = out_;
    out.assign(m_, 0.0);
    const auto take = [&](const Pivot& piv) {
        double v = c[piv.position];
        for (const auto& [i, a] : columns_[piv.position])
            if (i != piv.row)
                v = v - a * out[i];
        out[piv.row] = v / piv.value;
    };
    // The transpose runs the blocks in the opposite order, since each column is now an equation
    // whose other rows must be known first.
    for (const Pivot& piv : backward_)
        take(piv);
    std::vector<double>& t = work_;
    t.assign(m_, 0.0);
    for (const Step& step : steps_) {
        double v = c[step.position];
        for (const auto& [i, a] : columns_[step.position])
            if (nucleusIndexOfRow_[i] == none)
                v = v - a * out[i];
        t[step.position] = v;
    }
    // Solves with U^T from the first step on; each w is final for U^T and leaves the later
    // columns' t.
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const double w = t[steps_[k].position] / steps_[k].pivot;
        out[steps_[k].row] = w;
        if (w != 0.0)
            for (const auto& [q, u] : upper_[k])
                t[q] = t[q] - u * w;
    }
    // Then L^T backwards: the rows in lower_[k] got their pivots after step k, so their out is
    // final when read.
    for (std::size_t k = steps_.size(); k-- > 0;) {
        double v = out[steps_[k].row];
        for (const auto& [i, l] : lower_[k])
            v = v - l * out[i];
        out[steps_[k].row] = v;
    }
    for (std::size_t k = forward_.size(); k-- > 0;)
        take(forward_[k]);
    for (std::uint32_t i = factored_; i < m_; ++i)
        out[i] = c[i];
    y.swap(out);
}

void FloatBasisFactor::solveTranspose(std::vector<double>& y) const {
    // The newest update is the outermost factor of B, so its transpose is undone first.
    for (std::size_t k = etas_.size(); k-- > 0;) {
        const Eta& eta = etas_[k];
        if (eta.border) {
            const double ym = y[eta.position] / eta.pivot;
            y[eta.position] = ym;
            if (ym != 0.0)
                for (const auto& [p, r] : eta.off)
                    y[p] = y[p] - r * ym;
            continue;
        }
        // Only y_s changes: d = (1, 2), s = 1 and y = (3, 4) give (4 - 3) / 2 = 0.5.
        double ys = y[eta.position];
        for (const auto& [i, d] : eta.off)
            ys = ys - d * y[i];
        y[eta.position] = ys / eta.pivot;
    }
    solveStartTranspose(y);
}

bool FloatBasisFactor::replace(std::uint32_t s, const std::vector<double>& d) {
    double largest = 0.0;
    for (double v : d)
        largest = std::max(largest, std::fabs(v));
    // The negated test also refuses a NaN d[s] and an all-zero d, for which 0 > 0 fails. With a
    // largest entry of 1000, |d[s]| must exceed 1e-6.
    if (!std::isfinite(largest) || !(std::fabs(d[s]) > pivotTolerance * largest))
        return false;
    Eta eta{s, d[s], {}, false};
    for (std::uint32_t i = 0; i < m_; ++i)
        if (i != s && d[i] != 0.0)
            eta.off.emplace_back(i, d[i]);
    updateEntries_ += eta.off.size() + 1;
    etas_.push_back(std::move(eta));
    return true;
}

void FloatBasisFactor::border(const std::vector<std::pair<std::uint32_t, double>>& row,
                              double pivot) {
    // The new position is the old size, so m_ grows only after the entry is built. pivot must be
    // non-zero, since both solves divide by it.
    Eta eta{m_, pivot, row, true};
    updateEntries_ += row.size() + 1;
    etas_.push_back(std::move(eta));
    ++m_;
}

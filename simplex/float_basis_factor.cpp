// Peeling the singletons, the dense nucleus, the solves through both, and the replacements.
#include "simplex/float_basis_factor.h"

#include <algorithm>
#include <cmath>

#include "simplex/singleton_peel.h"

namespace {
constexpr std::uint32_t none = ~0u;
} // namespace

bool FloatBasisFactor::factor(std::uint32_t m, std::vector<Column> columns) {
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
                byRow[r].push_back(p);
                byColumn[p].push_back(r);
            }
    SingletonPeel peel = peelSingletons(byRow, byColumn);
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
    std::vector<unsigned char>& columnGone = peel.columnGone;
    // The nucleus: what no singleton took, eliminated sparsely.
    nucleusIndexOfRow_.assign(m, none);
    std::uint32_t nucleusRows = 0;
    for (std::uint32_t i = 0; i < m; ++i)
        if (!rowGone[i])
            nucleusIndexOfRow_[i] = nucleusRows++;
    nucleusColumns_.clear();
    for (std::uint32_t p = 0; p < m; ++p)
        if (!columnGone[p])
            nucleusColumns_.push_back(p);
    eliminate(rowGone, columnGone);
    startEntries_ = m + nucleusEntries();
    for (const Column& column : columns_)
        startEntries_ += column.size();
    updateEntries_ = 0;
    return dependentPositions_.empty();
}

// Markowitz's choice, restricted: the column of fewest entries (the smaller position on a
// tie), then among its entries within thresholdShare of its largest the row of fewest (the
// smaller row); a column whose largest entry is below pivotTolerance of its largest at the
// start is dependent. Each other row of the column loses it by a multiple of the pivot row.
void FloatBasisFactor::eliminate(std::vector<unsigned char>& rowGone,
                                 std::vector<unsigned char>& columnGone) {
    constexpr double thresholdShare = 0.1;
    steps_.clear();
    lower_.clear();
    upper_.clear();
    std::vector<Column> rows(m_);                         // by row: (position, value)
    std::vector<std::vector<std::uint32_t>> byColumn(m_); // by position: rows, maybe stale
    std::vector<std::uint32_t> count(m_, 0);              // by position: entries in live rows
    std::vector<double> largestAtStart(m_, 0.0);
    for (std::uint32_t p : nucleusColumns_)
        for (const auto& [i, v] : columns_[p])
            if (v != 0.0 && !rowGone[i]) {
                rows[i].emplace_back(p, v);
                byColumn[p].push_back(i);
                ++count[p];
                largestAtStart[p] = std::max(largestAtStart[p], std::fabs(v));
            }
    std::vector<std::uint32_t> slot(m_, none); // by position: its index in the row at hand
    const auto valueAt = [&](std::uint32_t i, std::uint32_t p) {
        for (const auto& [q, v] : rows[i])
            if (q == p)
                return v;
        return 0.0;
    };
    std::size_t left = nucleusColumns_.size();
    while (left > 0) {
        std::uint32_t c = none;
        for (std::uint32_t p : nucleusColumns_)
            if (!columnGone[p] && (c == none || count[p] < count[c]))
                c = p;
        --left;
        columnGone[c] = 1;
        double largest = 0.0;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i])
                largest = std::max(largest, std::fabs(valueAt(i, c)));
        if (!(largest > pivotTolerance * largestAtStart[c])) {
            dependentPositions_.push_back(c);
            continue;
        }
        std::uint32_t r = none;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i] && std::fabs(valueAt(i, c)) >= thresholdShare * largest &&
                (r == none || rows[i].size() < rows[r].size() ||
                 (rows[i].size() == rows[r].size() && i < r)))
                r = i;
        rowGone[r] = 1;
        const double pivot = valueAt(r, c);
        Column u;
        for (const auto& [q, v] : rows[r])
            if (q != c) {
                u.emplace_back(q, v);
                --count[q];
            }
        Column l;
        std::vector<std::uint32_t> others;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i])
                others.push_back(i);
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        for (std::uint32_t i : others) {
            const double a = valueAt(i, c);
            if (a == 0.0)
                continue;
            const double f = a / pivot;
            l.emplace_back(i, f);
            Column& row = rows[i];
            for (std::uint32_t k = 0; k < row.size(); ++k)
                slot[row[k].first] = k;
            for (const auto& [q, v] : u) {
                if (slot[q] != none) {
                    row[slot[q]].second = row[slot[q]].second - f * v;
                } else {
                    slot[q] = static_cast<std::uint32_t>(row.size());
                    row.emplace_back(q, -(f * v));
                    byColumn[q].push_back(i);
                    ++count[q];
                }
            }
            // c leaves the row, and so does every entry that cancelled.
            std::size_t kept = 0;
            for (std::size_t k = 0; k < row.size(); ++k) {
                slot[row[k].first] = none;
                if (row[k].first == c)
                    continue;
                if (row[k].second == 0.0) {
                    --count[row[k].first];
                    continue;
                }
                row[kept++] = row[k];
            }
            row.resize(kept);
        }
        steps_.push_back({r, c, pivot});
        lower_.push_back(std::move(l));
        upper_.push_back(std::move(u));
    }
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
    std::vector<double>& b = work_;
    b = x;
    x.assign(m_, 0.0);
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
    for (std::size_t k = steps_.size(); k-- > 0;) {
        double v = b[steps_[k].row];
        for (const auto& [q, u] : upper_[k])
            v = v - u * x[q];
        x[steps_[k].position] = v / steps_[k].pivot;
    }
    for (const Step& step : steps_) {
        const double v = x[step.position];
        if (v != 0.0)
            for (const auto& [i, a] : columns_[step.position])
                if (nucleusIndexOfRow_[i] == none)
                    b[i] = b[i] - a * v;
    }
    for (std::size_t k = backward_.size(); k-- > 0;)
        take(backward_[k]);
    for (std::uint32_t i = factored_; i < m_; ++i)
        x[i] = b[i];
}

void FloatBasisFactor::solve(std::vector<double>& x) const {
    solveStart(x);
    for (const Eta& eta : etas_) {
        if (eta.border) {
            double v = x[eta.position];
            for (const auto& [p, r] : eta.off)
                v = v - r * x[p];
            x[eta.position] = v / eta.pivot;
            continue;
        }
        const double xs = x[eta.position] / eta.pivot;
        x[eta.position] = xs;
        if (xs != 0.0)
            for (const auto& [i, d] : eta.off)
                x[i] = x[i] - d * xs;
    }
}

void FloatBasisFactor::solveStartTranspose(std::vector<double>& y) const {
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
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const double w = t[steps_[k].position] / steps_[k].pivot;
        out[steps_[k].row] = w;
        if (w != 0.0)
            for (const auto& [q, u] : upper_[k])
                t[q] = t[q] - u * w;
    }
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
    Eta eta{m_, pivot, row, true};
    updateEntries_ += row.size() + 1;
    etas_.push_back(std::move(eta));
    ++m_;
}

// Peeling the singletons, the dense nucleus, the solves through both, and the replacements.
#include "simplex/float_basis_factor.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t none = ~0u;
} // namespace

bool FloatBasisFactor::factor(std::uint32_t m, std::vector<Column> columns) {
    m_ = m;
    columns_ = std::move(columns);
    forward_.clear();
    backward_.clear();
    etas_.clear();
    dependentPositions_.clear();
    uncoveredRows_.clear();
    // B by row: (position, index of the entry in its column).
    std::vector<std::vector<std::uint32_t>> byRow(m);
    std::vector<std::uint32_t> rowCount(m, 0), columnCount(m, 0);
    for (std::uint32_t p = 0; p < m; ++p)
        for (const auto& [r, v] : columns_[p])
            if (v != 0.0) {
                byRow[r].push_back(p);
                ++rowCount[r];
                ++columnCount[p];
            }
    std::vector<unsigned char> rowGone(m, 0), columnGone(m, 0);
    std::vector<std::uint32_t> rowQueue, columnQueue;
    for (std::uint32_t i = 0; i < m; ++i) {
        if (rowCount[i] == 1)
            rowQueue.push_back(i);
        if (columnCount[i] == 1)
            columnQueue.push_back(i);
    }
    std::size_t rowNext = 0, columnNext = 0;
    for (;;) {
        if (rowNext < rowQueue.size()) {
            const std::uint32_t r = rowQueue[rowNext++];
            if (rowGone[r] || rowCount[r] != 1)
                continue;
            std::uint32_t p = none;
            for (std::uint32_t q : byRow[r])
                if (!columnGone[q])
                    p = q;
            double value = 0.0;
            for (const auto& [i, v] : columns_[p])
                if (i == r)
                    value = v;
            forward_.push_back({r, p, value});
            rowGone[r] = columnGone[p] = 1;
            for (const auto& [i, v] : columns_[p])
                if (v != 0.0 && !rowGone[i] && --rowCount[i] == 1)
                    rowQueue.push_back(i);
            continue;
        }
        if (columnNext < columnQueue.size()) {
            const std::uint32_t p = columnQueue[columnNext++];
            if (columnGone[p] || columnCount[p] != 1)
                continue;
            std::uint32_t r = none;
            double value = 0.0;
            for (const auto& [i, v] : columns_[p])
                if (v != 0.0 && !rowGone[i]) {
                    r = i;
                    value = v;
                }
            backward_.push_back({r, p, value});
            rowGone[r] = columnGone[p] = 1;
            for (std::uint32_t q : byRow[r])
                if (!columnGone[q] && --columnCount[q] == 1)
                    columnQueue.push_back(q);
            continue;
        }
        break;
    }
    // The nucleus, densely: what no singleton took.
    nucleusRows_.clear();
    nucleusColumns_.clear();
    nucleusIndexOfRow_.assign(m, none);
    for (std::uint32_t i = 0; i < m; ++i) {
        if (!rowGone[i]) {
            nucleusIndexOfRow_[i] = static_cast<std::uint32_t>(nucleusRows_.size());
            nucleusRows_.push_back(i);
        }
        if (!columnGone[i])
            nucleusColumns_.push_back(i);
    }
    const std::size_t n = nucleusColumns_.size();
    lu_.assign(n * n, 0.0);
    std::vector<double> columnLargest(n, 0.0);
    for (std::size_t c = 0; c < n; ++c)
        for (const auto& [i, v] : columns_[nucleusColumns_[c]])
            if (nucleusIndexOfRow_[i] != none) {
                lu_[nucleusIndexOfRow_[i] * n + c] = v;
                columnLargest[c] = std::max(columnLargest[c], std::fabs(v));
            }
    // Column by column, the largest remaining entry as pivot; a column without one worth
    // keeping is dependent, and the rows left after the last pivot are uncovered.
    lrow_.resize(n);
    for (std::size_t q = 0; q < n; ++q)
        lrow_[q] = static_cast<std::uint32_t>(q);
    std::size_t r = 0;
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t best = r;
        double largest = 0.0;
        for (std::size_t q = r; q < n; ++q)
            if (std::fabs(lu_[q * n + c]) > largest) {
                largest = std::fabs(lu_[q * n + c]);
                best = q;
            }
        if (!(largest > pivotTolerance * columnLargest[c])) {
            dependentPositions_.push_back(nucleusColumns_[c]);
            continue;
        }
        if (best != r) {
            std::swap_ranges(lu_.begin() + static_cast<std::ptrdiff_t>(best * n),
                             lu_.begin() + static_cast<std::ptrdiff_t>(best * n + n),
                             lu_.begin() + static_cast<std::ptrdiff_t>(r * n));
            std::swap(lrow_[best], lrow_[r]);
        }
        const double pivot = lu_[r * n + c];
        for (std::size_t q = r + 1; q < n; ++q) {
            double& l = lu_[q * n + c];
            if (l == 0.0)
                continue;
            l = l / pivot;
            const double f = l;
            for (std::size_t j = c + 1; j < n; ++j)
                lu_[q * n + j] = lu_[q * n + j] - f * lu_[r * n + j];
        }
        ++r;
    }
    for (std::size_t q = r; q < n; ++q)
        uncoveredRows_.push_back(nucleusRows_[lrow_[q]]);
    return dependentPositions_.empty();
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
    const std::size_t n = nucleusColumns_.size();
    if (n != 0) {
        std::vector<double> z(n);
        for (std::size_t q = 0; q < n; ++q)
            z[q] = b[nucleusRows_[lrow_[q]]];
        for (std::size_t q = 0; q < n; ++q)
            for (std::size_t j = 0; j < q; ++j)
                z[q] = z[q] - lu_[q * n + j] * z[j];
        for (std::size_t q = n; q-- > 0;) {
            for (std::size_t j = q + 1; j < n; ++j)
                z[q] = z[q] - lu_[q * n + j] * z[j];
            z[q] = z[q] / lu_[q * n + q];
        }
        for (std::size_t c = 0; c < n; ++c) {
            const std::uint32_t p = nucleusColumns_[c];
            x[p] = z[c];
            if (z[c] != 0.0)
                for (const auto& [i, a] : columns_[p])
                    if (nucleusIndexOfRow_[i] == none)
                        b[i] = b[i] - a * z[c];
        }
    }
    for (std::size_t k = backward_.size(); k-- > 0;)
        take(backward_[k]);
}

void FloatBasisFactor::solve(std::vector<double>& x) const {
    solveStart(x);
    for (const Eta& eta : etas_) {
        const double xs = x[eta.position] / eta.pivot;
        x[eta.position] = xs;
        if (xs != 0.0)
            for (const auto& [i, d] : eta.off)
                x[i] = x[i] - d * xs;
    }
}

void FloatBasisFactor::solveStartTranspose(std::vector<double>& y) const {
    const std::vector<double>& c = y;
    std::vector<double> out(m_, 0.0);
    const auto take = [&](const Pivot& piv) {
        double v = c[piv.position];
        for (const auto& [i, a] : columns_[piv.position])
            if (i != piv.row)
                v = v - a * out[i];
        out[piv.row] = v / piv.value;
    };
    for (const Pivot& piv : backward_)
        take(piv);
    const std::size_t n = nucleusColumns_.size();
    if (n != 0) {
        std::vector<double> t(n);
        for (std::size_t k = 0; k < n; ++k) {
            double v = c[nucleusColumns_[k]];
            for (const auto& [i, a] : columns_[nucleusColumns_[k]])
                if (nucleusIndexOfRow_[i] == none)
                    v = v - a * out[i];
            t[k] = v;
        }
        // U^T then L^T, with P N = L U.
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t j = 0; j < k; ++j)
                t[k] = t[k] - lu_[j * n + k] * t[j];
            t[k] = t[k] / lu_[k * n + k];
        }
        for (std::size_t k = n; k-- > 0;)
            for (std::size_t j = k + 1; j < n; ++j)
                t[k] = t[k] - lu_[j * n + k] * t[j];
        for (std::size_t k = 0; k < n; ++k)
            out[nucleusRows_[lrow_[k]]] = t[k];
    }
    for (std::size_t k = forward_.size(); k-- > 0;)
        take(forward_[k]);
    y = std::move(out);
}

void FloatBasisFactor::solveTranspose(std::vector<double>& y) const {
    for (std::size_t k = etas_.size(); k-- > 0;) {
        const Eta& eta = etas_[k];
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
    Eta eta{s, d[s], {}};
    for (std::uint32_t i = 0; i < m_; ++i)
        if (i != s && d[i] != 0.0)
            eta.off.emplace_back(i, d[i]);
    etas_.push_back(std::move(eta));
    return true;
}

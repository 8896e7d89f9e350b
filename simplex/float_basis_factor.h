// The basis matrix B of the float engine without a tableau, in doubles: factorized as a block
// triangle around a dense nucleus, and the column replacements of pivots since, in product form.
//
// B is m x m, given by its columns (row, value). Row and column singletons are peeled off
// first; with rows and columns ordered as peeled (row singletons first, the nucleus, then the
// column singletons last-peeled first), P B Q is block lower triangular
//     [ T_f  0   0  ]
//     [ X    N   0  ]      T_f, T_b lower triangular, N the nucleus,
//     [ Y    Z   T_b]
// and N is eliminated sparsely, pivots chosen by Markowitz's count with a threshold. A basis
// has a slack's unit column for every row its problem variables do not cover, so N is what is
// left of the problem variables' coupling.
//
// When a pivot puts the column a at position s, with d = B^-1 a,
//     B' = B E,   E = I + (d - e_s) e_s^T,
// so B'^-1 = E^-1 B^-1 and B'^-T = B^-T E^-T: each replacement keeps d's non-zero entries.
// A row added with a basic slack borders B as [B 0; r^T -1]: x_m = (b_m - r^T x) / -1 after
// the solve with B, y = B^-T (c - r y_m) after y_m = c_m / -1 in the transpose.
// Every solve walks the same entries in the same order, so it gives the same bits on every
// machine and at any thread count.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class FloatBasisFactor {
  public:
    using Column = std::vector<std::pair<std::uint32_t, double>>; // (row, value)

    // B of the m columns, by position. False when B is singular to working precision: then
    // dependentPositions() are columns that no pivot took and uncoveredRows() the rows left
    // without one (as many of each), and the rest is a nonsingular block.
    bool factor(std::uint32_t m, std::vector<Column> columns);
    const std::vector<std::uint32_t>& dependentPositions() const { return dependentPositions_; }
    const std::vector<std::uint32_t>& uncoveredRows() const { return uncoveredRows_; }
    std::uint32_t size() const { return m_; }
    std::uint32_t nucleusSize() const { return static_cast<std::uint32_t>(nucleusColumns_.size()); }
    // The entries of the nucleus's factors.
    std::size_t nucleusEntries() const;

    // x = B^-1 x: x comes by row and leaves by position.
    void solve(std::vector<double>& x) const;
    // y = B^-T y: y comes by position and leaves by row.
    void solveTranspose(std::vector<double>& y) const;

    // Position s takes the column a with d = B^-1 a (by position, as solve gives it); false,
    // with nothing changed, when d_s is too small a pivot against d's largest entry.
    bool replace(std::uint32_t s, const std::vector<double>& d);
    std::size_t updates() const { return etas_.size(); }
    // B becomes [B 0; r^T pivot]: a row and a column at position and row size(), r given by
    // position (the new row's entries at the basic columns). Kept in the product as the
    // replacements are: a solve reads it after the updates before it.
    void border(const std::vector<std::pair<std::uint32_t, double>>& row, double pivot);
    // The entries a solve reads: of B and its nucleus's factors, and of the replacements.
    std::size_t startEntries() const { return startEntries_; }
    std::size_t updateEntries() const { return updateEntries_; }

    // Smallest pivot kept, against the largest entry of its column (the nucleus) or of d (a
    // replacement).
    static constexpr double pivotTolerance = 1e-9;

  private:
    struct Pivot {
        std::uint32_t row, position;
        double value;
    };
    // A replacement, or a border: position (and row) m of B' = [B 0; r^T pivot], off = r by
    // position.
    struct Eta {
        std::uint32_t position;
        double pivot;                                      // d_s
        std::vector<std::pair<std::uint32_t, double>> off; // d's other non-zero entries
        bool border;
    };
    std::uint32_t m_ = 0, factored_ = 0; // B's size now, and when it was factorized
    std::vector<Column> columns_;
    std::vector<Pivot> forward_, backward_; // row singletons in order; column singletons in order
    struct Step {
        std::uint32_t row, position;
        double pivot;
    };
    std::vector<std::uint32_t> nucleusColumns_;    // positions, ascending
    std::vector<std::uint32_t> nucleusIndexOfRow_; // by row: its index in the nucleus, or ~0u
    // The nucleus's elimination, step by step: the pivot, the multiples of its row taken from
    // the other rows (row, multiplier), and its row's other entries (position, value).
    std::vector<Step> steps_;
    std::vector<Column> lower_, upper_;
    std::vector<Eta> etas_;
    std::size_t startEntries_ = 0, updateEntries_ = 0;
    std::vector<std::uint32_t> dependentPositions_, uncoveredRows_;
    mutable std::vector<double> work_, out_; // scratch of the solves

    void eliminate(std::vector<unsigned char>& rowGone);
    void solveStart(std::vector<double>& x) const;
    void solveStartTranspose(std::vector<double>& y) const;
};

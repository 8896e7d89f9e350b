/*
 * Factorizes a sparse square integer matrix modulo a word prime and solves with it or its
 * transpose. factor reduces the entries to residues, runs the shared sparse elimination over them
 * and stores the inverse of each step's pivot. solve replays those steps on a copy of each
 * right-hand side, once forwards and once backwards, and needs a factor call that returned true.
 */
#include "simplex/sparse_modular_lu.h"

#include <utility>

#include "numbers/word_modular.h"
#include "simplex/exact_factor.h"

namespace {

// Residues modulo p for the shared elimination: every entry not zero has magnitude 1, so any
// of them may pivot and no column is dependent but an empty one.
struct ResidueField {
    using Value = mp_limb_t;
    static constexpr double pivotTolerance = 0.5;
    mp_limb_t p, pinv;
    // Zero means nothing is cached, as a pivot is never zero. The cache is written from a const
    // method, so one object serves one thread at a time.
    mutable mp_limb_t pivot = 0, inverse = 0; // the step's pivot, inverted once
    bool isZero(mp_limb_t v) const { return v == 0; }
    double magnitude(mp_limb_t v) const { return v == 0 ? 0.0 : 1.0; }
    // a / of modulo p, inverting only when the pivot differs from the last one. With p = 7,
    // multiplier(3, 2) is 3 * 4 = 12, so 5, and 5 * 2 = 10 gives back 3.
    mp_limb_t multiplier(mp_limb_t a, mp_limb_t of) const {
        if (of != pivot) {
            pivot = of;
            inverse = wordInverseMod(of, p);
        }
        return wordMulMod(a, inverse, p, pinv);
    }
    mp_limb_t subtractProduct(mp_limb_t x, mp_limb_t f, mp_limb_t v) const {
        return wordSubMod(x, wordMulMod(f, v, p, pinv), p);
    }
    mp_limb_t negatedProduct(mp_limb_t f, mp_limb_t v) const { return subtractProduct(0, f, v); }
};

// x[index_e] -= value_e * v for the entries (index, value).
void scatter(mp_limb_t* x, const std::vector<std::pair<std::uint32_t, mp_limb_t>>& entries,
             mp_limb_t v, mp_limb_t p, mp_limb_t pinv) {
    for (const auto& [i, a] : entries)
        x[i] = wordSubMod(x[i], wordMulMod(a, v, p, pinv), p);
}

// v - sum of value_e * x[index_e] over the entries (index, value).
mp_limb_t gather(mp_limb_t v, const std::vector<std::pair<std::uint32_t, mp_limb_t>>& entries,
                 const mp_limb_t* x, mp_limb_t p, mp_limb_t pinv) {
    for (const auto& [i, a] : entries)
        v = wordSubMod(v, wordMulMod(a, x[i], p, pinv), p);
    return v;
}

} // namespace

bool SparseModularLu::factor(const IntegerCsr& byRow, mp_limb_t p, std::size_t entryBudget) {
    // The start array has one element more than there are rows; an empty one counts as no rows.
    const std::uint32_t k =
        byRow.start.empty() ? 0 : static_cast<std::uint32_t>(byRow.start.size()) - 1;
    k_ = k;
    p_ = p;
    pinv_ = wordPreinverse(p);
    inverse_.clear();
    // Refuses before any row is built when the matrix alone exceeds the budget. Entries that
    // vanish modulo p still count here.
    if (k > 0 && byRow.start[k] > entryBudget)
        return false;
    std::vector<SparseElimination<mp_limb_t>::Entries> rows(k);
    // An entry divisible by p is dropped, so the elimination sees only nonzero residues, which can
    // be inverted.
    for (std::uint32_t i = 0; i < k; ++i)
        for (std::uint32_t at = byRow.start[i]; at < byRow.start[i + 1]; ++at)
            if (const mp_limb_t r = byRow.value[at].residue(p); r != 0)
                rows[i].emplace_back(byRow.column[at], r);
    std::vector<std::uint32_t> columns(k);
    for (std::uint32_t j = 0; j < k; ++j)
        columns[j] = j;
    std::vector<unsigned char> rowGone(k, 0);
    // A dependent column means the matrix is singular modulo p, even though it may be regular over
    // the integers.
    if (!eliminateSparsely(ResidueField{p, pinv_, 0, 0}, std::move(rows), columns, rowGone,
                           entryBudget, lu_) ||
        !lu_.dependentColumns.empty())
        return false;
    // Kept in step order, since solve indexes inverse_ and the steps alike.
    for (const auto& step : lu_.steps)
        inverse_.push_back(wordInverseMod(step.pivot, p));
    return true;
}

// Counts one pivot per step plus the stored multiples and pivot row entries.
std::size_t SparseModularLu::entries() const {
    std::size_t n = lu_.steps.size();
    for (std::size_t s = 0; s < lu_.steps.size(); ++s)
        n += lu_.lower[s].size() + lu_.upper[s].size();
    return n;
}

void SparseModularLu::solve(mp_limb_t* x, const mp_limb_t* b, std::size_t cols,
                            bool transpose) const {
    const std::size_t k = k_, steps = lu_.steps.size();
    const mp_limb_t p = p_, pinv = pinv_;
    std::vector<mp_limb_t> t(k);
    for (std::size_t c = 0; c < cols; ++c) {
        mp_limb_t* xc = x + c * k;
        const mp_limb_t* bc = b + c * k;
        // The column is copied before x is written, so x may be the same array as b.
        t.assign(bc, bc + k);
        if (!transpose) {
            // Take rows (2, 1) and (4, 5) modulo 7, with pivots on the diagonal, and b = (3, 2).
            // The multiple is 2, so the second value becomes 2 - 6 = 3 modulo 7.
            for (std::size_t s = 0; s < steps; ++s)
                if (const mp_limb_t v = t[lu_.steps[s].row]; v != 0)
                    scatter(t.data(), lu_.lower[s], v, p, pinv);
            // Backwards, since a pivot row refers to columns pivoted later. In that example the
            // second pivot is 3 with inverse 5, so x_1 = 15 = 1, then x_0 = (3 - 1) * 4 = 1 modulo
            // 7.
            for (std::size_t s = steps; s-- > 0;) {
                const auto& step = lu_.steps[s];
                xc[step.column] = wordMulMod(gather(t[step.row], lu_.upper[s], xc, p, pinv),
                                             inverse_[s], p, pinv);
            }
        } else {
            // The transpose uses the factors in the other order: the pivot rows going forwards,
            // the multiples going backwards. Results are stored by pivot row, because the unknowns
            // now belong to rows.
            for (std::size_t s = 0; s < steps; ++s) {
                const auto& step = lu_.steps[s];
                const mp_limb_t z = wordMulMod(t[step.column], inverse_[s], p, pinv);
                xc[step.row] = z;
                if (z != 0)
                    scatter(t.data(), lu_.upper[s], z, p, pinv);
            }
            for (std::size_t s = steps; s-- > 0;) {
                const auto& step = lu_.steps[s];
                xc[step.row] = gather(xc[step.row], lu_.lower[s], xc, p, pinv);
            }
        }
    }
}

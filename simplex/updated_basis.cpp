/*
 * Keeps a basis solvable while its columns are exchanged one at a time, without factorizing anew.
 * start takes a factorized block F with slack rows below it, and replace records each exchange as
 * an eta, a column that differs from the identity in one place. solveModulo applies the start
 * basis and the etas, in an order that depends on transposing. solve gets exact answers by
 * lifting, using solveModulo as the inverse modulo p and the current columns as the matrix.
 */
#include "simplex/updated_basis.h"

#include <algorithm>

void UpdatedBasis::clear() {
    usable_ = false;
    f_ = nullptr;
    columns_.clear();
    slackRows_.clear();
    slackInverse_.clear();
    etas_.clear();
    csrCurrent_ = false;
    startWords_ = updateWords_ = 0;
}

// Keeps a pointer to f, which must outlive its use here and not be factorized again meanwhile. The
// solves do not test usable_, which is set only if F can be inverted modulo p.
void UpdatedBasis::start(const SparseFactor& f, std::vector<Column> columns) {
    clear();
    f_ = &f;
    k_ = f.size();
    p_ = f.prime();
    pinv_ = wordPreinverse(p_);
    columns_ = std::move(columns);
    const std::uint32_t m = size();
    usable_ = f.nonsingular() && f.modular();
    // Counts the nucleus as dense, plus the entries of the columns: a nucleus of 3 and 20 entries
    // give 29. The cast comes first because a 32-bit product would overflow from a size of 65536.
    startWords_ = static_cast<std::size_t>(f.nucleusSize()) * f.nucleusSize();
    for (const Column& c : columns_)
        startWords_ += c.size();
    slackRows_.assign(m - k_, {});
    slackInverse_.assign(m - k_, 0);
    // Entries in F's rows are skipped, as f already covers them. Below them, F's columns form G,
    // stored by row, and the slack columns form the diagonal D. The solves look up D by position,
    // so slack column q needs its one entry in slot q.
    for (std::uint32_t q = 0; q < m; ++q)
        for (const auto& [slot, v] : columns_[q]) {
            if (slot < k_)
                continue;
            const mp_limb_t r = v.residue(p_);
            if (q < k_) {
                slackRows_[slot - k_].emplace_back(q, r);
            } else if (r == 0) {
                usable_ = false;
            } else {
                slackInverse_[slot - k_] = wordInverseMod(r, p_);
            }
        }
}

// B_0 x = b: F x_F = b_F, then D x_S = b_S - G x_F. B_0^T y = c: D y_S = c_S, then
// F^T y_F = c_F - G^T y_S.
void UpdatedBasis::solveStart(mp_limb_t* x, const mp_limb_t* b, bool transpose, bool team) const {
    const std::uint32_t m = size(), k = k_;
    const mp_limb_t p = p_, pinv = pinv_;
    if (!transpose) {
        f_->solveModulo(x, b, 1, false, team);
        // Needs x_F finished. Modulo 11, the slack row 2 x_0 + 3 x_S = 10 with x_0 = 2 gives (10 -
        // 4) * 4 = 24, so x_S = 2.
        for (std::uint32_t i = 0; k + i < m; ++i) {
            ModularSum known(p, pinv);
            for (const auto& [q, g] : slackRows_[i])
                known.add(g, x[q]);
            x[k + i] =
                wordMulMod(wordSubMod(b[k + i], known.value(), p), slackInverse_[i], p, pinv);
        }
        return;
    }
    std::vector<mp_limb_t> c(b, b + k);
    for (std::uint32_t i = 0; k + i < m; ++i) {
        const mp_limb_t y = wordMulMod(b[k + i], slackInverse_[i], p, pinv);
        x[k + i] = y;
        if (y == 0)
            continue;
        // y multiplies a whole row of G, so its Shoup factor is computed once and makes each
        // product cheaper.
        const mp_limb_t yShoup = wordShoupFactor(y, p);
        for (const auto& [q, g] : slackRows_[i])
            c[q] = wordSubMod(c[q], wordMulShoup(y, g, yShoup, p), p);
    }
    f_->solveModulo(x, c.data(), 1, true, team);
}

// Forward: B_0^-1, then E_1^-1 .. E_j^-1, each x_s <- x_s / d_s, x_i <- x_i - d_i x_s.
// Transposed: E_j^-T .. E_1^-T, each y_s <- (y_s - sum_i d_i y_i) / d_s, then B_0^-T.
void UpdatedBasis::solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                               bool team) const {
    const std::uint32_t m = size();
    const mp_limb_t p = p_, pinv = pinv_;
    std::vector<mp_limb_t> y;
    for (std::size_t c = 0; c < cols; ++c) {
        mp_limb_t* xc = x + c * m;
        const mp_limb_t* bc = b + c * m;
        if (!transpose) {
            solveStart(xc, bc, false, team);
            // Oldest first, since each eta was computed against the basis before it. With d_s = 2
            // and d_i = 3, the values x_s = 4 and x_i = 10 become 2 and 10 - 3 * 2 = 4.
            for (const Eta& eta : etas_) {
                const mp_limb_t xs = wordMulMod(xc[eta.position], eta.inverse, p, pinv);
                xc[eta.position] = xs;
                if (xs != 0)
                    for (std::size_t at = 0; at < eta.d.size(); ++at) {
                        const auto& [i, d] = eta.d[at];
                        xc[i] = wordSubMod(xc[i], wordMulShoup(d, xs, eta.shoup[at], p), p);
                    }
            }
            continue;
        }
        y.assign(bc, bc + m);
        // Newest first, and before the start basis: transposing reverses the product. The etas
        // change y in place, hence the copy of b.
        for (auto eta = etas_.rbegin(); eta != etas_.rend(); ++eta) {
            ModularSum known(p, pinv);
            for (const auto& [i, d] : eta->d)
                known.add(d, y[i]);
            y[eta->position] =
                wordMulMod(wordSubMod(y[eta->position], known.value(), p), eta->inverse, p, pinv);
        }
        solveStart(xc, y.data(), true, team);
    }
}

// Solves for the new column in terms of the current basis, which gives d. The new basis is the old
// one times the identity with column s replaced by d, so it is invertible modulo p only if d_s is
// nonzero. Otherwise it returns false with nothing changed.
bool UpdatedBasis::replace(std::uint32_t s, Column column) {
    const std::uint32_t m = size();
    std::vector<mp_limb_t> a(m, 0), d(m);
    for (const auto& [slot, v] : column)
        a[slot] = v.residue(p_);
    solveModulo(d.data(), a.data(), 1, false, false);
    if (d[s] == 0)
        return false;
    Eta eta{s, wordInverseMod(d[s], p_), {}, {}};
    // Only nonzero entries are kept. For d = (0, 5, 0, 2) and s = 1, the eta holds the inverse of
    // 5 and the pair (3, 2), and counts as 2 words.
    for (std::uint32_t i = 0; i < m; ++i)
        if (i != s && d[i] != 0) {
            eta.d.emplace_back(i, d[i]);
            eta.shoup.push_back(wordShoupFactor(d[i], p_));
        }
    updateWords_ += eta.d.size() + 1;
    etas_.push_back(std::move(eta));
    // The columns have to follow the etas, because the exact solve pairs the matrix built from
    // them with solveModulo.
    columns_[s] = std::move(column);
    csrCurrent_ = false;
    return true;
}

ExactSolution UpdatedBasis::solve(const std::vector<std::vector<mpz_class>>& rhs,
                                  bool transpose) const {
    // The integer matrix is rebuilt only when a solve needs it, so a run of replacements costs one
    // rebuild. Going through the columns in order leaves each row ascending by column.
    if (!csrCurrent_) {
        SparseIntegerRows rows(size());
        for (std::uint32_t q = 0; q < size(); ++q)
            for (const auto& [slot, v] : columns_[q])
                rows[slot].emplace_back(q, v);
        buildIntegerCsr(rows, byRow_, byColumn_);
        csrCurrent_ = true;
    }
    const ModularSolve modular = [this](mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool t,
                                        bool team) { solveModulo(x, b, cols, t, team); };
    return liftedSolve(byRow_, byColumn_, p_, modular, rhs, transpose, teamProducts, steps_);
}

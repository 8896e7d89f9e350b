#include "simplex/sparse_modular_lu.h"

#include <flint/fmpz.h>
#include <flint/ulong_extras.h>

#include <utility>

#include "simplex/exact_factor.h"

namespace {

constexpr std::uint32_t none = ~0u;

} // namespace

bool SparseModularLu::factor(const IntegerCsr& byRow, mp_limb_t p, std::size_t entryBudget) {
    const std::uint32_t k =
        byRow.start.empty() ? 0 : static_cast<std::uint32_t>(byRow.start.size()) - 1;
    k_ = k;
    p_ = p;
    pinv_ = n_preinvert_limb(p);
    steps_.clear();
    lowerRow_.clear();
    lowerMultiple_.clear();
    upperColumn_.clear();
    upperValue_.clear();
    if (k > 0 && byRow.start[k] > entryBudget)
        return false;
    // The live rows (column, residue), the live columns' rows (maybe stale: a row listed may
    // have lost the entry since, or be listed twice) and their counts of live entries.
    std::vector<std::vector<std::pair<std::uint32_t, mp_limb_t>>> rows(k);
    std::vector<std::vector<std::uint32_t>> columnRows(k);
    std::vector<std::uint32_t> count(k, 0);
    std::size_t live = 0;
    for (std::uint32_t i = 0; i < k; ++i)
        for (std::uint32_t at = byRow.start[i]; at < byRow.start[i + 1]; ++at) {
            const mp_limb_t r = fmpz_fdiv_ui(byRow.value[at].get(), p);
            if (r == 0)
                continue;
            const std::uint32_t j = byRow.column[at];
            rows[i].emplace_back(j, r);
            columnRows[j].push_back(i);
            ++count[j];
            ++live;
        }
    std::vector<unsigned char> rowGone(k, 0), columnGone(k, 0);
    std::vector<mp_limb_t> work(k, 0);          // a row scattered, by column
    std::vector<unsigned char> held(k, 0);      // whether work holds the column
    std::vector<std::uint32_t> seenAt(k, none); // the step that last took a multiple of a row
    std::vector<std::pair<std::uint32_t, mp_limb_t>> merged;
    for (std::uint32_t step = 0; step < k; ++step) {
        std::uint32_t c = none;
        for (std::uint32_t j = 0; j < k; ++j)
            if (!columnGone[j] && (c == none || count[j] < count[c]))
                c = j;
        if (count[c] == 0)
            return false;
        // Its row of fewest entries, and the pivot there.
        std::uint32_t r = none;
        mp_limb_t pivot = 0;
        for (std::uint32_t i : columnRows[c]) {
            if (rowGone[i] || (r != none && rows[i].size() > rows[r].size()) ||
                (r != none && rows[i].size() == rows[r].size() && i >= r))
                continue;
            for (const auto& [j, v] : rows[i])
                if (j == c) {
                    r = i;
                    pivot = v;
                    break;
                }
        }
        const mp_limb_t inverse = n_invmod(pivot, p);
        rowGone[r] = 1;
        columnGone[c] = 1;
        for (const auto& [j, v] : rows[r]) {
            --count[j];
            --live;
            if (j != c) {
                upperColumn_.push_back(j);
                upperValue_.push_back(v);
            }
        }
        // Every other live row with an entry in c takes m times the pivot row.
        for (std::uint32_t i : columnRows[c]) {
            if (rowGone[i] || seenAt[i] == step)
                continue;
            seenAt[i] = step;
            mp_limb_t a = 0;
            for (const auto& [j, v] : rows[i])
                if (j == c)
                    a = v;
            if (a == 0)
                continue;
            const mp_limb_t m = n_mulmod2_preinv(a, inverse, p, pinv_);
            lowerRow_.push_back(i);
            lowerMultiple_.push_back(m);
            for (const auto& [j, v] : rows[i]) {
                work[j] = v;
                held[j] = 1;
            }
            for (const auto& [j, v] : rows[r]) {
                const mp_limb_t t = n_mulmod2_preinv(m, v, p, pinv_);
                if (!held[j]) {
                    held[j] = 1;
                    work[j] = 0;
                    if (!columnGone[j])
                        columnRows[j].push_back(i);
                    rows[i].emplace_back(j, 0); // a place for the fill, read below
                }
                work[j] = n_submod(work[j], t, p);
            }
            merged.clear();
            for (const auto& [j, v] : rows[i]) {
                (void)v;
                held[j] = 0;
                const bool was = v != 0;
                const bool is = work[j] != 0 && j != c;
                if (is)
                    merged.emplace_back(j, work[j]);
                if (was && !is) {
                    --count[j];
                    --live;
                } else if (!was && is) {
                    ++count[j];
                    ++live;
                }
            }
            rows[i].swap(merged);
        }
        steps_.push_back({r, c, inverse, static_cast<std::uint32_t>(lowerRow_.size()),
                          static_cast<std::uint32_t>(upperColumn_.size())});
        if (live + lowerRow_.size() + upperColumn_.size() > entryBudget)
            return false;
    }
    return true;
}

void SparseModularLu::solve(mp_limb_t* x, const mp_limb_t* b, std::size_t cols,
                            bool transpose) const {
    const std::size_t k = k_;
    const mp_limb_t p = p_, pinv = pinv_;
    std::vector<mp_limb_t> t(k);
    for (std::size_t c = 0; c < cols; ++c) {
        mp_limb_t* xc = x + c * k;
        const mp_limb_t* bc = b + c * k;
        t.assign(bc, bc + k);
        if (!transpose) {
            std::uint32_t lower = 0;
            for (const Step& s : steps_) {
                const mp_limb_t v = t[s.row];
                if (v != 0)
                    for (; lower < s.lowerEnd; ++lower)
                        t[lowerRow_[lower]] =
                            n_submod(t[lowerRow_[lower]],
                                     n_mulmod2_preinv(lowerMultiple_[lower], v, p, pinv), p);
                lower = s.lowerEnd;
            }
            for (std::size_t n = steps_.size(); n-- > 0;) {
                const Step& s = steps_[n];
                mp_limb_t v = t[s.row];
                for (std::uint32_t at = n == 0 ? 0 : steps_[n - 1].upperEnd; at < s.upperEnd; ++at)
                    v = n_submod(
                        v, n_mulmod2_preinv(upperValue_[at], xc[upperColumn_[at]], p, pinv), p);
                xc[s.column] = n_mulmod2_preinv(v, s.inverse, p, pinv);
            }
        } else {
            std::uint32_t upper = 0;
            for (const Step& s : steps_) {
                const mp_limb_t z = n_mulmod2_preinv(t[s.column], s.inverse, p, pinv);
                xc[s.row] = z;
                if (z != 0)
                    for (; upper < s.upperEnd; ++upper)
                        t[upperColumn_[upper]] =
                            n_submod(t[upperColumn_[upper]],
                                     n_mulmod2_preinv(upperValue_[upper], z, p, pinv), p);
                upper = s.upperEnd;
            }
            for (std::size_t n = steps_.size(); n-- > 0;) {
                const Step& s = steps_[n];
                mp_limb_t z = xc[s.row];
                for (std::uint32_t at = n == 0 ? 0 : steps_[n - 1].lowerEnd; at < s.lowerEnd; ++at)
                    z = n_submod(
                        z, n_mulmod2_preinv(lowerMultiple_[at], xc[lowerRow_[at]], p, pinv), p);
                xc[s.row] = z;
            }
        }
    }
}

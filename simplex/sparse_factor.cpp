/*
 * Splits a sparse square integer matrix into peeled singleton pivots and a remaining nucleus, then
 * solves with it exactly or modulo the nucleus' prime. factor must run first: it fills the pivot
 * lists, the index maps between F and the nucleus, and the residues that solveModulo reads. Both
 * solves take the same path: one pivot list in peeling order, the nucleus with the known terms
 * moved to its right-hand side, then the other list in reverse. Transposing swaps the two lists
 * and makes columns the equations. With nothing peeled, both hand the whole problem to the
 * nucleus.
 */
#include "simplex/sparse_factor.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "numbers/rational.h"
#include "simplex/singleton_peel.h"

namespace {

// Marks a row or column of F that was peeled and so has no index in the nucleus.
constexpr std::uint32_t none = ~0u;

// Scratch of one line's remainder, kept across the lines of a solve.
struct LineScratch {
    // den and num carry lineRemainder's result out. scale is a work value, which pivotStep also
    // borrows for the pivot once the remainder is done.
    mpz_class den, num, scale;
};

// b - sum of a_j x_j over the entries (j, a_j) that take part (and a nonzero x_j), as
// num / den with den the least common denominator of those x_j (not reduced): one division
// per term and no greatest common divisor, where a sum of rationals would take two of each.
template <class Entries, class TakesPart>
void lineRemainder(const mpz_class& b, const Entries& entries, const std::vector<Rational>& x,
                   TakesPart takesPart, LineScratch& t) {
    // Worked case: b = 5 with terms 2 * (1/2) and 3 * (1/3). The first pass makes den 6, num
    // starts at 30, and the second pass takes off 2 * 3 and 3 * 2. That leaves 18 / 6 = 3.
    t.den = 1;
    for (const auto& [j, v] : entries)
        if (takesPart(j) && sgn(x[j]) != 0) {
            mpz_srcptr d = mpq_denref(x[j].get_mpq_t());
            // The least common multiple is skipped where it could not change den: the denominator
            // equals it already or is 1.
            if (mpz_cmp(t.den.get_mpz_t(), d) != 0 && mpz_cmp_ui(d, 1) != 0)
                mpz_lcm(t.den.get_mpz_t(), t.den.get_mpz_t(), d);
        }
    // den must be final before b is scaled by it, hence two passes over the entries. Both have to
    // select the same terms, or the exact division below could meet a denominator that does not
    // divide den.
    mpz_mul(t.num.get_mpz_t(), b.get_mpz_t(), t.den.get_mpz_t());
    for (const auto& [j, v] : entries)
        if (takesPart(j) && sgn(x[j]) != 0) {
            mpz_srcptr d = mpq_denref(x[j].get_mpq_t());
            if (mpz_cmp(t.den.get_mpz_t(), d) == 0) {
                v.subProductFrom(t.num.get_mpz_t(), mpq_numref(x[j].get_mpq_t()));
            } else {
                // den / d times the numerator is x_j written over den. The division has no
                // remainder because d went into the least common multiple.
                mpz_divexact(t.scale.get_mpz_t(), t.den.get_mpz_t(), d);
                t.scale *= mpz_class(mpq_numref(x[j].get_mpq_t()));
                v.subProductFrom(t.num.get_mpz_t(), t.scale.get_mpz_t());
            }
        }
}

// The rationals of one column as integers over their least common denominator.
void overCommonDenominator(const std::vector<Rational>& x, std::vector<mpz_class>& numerators,
                           mpz_class& denominator) {
    // 1/2 and 2/3 become 3 and 4 over 6. An empty column gives denominator 1 and no numerators.
    denominator = 1;
    for (const Rational& q : x)
        mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(), mpq_denref(q.get_mpq_t()));
    numerators.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        numerators[i] = denominator / x[i].get_den() * x[i].get_num();
}

} // namespace

// Each pivot is a nonzero entry alone in its row (or column) among what is still in play.
std::uint32_t SparseFactor::factor(SparseIntegerRows rows, std::uint32_t attempts) {
    // The matrix must be square: k is the number of rows, and it also sizes the column lists,
    // which are indexed by each entry's column.
    const std::uint32_t k = static_cast<std::uint32_t>(rows.size());
    size_ = k;
    byRow_ = std::move(rows);
    byColumn_.assign(k, {});
    // Rows are visited in ascending order, so each column's entries come out ascending by row.
    for (std::uint32_t i = 0; i < k; ++i)
        for (const auto& [j, v] : byRow_[i])
            byColumn_[j].emplace_back(i, v);
    const SingletonPeel peel = peelSingletons(byRow_, byColumn_);
    forward_.clear();
    backward_.clear();
    for (const auto& [r, c] : peel.forward)
        forward_.push_back({r, c});
    for (const auto& [r, c] : peel.backward)
        backward_.push_back({r, c});
    const std::vector<unsigned char>& rowGone = peel.rowGone;
    const std::vector<unsigned char>& columnGone = peel.columnGone;
    nucleusRows_.clear();
    nucleusColumns_.clear();
    // The maps go both ways. With k = 4 and row 1 peeled, nucleusRows_ is 0, 2, 3 and
    // nucleusRowOf_ is 0, none, 1, 2. The solves use the first to place results and the second to
    // tell nucleus unknowns from peeled ones.
    nucleusRowOf_.assign(k, none);
    nucleusColumnOf_.assign(k, none);
    for (std::uint32_t i = 0; i < k; ++i) {
        if (!rowGone[i]) {
            nucleusRowOf_[i] = static_cast<std::uint32_t>(nucleusRows_.size());
            nucleusRows_.push_back(i);
        }
        if (!columnGone[i]) {
            nucleusColumnOf_[i] = static_cast<std::uint32_t>(nucleusColumns_.size());
            nucleusColumns_.push_back(i);
        }
    }
    // Nothing peeled: F is its own nucleus, and the triangles need none of its rows.
    SparseIntegerRows nucleus;
    // Here the nucleus indices equal F's own, so the rows can be moved without renumbering. Both
    // solves test the same condition before touching byRow_ or byColumn_, which stay empty in this
    // case.
    if (forward_.empty() && backward_.empty()) {
        nucleus = std::move(byRow_);
        byRow_.clear();
        byColumn_.clear();
    } else {
        // Entries in peeled columns are left out of the nucleus but stay in byRow_, because the
        // solves subtract them from the right-hand side.
        nucleus.resize(nucleusRows_.size());
        for (std::size_t q = 0; q < nucleusRows_.size(); ++q)
            for (const auto& [j, v] : byRow_[nucleusRows_[q]])
                if (nucleusColumnOf_[j] != none)
                    nucleus[q].emplace_back(nucleusColumnOf_[j], v);
    }
    const std::uint32_t rank = nucleus_.factor(nucleus, attempts);
    // Has to follow the nucleus' factorization, since the prime is read from the nucleus.
    takeResidues();
    dependentRows_.clear();
    dependentColumns_.clear();
    // The nucleus reports its own indices; callers expect F's.
    for (std::uint32_t q : nucleus_.dependentRows())
        dependentRows_.push_back(nucleusRows_[q]);
    for (std::uint32_t q : nucleus_.dependentColumns())
        dependentColumns_.push_back(nucleusColumns_[q]);
    // Each peeled pivot adds one to the rank. With 3 forward pivots, 2 backward ones and a nucleus
    // of rank 4, the rank is 9.
    return static_cast<std::uint32_t>(forward_.size() + backward_.size()) + rank;
}

// Reduces both copies of F modulo the prime, entry for entry, so that a position in a line finds
// its residue too. The pivot inverses are looked up in the row residues, which therefore have to
// be filled first.
void SparseFactor::takeResidues() {
    const mp_limb_t p = prime();
    modular_ = true;
    auto residues = [&](const SparseIntegerRows& lines, std::vector<std::vector<mp_limb_t>>& out) {
        out.resize(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out[i].resize(lines[i].size());
            for (std::size_t at = 0; at < lines[i].size(); ++at)
                out[i][at] = lines[i][at].second.residue(p);
        }
    };
    residues(byRow_, rowResidues_);
    residues(byColumn_, columnResidues_);
    auto inverses = [&](const std::vector<Pivot>& pivots, std::vector<mp_limb_t>& out) {
        out.resize(pivots.size());
        for (std::size_t t = 0; t < pivots.size(); ++t) {
            const auto& row = byRow_[pivots[t].row];
            mp_limb_t r = 0;
            for (std::size_t at = 0; at < row.size(); ++at)
                if (row[at].first == pivots[t].column)
                    r = rowResidues_[pivots[t].row][at];
            // A pivot that is a multiple of p has no inverse. The 0 keeps the list aligned with
            // the pivots, and modular_ tells callers not to use solveModulo.
            if (r == 0) {
                modular_ = false;
                out[t] = 0;
            } else {
                out[t] = wordInverseMod(r, p);
            }
        }
    };
    inverses(forward_, forwardInverse_);
    inverses(backward_, backwardInverse_);
}

// As solve, with every division a product with the inverse modulo p.
void SparseFactor::solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                               bool team) const {
    const std::uint32_t k = size_;
    if (forward_.empty() && backward_.empty()) {
        nucleus_.solveModulo(x, b, cols, transpose, team);
        return;
    }
    const mp_limb_t p = prime(), pinv = wordPreinverse(p);
    const std::size_t n = nucleusRows_.size();
    std::vector<mp_limb_t> nb(n * cols), nx(n * cols);
    // x is cleared before b is read, so the two must not overlap once something has been peeled.
    for (std::size_t c = 0; c < cols; ++c) {
        mp_limb_t* xc = x + c * k;
        std::fill(xc, xc + k, 0);
    }
    // x_target = (b_line - sum of the line's other terms) / pivot, along rows (F) or columns.
    auto pivotStep = [&](const Pivot& piv, mp_limb_t inverse, mp_limb_t* xc, const mp_limb_t* bc) {
        const std::uint32_t line = transpose ? piv.column : piv.row;
        const std::uint32_t target = transpose ? piv.row : piv.column;
        const auto& entries = transpose ? byColumn_[line] : byRow_[line];
        const auto& residues = transpose ? columnResidues_[line] : rowResidues_[line];
        ModularSum known(p, pinv);
        for (std::size_t at = 0; at < entries.size(); ++at)
            if (entries[at].first != target)
                known.add(residues[at], xc[entries[at].first]);
        xc[target] = wordMulMod(wordSubMod(bc[line], known.value(), p), inverse, p, pinv);
    };
    auto nucleusStep = [&]() {
        // Tells which of a line's unknowns belong to the nucleus. Equations along rows have
        // columns as unknowns, so the map is the one of the other kind from the line.
        const std::vector<std::uint32_t>& inside = transpose ? nucleusRowOf_ : nucleusColumnOf_;
        for (std::size_t c = 0; c < cols; ++c) {
            const mp_limb_t* xc = x + c * k;
            for (std::size_t q = 0; q < n; ++q) {
                const std::uint32_t line = transpose ? nucleusColumns_[q] : nucleusRows_[q];
                const auto& entries = transpose ? byColumn_[line] : byRow_[line];
                const auto& residues = transpose ? columnResidues_[line] : rowResidues_[line];
                ModularSum known(p, pinv);
                // The terms outside the nucleus are known from the first pivot list. Those inside
                // stay on the left, as the nucleus' own entries.
                for (std::size_t at = 0; at < entries.size(); ++at)
                    if (inside[entries[at].first] == none)
                        known.add(residues[at], xc[entries[at].first]);
                nb[c * n + q] = wordSubMod(b[c * k + line], known.value(), p);
            }
        }
        // When peeling used up the matrix there is nothing left to solve, and the two pivot lists
        // give the result alone.
        if (n > 0)
            nucleus_.solveModulo(nx.data(), nb.data(), cols, transpose, team);
        // Results return to F's numbering: the unknowns are nucleus columns, or nucleus rows when
        // transposed.
        for (std::size_t c = 0; c < cols; ++c)
            for (std::size_t q = 0; q < n; ++q)
                x[c * k + (transpose ? nucleusRows_[q] : nucleusColumns_[q])] = nx[c * n + q];
    };
    // A row singleton's row holds, besides its pivot, only columns peeled earlier, so F x = b can
    // start with forward_. A column singleton's column likewise holds only rows peeled earlier, so
    // F^T y = c starts with backward_. The inverse lists must be swapped along with the pivots.
    const std::vector<Pivot>& first = transpose ? backward_ : forward_;
    const std::vector<Pivot>& last = transpose ? forward_ : backward_;
    const std::vector<mp_limb_t>& firstInverse = transpose ? backwardInverse_ : forwardInverse_;
    const std::vector<mp_limb_t>& lastInverse = transpose ? forwardInverse_ : backwardInverse_;
    for (std::size_t c = 0; c < cols; ++c)
        for (std::size_t t = 0; t < first.size(); ++t)
            pivotStep(first[t], firstInverse[t], x + c * k, b + c * k);
    nucleusStep();
    // Reversed because the row of a column singleton may still hold columns peeled after it, and
    // these must be known first. The same holds for the columns of row singletons when transposed.
    for (std::size_t c = 0; c < cols; ++c)
        for (std::size_t t = last.size(); t-- > 0;)
            pivotStep(last[t], lastInverse[t], x + c * k, b + c * k);
}

ExactSolution SparseFactor::solve(const std::vector<std::vector<mpz_class>>& rhs,
                                  bool transpose) const {
    if (forward_.empty() && backward_.empty())
        return nucleus_.solve(rhs, transpose); // nothing peeled: the nucleus is F
    const std::uint32_t k = size_;
    const std::size_t cols = rhs.size();
    const std::size_t n = nucleusRows_.size();
    std::vector<std::vector<Rational>> x(cols, std::vector<Rational>(k));
    LineScratch scratch;
    // x_c = (b_r - sum of the row's other terms) / F_rc, along rows (F) or columns (F^T).
    auto pivotStep = [&](const Pivot& p, std::vector<Rational>& xc,
                         const std::vector<mpz_class>& b) {
        const std::uint32_t line = transpose ? p.column : p.row;
        const std::uint32_t target = transpose ? p.row : p.column;
        const auto& entries = transpose ? byColumn_[line] : byRow_[line];
        lineRemainder(
            b[line], entries, xc, [&](std::uint32_t j) { return j != target; }, scratch);
        // The pivot is found by searching its line, as only its indices are stored.
        for (const auto& [j, v] : entries)
            if (j == target) {
                v.toMpz(scratch.scale.get_mpz_t());
                break;
            }
        mpq_ptr out = xc[target].get_mpq_t();
        mpz_swap(mpq_numref(out), scratch.num.get_mpz_t());
        // Dividing by the pivot multiplies the denominator. A remainder of 4/6 and a pivot of -2
        // give 4/-12, which canonicalizing turns into -1/3.
        mpz_mul(mpq_denref(out), scratch.den.get_mpz_t(), scratch.scale.get_mpz_t());
        mpq_canonicalize(out); // the sign to the numerator too
    };
    // The nucleus' right-hand sides: b over its rows (columns of F^T) less what is known.
    auto nucleusStep = [&]() {
        std::vector<std::vector<mpz_class>> nb(cols, std::vector<mpz_class>(n));
        std::vector<mpz_class> scale(cols);
        const std::vector<std::uint32_t>& inside = transpose ? nucleusRowOf_ : nucleusColumnOf_;
        for (std::size_t c = 0; c < cols; ++c) {
            std::vector<Rational> r(n);
            for (std::size_t q = 0; q < n; ++q) {
                const std::uint32_t line = transpose ? nucleusColumns_[q] : nucleusRows_[q];
                const auto& entries = transpose ? byColumn_[line] : byRow_[line];
                lineRemainder(
                    rhs[c][line], entries, x[c], [&](std::uint32_t j) { return inside[j] == none; },
                    scratch);
                mpq_ptr out = r[q].get_mpq_t();
                // Swapping hands over the digits without copying. What lands in scratch does not
                // matter, as lineRemainder sets num and den afresh.
                mpz_swap(mpq_numref(out), scratch.num.get_mpz_t());
                mpz_swap(mpq_denref(out), scratch.den.get_mpz_t());
                // Reduced first, so that the common denominator, and with it the integers given to
                // the nucleus, stays as small as it can.
                mpq_canonicalize(out);
            }
            // The nucleus takes integer right-hand sides, so each column is scaled up: 1/2 and 1/3
            // go in as 3 and 2 with scale 6.
            overCommonDenominator(r, nb[c], scale[c]);
        }
        const ExactSolution s = nucleus_.solve(nb, transpose);
        for (std::size_t c = 0; c < cols; ++c)
            for (std::size_t q = 0; q < n; ++q) {
                const std::uint32_t at = transpose ? nucleusRows_[q] : nucleusColumns_[q];
                // Undoes the scaling by dividing by scale[c] as well. The constructor does not
                // reduce the fraction, and GMP's rational arithmetic expects it reduced.
                x[c][at] = Rational(s.numerators[c][q], s.denominators[c] * scale[c]);
                x[c][at].canonicalize();
            }
    };
    // The order is that of solveModulo: peeling order before the nucleus, reverse order after it.
    if (!transpose) {
        for (std::size_t c = 0; c < cols; ++c)
            for (const Pivot& p : forward_)
                pivotStep(p, x[c], rhs[c]);
        nucleusStep();
        for (std::size_t c = 0; c < cols; ++c)
            for (auto p = backward_.rbegin(); p != backward_.rend(); ++p)
                pivotStep(*p, x[c], rhs[c]);
    } else {
        for (std::size_t c = 0; c < cols; ++c)
            for (const Pivot& p : backward_)
                pivotStep(p, x[c], rhs[c]);
        nucleusStep();
        for (std::size_t c = 0; c < cols; ++c)
            for (auto p = forward_.rbegin(); p != forward_.rend(); ++p)
                pivotStep(*p, x[c], rhs[c]);
    }
    ExactSolution out;
    out.numerators.resize(cols);
    out.denominators.resize(cols);
    // Each column gets its own denominator, the least common one of its reduced values.
    for (std::size_t c = 0; c < cols; ++c)
        overCommonDenominator(x[c], out.numerators[c], out.denominators[c]);
    return out;
}

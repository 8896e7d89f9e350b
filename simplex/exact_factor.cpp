#include "simplex/exact_factor.h"
#include "numbers/rational_reconstruction.h"
#include "simplex/flint_library.h"
#include "simplex/region_work.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

__extension__ typedef __int128 Wide;

// The primes of the factorizations: the first prime above 2^60, then the next ones.
mp_limb_t primeAfter(mp_limb_t p) { return wordNextPrime(p); }
const mp_limb_t firstPrime = primeAfter(UWORD(1) << 60);

// log2 of the Euclidean norm of the values; 0 for an empty or zero list.
double log2Norm(const mpz_class* v, std::size_t count) {
    mpz_class sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        mpz_addmul(sum.get_mpz_t(), v[i].get_mpz_t(), v[i].get_mpz_t());
    if (sgn(sum) == 0)
        return 0;
    long exponent;
    const double mantissa = mpz_get_d_2exp(&exponent, sum.get_mpz_t());
    return 0.5 * (std::log2(mantissa) + static_cast<double>(exponent));
}

double log2Norm(const Integer* v, std::size_t count) {
    mpz_class sum = 0, x;
    for (std::size_t i = 0; i < count; ++i) {
        v[i].toMpz(x.get_mpz_t());
        mpz_addmul(sum.get_mpz_t(), x.get_mpz_t(), x.get_mpz_t());
    }
    if (sgn(sum) == 0)
        return 0;
    long exponent;
    const double mantissa = mpz_get_d_2exp(&exponent, sum.get_mpz_t());
    return 0.5 * (std::log2(mantissa) + static_cast<double>(exponent));
}

// a . x modulo p, the products summed in 128 bits and reduced every 32 terms (p < 2^61: 32
// products and a residue stay below 2^127).
mp_limb_t dotModulo(const mp_limb_t* a, const mp_limb_t* x, slong count, mp_limb_t p,
                    mp_limb_t pinv) {
    WordPair acc = 0;
    for (slong i = 0; i < count;) {
        const slong end = std::min(count, i + 32);
        for (; i < end; ++i)
            acc += static_cast<WordPair>(a[i]) * x[i];
        acc = wordReduce(acc, p, pinv);
    }
    return static_cast<mp_limb_t>(acc);
}

// a . x and a . y modulo p in one pass over a.
void dotModulo2(const mp_limb_t* a, const mp_limb_t* x, const mp_limb_t* y, slong count,
                mp_limb_t p, mp_limb_t pinv, mp_limb_t& dx, mp_limb_t& dy) {
    WordPair sx = 0, sy = 0;
    for (slong i = 0; i < count;) {
        const slong end = std::min(count, i + 32);
        for (; i < end; ++i) {
            sx += static_cast<WordPair>(a[i]) * x[i];
            sy += static_cast<WordPair>(a[i]) * y[i];
        }
        sx = wordReduce(sx, p, pinv);
        sy = wordReduce(sy, p, pinv);
    }
    dx = static_cast<mp_limb_t>(sx);
    dy = static_cast<mp_limb_t>(sy);
}

// d[c] = a . x_c modulo p for the cols columns of x, stride apart; two at a time.
void dotsModulo(const mp_limb_t* a, const mp_limb_t* x, std::size_t stride, std::size_t cols,
                slong count, mp_limb_t p, mp_limb_t pinv, mp_limb_t* d) {
    std::size_t c = 0;
    for (; c + 1 < cols; c += 2)
        dotModulo2(a, x + c * stride, x + (c + 1) * stride, count, p, pinv, d[c], d[c + 1]);
    if (c < cols)
        d[c] = dotModulo(a, x + c * stride, count, p, pinv);
}

// |x| < 2^100, so that r - (F x) stays well inside 128 bits.
bool fitsWide(const mpz_class& x) { return mpz_sizeinbase(x.get_mpz_t(), 2) < 100; }

Wide toWide(const mpz_class& x) {
    const bool negative = sgn(x) < 0;
    mpz_class a = abs(x);
    mpz_class high = a >> 64;
    mpz_class low = a - (high << 64);
    Wide w = (static_cast<Wide>(mpz_get_ui(high.get_mpz_t())) << 64) |
             static_cast<Wide>(mpz_get_ui(low.get_mpz_t()));
    return negative ? -w : w;
}

void fromWide(mpz_class& out, Wide w) {
    const bool negative = w < 0;
    WordPair a = negative ? static_cast<WordPair>(-w) : static_cast<WordPair>(w);
    mpz_set_ui(out.get_mpz_t(), static_cast<unsigned long>(a >> 64));
    mpz_mul_2exp(out.get_mpz_t(), out.get_mpz_t(), 64);
    mpz_add_ui(out.get_mpz_t(), out.get_mpz_t(), static_cast<unsigned long>(a));
    if (negative)
        mpz_neg(out.get_mpz_t(), out.get_mpz_t());
}

mp_limb_t wideModulo(Wide w, mp_limb_t p) {
    Wide r = w % static_cast<Wide>(p);
    if (r < 0)
        r += static_cast<Wide>(p);
    return static_cast<mp_limb_t>(r);
}

// v = entry e of the solution modulo p^count from its p-adic digits (digit s of every entry
// at s * entries).
void fromDigits(mpz_class& v, const mp_limb_t* digits, std::uint32_t count, std::size_t entries,
                std::size_t e, mp_limb_t p) {
    v = 0;
    for (std::uint32_t s = count; s-- > 0;) {
        mpz_mul_ui(v.get_mpz_t(), v.get_mpz_t(), p);
        mpz_add_ui(v.get_mpz_t(), v.get_mpz_t(), digits[static_cast<std::size_t>(s) * entries + e]);
    }
}

// One column of a solution known modulo `modulus`, over one common denominator d: an entry v
// that d * v (as a symmetric residue) does not already bring within nBound is reconstructed
// as a fraction with numerator within nBound and denominator within dBound, and d takes the
// least common multiple; then the numerators are d * v. False when an entry has no such
// fraction, or d or a numerator passes its bound.
class ColumnReconstruction {
  public:
    ColumnReconstruction(const mpz_class& modulus, const mpz_class& nBound, const mpz_class& dBound)
        : modulus_(modulus), half_(modulus >> 1), nBound_(nBound), dBound_(dBound) {}

    // value(i) is entry i of the column, 0 <= i < k.
    template <class Value>
    bool operator()(Value value, std::size_t k, mpz_class& d, std::vector<mpz_class>& n) {
        d = 1;
        for (std::size_t i = 0; i < k; ++i) {
            const mpz_class& v = value(i);
            symmetric(t_, d * v);
            if (mpz_cmpabs(t_.get_mpz_t(), nBound_.get_mpz_t()) <= 0)
                continue;
            if (!fraction_(num_, den_, v, modulus_, nBound_, dBound_))
                return false;
            mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), den_.get_mpz_t());
            if (d > dBound_)
                return false;
        }
        for (std::size_t i = 0; i < k; ++i) {
            symmetric(n[i], d * value(i));
            if (mpz_cmpabs(n[i].get_mpz_t(), nBound_.get_mpz_t()) > 0)
                return false;
        }
        return true;
    }

  private:
    // out = x modulo the modulus, in (-modulus/2, modulus/2].
    void symmetric(mpz_class& out, const mpz_class& x) const {
        mpz_mod(out.get_mpz_t(), x.get_mpz_t(), modulus_.get_mpz_t());
        if (out > half_)
            out -= modulus_;
    }
    const mpz_class& modulus_;
    const mpz_class half_;
    const mpz_class& nBound_;
    const mpz_class& dBound_;
    RationalReconstruction fraction_;
    mpz_class t_, num_, den_;
};

// The solution from its residue modulo `modulus`, each column over one common denominator,
// with numerators and denominators below sqrt(modulus / 2); true when every column then
// satisfies M x = b exactly (M by rows), so that no bound is needed.
bool earlyAnswer(const IntegerCsr& m, const mp_limb_t* digits, std::uint32_t count, mp_limb_t p,
                 const mpz_class& modulus, const std::vector<std::vector<mpz_class>>& rhs,
                 bool team, ExactSolution& out) {
    const std::size_t k = m.start.size() - 1;
    const std::size_t entries = k * rhs.size();
    // Entry e of the solution modulo p^count, from its digits when first asked for: most
    // attempts fail within a few entries.
    std::vector<mpz_class> lifted(entries);
    std::vector<unsigned char> known(entries, 0);
    auto liftedAt = [&](std::size_t e) -> const mpz_class& {
        if (!known[e]) {
            fromDigits(lifted[e], digits, count, entries, e, p);
            known[e] = 1;
        }
        return lifted[e];
    };
    mpz_class bound = modulus >> 1;
    mpz_sqrt(bound.get_mpz_t(), bound.get_mpz_t());
    ColumnReconstruction reconstruct(modulus, bound, bound);
    bool ok = true;
    for (std::size_t c = 0; c < rhs.size() && ok; ++c) {
        const mpz_class& d = out.denominators[c];
        ok = reconstruct([&](std::size_t i) -> const mpz_class& { return liftedAt(c * k + i); }, k,
                         out.denominators[c], out.numerators[c]);
        if (!ok)
            break;
        // sum_j M_ij n_j = d b_i for every row i.
        bool holds = true;
#pragma omp parallel for schedule(static) if (team) reduction(&& : holds)
        for (std::size_t i = 0; i < k; ++i) {
            mpz_class sum = -d * rhs[c][i];
            for (std::uint32_t at = m.start[i]; at < m.start[i + 1]; ++at)
                m.value[at].addProductTo(sum.get_mpz_t(),
                                         out.numerators[c][m.column[at]].get_mpz_t());
            holds = holds && sgn(sum) == 0;
        }
        ok = holds;
    }
    if (!ok)
        for (mpz_class& d : out.denominators)
            d = 1;
    return ok;
}

} // namespace

ExactFactor::ExactFactor() = default;

ExactFactor::~ExactFactor() {
    if (denseMade_) {
        flintLibrary().matClear(lu_);
        flintLibrary().matClear(luT_);
    }
}

void buildIntegerCsr(const SparseIntegerRows& rows, IntegerCsr& byRow, IntegerCsr& byColumn) {
    const std::uint32_t k = static_cast<std::uint32_t>(rows.size());
    std::vector<std::uint32_t> count(k + 1, 0);
    for (const auto& row : rows)
        for (const auto& [j, v] : row)
            ++count[j];
    for (IntegerCsr* m : {&byRow, &byColumn}) {
        m->start.assign(k + 1, 0);
        m->column.clear();
        m->value.clear();
        m->fits = true;
        m->log2Hadamard = 0;
    }
    for (std::uint32_t i = 0; i < k; ++i) {
        byRow.start[i + 1] = byRow.start[i] + static_cast<std::uint32_t>(rows[i].size());
        byColumn.start[i + 1] = byColumn.start[i] + count[i];
    }
    byRow.column.resize(byRow.start[k]);
    byRow.value.resize(byRow.start[k]);
    byColumn.column.resize(byRow.start[k]);
    byColumn.value.resize(byRow.start[k]);
    std::vector<std::uint32_t> fill(byColumn.start.begin(), byColumn.start.end() - 1);
    for (std::uint32_t i = 0; i < k; ++i) {
        std::uint32_t at = byRow.start[i];
        for (const auto& [j, v] : rows[i]) {
            byRow.column[at] = j;
            byRow.value[at++] = v;
            byColumn.column[fill[j]] = i;
            byColumn.value[fill[j]++] = v;
        }
    }
    for (IntegerCsr* m : {&byRow, &byColumn}) {
        for (std::uint32_t i = 0; i < k; ++i) {
            // |sum_j F_ij x_j| < sum * 2^61 must stay below 2^125.
            WordPair sum = 0;
            for (std::uint32_t at = m->start[i]; at < m->start[i + 1] && m->fits; ++at) {
                const Integer& v = m->value[at];
                if (!v.isWord()) {
                    m->fits = false;
                    break;
                }
                sum += static_cast<WordPair>(v.word() < 0 ? -v.word() : v.word());
                if (sum >> 62)
                    m->fits = false;
            }
            m->log2Hadamard +=
                log2Norm(m->value.data() + m->start[i], m->start[i + 1] - m->start[i]);
        }
    }
}

std::uint32_t ExactFactor::factor(const SparseIntegerRows& rows, std::uint32_t attempts) {
    size_ = static_cast<std::uint32_t>(rows.size());
    buildIntegerCsr(rows, byRow_, byColumn_);
    dependentRows_.clear();
    dependentColumns_.clear();
    mp_limb_t p = firstPrime;
    std::uint32_t best = 0;
    mp_limb_t bestPrime = p;
    for (std::uint32_t a = 0; a < std::max<std::uint32_t>(attempts, 1); ++a, p = primeAfter(p)) {
        const std::uint32_t r = factorModulo(p);
        if (r == size_) {
            rank_ = r;
            ready_ = true;
            return r;
        }
        if (a == 0 || r > best) {
            best = r;
            bestPrime = p;
        }
    }
    rank_ = best;
    ready_ = false;
    findDependent(bestPrime);
    return best;
}

std::uint32_t ExactFactor::factorModulo(mp_limb_t p) {
    const std::uint32_t k = size_;
    ++factorizations_;
    prime_ = p;
    // A sparse F is eliminated sparsely while its factors stay within a quarter of a dense
    // LU's entries; a denser one, or one singular modulo p, goes to FLINT's dense LU.
    // An empty F (every column peeled) is the sparse case too: it needs no library.
    sparse_ = sparseLu_.factor(byRow_, p, std::size_t(k) * k / 4 + 4 * std::size_t(k));
    if (sparse_)
        return k;
    const FlintLibrary& flint = flintLibrary();
    if (!denseMade_) {
        flint.matInit(lu_, 0, 0, p);
        flint.matInit(luT_, 0, 0, p);
        denseMade_ = true;
    }
    flint.matClear(lu_);
    flint.matInit(lu_, k, k, p);
    for (std::uint32_t i = 0; i < k; ++i)
        for (std::uint32_t at = byRow_.start[i]; at < byRow_.start[i + 1]; ++at)
            nmod_mat_entry(lu_, i, byRow_.column[at]) = byRow_.value[at].residue(p);
    permutation_.assign(k, 0);
    // FLINT's blocked LU multiplies its blocks on the team's threads; the result modulo p is
    // the same on any number of them. Its team is a pool of its own, made at the first LU that
    // uses it and woken for each block product: with 7 threads an LU of k = 131 took 2.7 ms
    // against 1.1 ms alone, k = 220 4.4 ms against 6.0 ms, k = 450 20 ms against 34 ms. A
    // nucleus whose LU (k^3 / 3 products) is below flintTeamProducts, or below the least work
    // worth a region of the team, stays on this thread.
    constexpr std::uint64_t flintTeamProducts = std::uint64_t(1) << 22; // k of about 233
    const std::uint64_t products = std::uint64_t(k) * k * k / 3;
    const bool team = products >= flintTeamProducts && worthRegion(products);
    flint.setNumThreads(team ? omp_get_max_threads() : 1);
    const std::uint32_t r =
        k == 0 ? 0 : static_cast<std::uint32_t>(flint.matLu(permutation_.data(), lu_, 0));
    if (r == k) {
        flint.matClear(luT_);
        flint.matInit(luT_, k, k, p);
        flint.matTranspose(luT_, lu_);
        primeInverse_ = wordPreinverse(p);
        pivotInverse_.resize(k);
        for (std::uint32_t i = 0; i < k; ++i)
            pivotInverse_[i] = wordInverseMod(nmod_mat_entry(lu_, i, i), p);
    }
    return r;
}

// Gaussian elimination modulo p, column by column: a column without a pivot among the rows
// not yet used depends on the columns before it; the rows never used are the rows left out.
void ExactFactor::findDependent(mp_limb_t p) {
    const std::uint32_t k = size_;
    const mp_limb_t pinv = wordPreinverse(p);
    std::vector<mp_limb_t> a(static_cast<std::size_t>(k) * k, 0);
    for (std::uint32_t i = 0; i < k; ++i)
        for (std::uint32_t at = byRow_.start[i]; at < byRow_.start[i + 1]; ++at)
            a[static_cast<std::size_t>(i) * k + byRow_.column[at]] = byRow_.value[at].residue(p);
    std::vector<unsigned char> used(k, 0);
    for (std::uint32_t c = 0; c < k; ++c) {
        std::uint32_t pivot = k;
        for (std::uint32_t i = 0; i < k && pivot == k; ++i)
            if (!used[i] && a[static_cast<std::size_t>(i) * k + c] != 0)
                pivot = i;
        if (pivot == k) {
            dependentColumns_.push_back(c);
            continue;
        }
        used[pivot] = 1;
        mp_limb_t* top = &a[static_cast<std::size_t>(pivot) * k];
        const mp_limb_t inverse = wordInverseMod(top[c], p);
        for (std::uint32_t i = 0; i < k; ++i) {
            mp_limb_t* row = &a[static_cast<std::size_t>(i) * k];
            if (used[i] || row[c] == 0)
                continue;
            const mp_limb_t f = wordMulMod(row[c], inverse, p, pinv);
            for (std::uint32_t j = c; j < k; ++j)
                row[j] = wordSubMod(row[j], wordMulMod(f, top[j], p, pinv), p);
        }
    }
    for (std::uint32_t i = 0; i < k; ++i)
        if (!used[i])
            dependentRows_.push_back(i);
}

// Rows in the order they are solved, a block at a time (64 rows, or k / 16): first every row's
// dot products with the part of x solved before its block (shared among the threads once that
// is teamProducts or more: a region costs little only when it holds that much work, the more
// so on a busy machine), then the block itself in order. Every right-hand side is taken in the
// same pass over a row. The arithmetic is exact modulo p, so the split changes nothing but the
// time.
void ExactFactor::triangularSolve(const nmod_mat_struct* m, mp_limb_t* x, const mp_limb_t* b,
                                  std::size_t cols, bool lower, bool unit, bool team) const {
    const slong k = size_;
    const slong block = std::max<slong>(64, k / 16);
    const std::size_t stride = static_cast<std::size_t>(k);
    const mp_limb_t p = prime_, pinv = primeInverse_;
    std::vector<mp_limb_t> partial(stride * cols), inside(cols);
    for (slong done = 0; done < k; done += block) {
        const slong count = std::min(block, k - done);
        const slong lo = lower ? done : k - done - count, hi = lo + count; // rows [lo, hi)
        const slong from = lower ? 0 : hi, to = lower ? lo : k;            // x solved before
        const bool shared =
            team && static_cast<std::size_t>((to - from) * count) * cols >= teamProducts;
#pragma omp parallel for schedule(static) if (shared)
        for (slong i = lo; i < hi; ++i)
            dotsModulo(m->rows[i] + from, x + from, stride, cols, to - from, p, pinv,
                       partial.data() + static_cast<std::size_t>(i) * cols);
        for (slong t = 0; t < count; ++t) {
            const slong i = lower ? lo + t : hi - 1 - t;
            const mp_limb_t* row = m->rows[i];
            if (lower)
                dotsModulo(row + lo, x + lo, stride, cols, i - lo, p, pinv, inside.data());
            else
                dotsModulo(row + i + 1, x + i + 1, stride, cols, hi - i - 1, p, pinv,
                           inside.data());
            for (std::size_t c = 0; c < cols; ++c) {
                const mp_limb_t known =
                    wordAddMod(partial[static_cast<std::size_t>(i) * cols + c], inside[c], p);
                const mp_limb_t r = wordSubMod(b[c * stride + i], known, p);
                x[c * stride + i] = unit ? r : wordMulMod(r, pivotInverse_[i], p, pinv);
            }
        }
    }
}

// F x = b: L U x = P b, so L y = P b, then U x = y. F^T y = c: F^T = U^T L^T P, so U^T w = c,
// L^T v = w, and y[P[i]] = v[i]. L is unit lower and U upper in lu_; luT_ holds U^T below
// its diagonal (U's diagonal included) and L^T above.
void ExactFactor::solveModulo(mp_limb_t* x, const mp_limb_t* b, mp_limb_t* y, std::size_t cols,
                              bool transpose, bool team) const {
    if (sparse_) {
        sparseLu_.solve(x, b, cols, transpose);
        return;
    }
    const std::size_t k = size_;
    std::vector<mp_limb_t> t(k * cols);
    if (!transpose) {
        for (std::size_t c = 0; c < cols; ++c)
            for (std::size_t i = 0; i < k; ++i)
                t[c * k + i] = b[c * k + static_cast<std::size_t>(permutation_[i])];
        triangularSolve(lu_, y, t.data(), cols, true, true, team);
        triangularSolve(lu_, x, y, cols, false, false, team);
    } else {
        triangularSolve(luT_, y, b, cols, true, false, team);
        triangularSolve(luT_, t.data(), y, cols, false, true, team);
        for (std::size_t c = 0; c < cols; ++c)
            for (std::size_t i = 0; i < k; ++i)
                x[c * k + static_cast<std::size_t>(permutation_[i])] = t[c * k + i];
    }
}

void ExactFactor::solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                              bool team) const {
    std::vector<mp_limb_t> room(static_cast<std::size_t>(size_) * cols);
    solveModulo(x, b, room.data(), cols, transpose, team);
}

ExactSolution ExactFactor::solve(const std::vector<std::vector<mpz_class>>& rhs,
                                 bool transpose) const {
    if (size_ != 0 && !rhs.empty() && !nonsingular()) {
        std::fprintf(stderr, "lrabench: exact solve with a singular factorization\n");
        std::abort();
    }
    std::vector<mp_limb_t> room;
    const ModularSolve modular = [&](mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool t,
                                     bool team) {
        room.resize(static_cast<std::size_t>(size_) * cols);
        solveModulo(x, b, room.data(), cols, t, team);
    };
    return liftedSolve(byRow_, byColumn_, prime_, modular, rhs, transpose, teamProducts, steps_);
}

ExactSolution liftedSolve(const IntegerCsr& byRow, const IntegerCsr& byColumn, mp_limb_t prime,
                          const ModularSolve& modular,
                          const std::vector<std::vector<mpz_class>>& rhs, bool transpose,
                          std::size_t teamProducts, std::uint64_t& stepCount) {
    const std::uint32_t k =
        byRow.start.empty() ? 0 : static_cast<std::uint32_t>(byRow.start.size()) - 1;
    const std::uint32_t cols = static_cast<std::uint32_t>(rhs.size());
    ExactSolution out;
    out.numerators.assign(cols, std::vector<mpz_class>(k));
    out.denominators.assign(cols, mpz_class(1));
    if (k == 0 || cols == 0)
        return out;
    // M x = b with M = F or F^T: residues through M's rows; Cramer's bound through its
    // columns (the rows of the other one).
    const IntegerCsr& m = transpose ? byColumn : byRow;
    const double log2Det = std::min(byRow.log2Hadamard, byColumn.log2Hadamard);
    const double log2Columns = transpose ? byRow.log2Hadamard : byColumn.log2Hadamard;
    double log2Rhs = 0;
    for (const auto& b : rhs)
        log2Rhs = std::max(log2Rhs, log2Norm(b.data(), b.size()));
    // N = 2^nBits >= |numerators|, D = 2^dBits >= denominators, p^steps > 2 N D.
    const long margin = 2 + static_cast<long>(k) / 1024;
    const long dBits = static_cast<long>(std::ceil(log2Det)) + margin;
    const long nBits = static_cast<long>(std::ceil(log2Columns + log2Rhs)) + margin;
    const double log2p = std::log2(static_cast<double>(prime));
    const std::uint32_t steps =
        static_cast<std::uint32_t>(std::ceil(static_cast<double>(nBits + dBits + 2) / log2p)) + 1;

    // Column-major: entry i of right-hand side c at c * k + i.
    const std::size_t entries = static_cast<std::size_t>(k) * cols;
    std::vector<mpz_class> big(entries);
    std::vector<Wide> small(entries);
    bool wide = m.fits;
    for (std::uint32_t c = 0; c < cols; ++c)
        for (std::uint32_t i = 0; i < k; ++i) {
            big[static_cast<std::size_t>(c) * k + i] = rhs[c][i];
            wide = wide && fitsWide(rhs[c][i]);
        }
    if (wide)
        for (std::size_t e = 0; e < entries; ++e)
            small[e] = toWide(big[e]);
    std::vector<mp_limb_t> digits(static_cast<std::size_t>(steps) * entries);
    std::vector<mp_limb_t> residue(entries);
    const mp_limb_t p = prime;
    // A product with a residue costs a few float entries' worth of a sweep (the unit of the
    // least work worth a region, simplex/region_work.h).
    const bool team = m.value.size() * cols >= teamProducts / 2 &&
                      worthRegion(m.value.size() * cols * 4) && omp_get_max_threads() > 1;
    mpz_class power = 1; // p^(s+1) after step s
    std::uint32_t nextTry = 1, made = 0;
    for (std::uint32_t s = 0; s < steps; ++s) {
        mp_limb_t* x = digits.data() + static_cast<std::size_t>(s) * entries;
        ++made;
        for (std::size_t e = 0; e < entries; ++e)
            residue[e] = wide ? wideModulo(small[e], p) : mpz_fdiv_ui(big[e].get_mpz_t(), p);
        modular(x, residue.data(), cols, transpose, team);
        power *= p;
        if (s + 1 == steps)
            break;
        // r <- (r - M x) / p, row by row; exact, so in any order.
        bool allWide = true;
#pragma omp parallel for schedule(static) if (team) reduction(&& : allWide)
        for (std::uint32_t i = 0; i < k; ++i) {
            mpz_class term;
            // r_e <- (r_e - sum) / p for the sum of right-hand side c in 128 bits.
            auto take = [&](std::uint32_t c, Wide sum) {
                const std::size_t e = static_cast<std::size_t>(c) * k + i;
                if (wide) {
                    small[e] = (small[e] - sum) / static_cast<Wide>(p);
                    return;
                }
                fromWide(term, sum);
                mpz_sub(big[e].get_mpz_t(), big[e].get_mpz_t(), term.get_mpz_t());
                mpz_divexact_ui(big[e].get_mpz_t(), big[e].get_mpz_t(), p);
                allWide = allWide && fitsWide(big[e]);
            };
            if (m.fits && cols == 2) { // both in one pass over the row
                Wide s0 = 0, s1 = 0;
                for (std::uint32_t at = m.start[i]; at < m.start[i + 1]; ++at) {
                    const Wide v = m.value[at].word();
                    s0 += v * static_cast<Wide>(x[m.column[at]]);
                    s1 += v * static_cast<Wide>(x[k + m.column[at]]);
                }
                take(0, s0);
                take(1, s1);
                continue;
            }
            for (std::uint32_t c = 0; c < cols; ++c) {
                const std::size_t e = static_cast<std::size_t>(c) * k + i;
                const mp_limb_t* xc = x + static_cast<std::size_t>(c) * k;
                if (m.fits) {
                    Wide sum = 0;
                    for (std::uint32_t at = m.start[i]; at < m.start[i + 1]; ++at)
                        sum += static_cast<Wide>(m.value[at].word()) *
                               static_cast<Wide>(xc[m.column[at]]);
                    take(c, sum);
                    continue;
                }
                term = 0;
                mpz_class digit;
                for (std::uint32_t at = m.start[i]; at < m.start[i + 1]; ++at) {
                    mpz_set_ui(digit.get_mpz_t(), xc[m.column[at]]);
                    m.value[at].addProductTo(term.get_mpz_t(), digit.get_mpz_t());
                }
                mpz_sub(big[e].get_mpz_t(), big[e].get_mpz_t(), term.get_mpz_t());
                mpz_divexact_ui(big[e].get_mpz_t(), big[e].get_mpz_t(), p);
                allWide = allWide && fitsWide(big[e]);
            }
        }
        if (!wide && allWide && m.fits) {
            wide = true;
            for (std::size_t e = 0; e < entries; ++e)
                small[e] = toWide(big[e]);
        }
        // Bounds are worst cases, often by far: a solution that fits half the digits so far
        // is tried, and kept once it satisfies the system.
        if (s + 1 == nextTry) {
            nextTry += 1 + nextTry / 4;
            if (earlyAnswer(m, digits.data(), made, p, power, rhs, team, out)) {
                stepCount += made;
                return out;
            }
        }
    }
    stepCount += made;

    // The digits as integers modulo p^steps, then each column over one common denominator.
    const mpz_class& modulus = power;
    mpz_class nBound = mpz_class(1) << nBits, dBound = mpz_class(1) << dBits;
    std::vector<mpz_class> lifted(entries);
    const bool shared = entries * steps > 100000 && worthRegion(entries * steps * 4);
#pragma omp parallel for schedule(static) if (shared)
    for (std::size_t e = 0; e < entries; ++e)
        fromDigits(lifted[e], digits.data(), steps, entries, e, p);
    ColumnReconstruction reconstruct(modulus, nBound, dBound);
    for (std::uint32_t c = 0; c < cols; ++c)
        if (!reconstruct(
                [&](std::size_t i) -> const mpz_class& {
                    return lifted[static_cast<std::size_t>(c) * k + i];
                },
                k, out.denominators[c], out.numerators[c])) {
            std::fprintf(stderr, "lrabench: rational reconstruction failed in an exact solve\n");
            std::abort();
        }
    return out;
}

#include "simplex/exact_row_update.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "simplex/simplex.h"
#include "simplex/textbook_row_update.h"

namespace {

// f(b, scratch) for every basic b, the rows cut into static blocks among the threads.
template <class F> void forEachBasicRow(ExactSimplex& e, F f) {
    e.refreshLists();
    const std::vector<std::uint32_t>& list = e.basicList;
    const long n = static_cast<long>(list.size());
#pragma omp parallel for schedule(static)
    for (long p = 0; p < n; ++p)
        f(list[p], ExactKind::threadScratch());
}

// floor(sqrt(product of the m largest squared norms, each taken as at least 1)).
mpz_class hadamardBound(const std::vector<mpz_class>& norms, std::size_t m) {
    std::vector<mpz_class> sorted(norms);
    std::sort(sorted.begin(), sorted.end(),
              [](const mpz_class& a, const mpz_class& b) { return a > b; });
    mpz_class product = 1;
    for (std::size_t i = 0; i < m && i < sorted.size(); ++i)
        if (sorted[i] > 1)
            product *= sorted[i];
    mpz_class bound;
    mpz_sqrt(bound.get_mpz_t(), product.get_mpz_t());
    return bound;
}

// v mod p in [0, p); a v smaller than p in size needs no division.
std::uint32_t residueOfLong(long v, std::uint32_t p) {
    const long modulus = static_cast<long>(p);
    const long m = (v < modulus && v > -modulus) ? v : v % modulus;
    return static_cast<std::uint32_t>(m < 0 ? m + modulus : m);
}

// q mod p, for a q whose denominator p does not divide.
std::uint32_t residueOfRational(const Rational& q, std::uint32_t p) {
    mpz_srcptr num = mpq_numref(q.get_mpq_t());
    mpz_srcptr den = mpq_denref(q.get_mpq_t());
    std::uint32_t n;
    if (mpz_fits_slong_p(num)) {
        n = residueOfLong(mpz_get_si(num), p);
    } else {
        n = residueOf(num, p);
    }
    if (mpz_cmp_ui(den, 1) == 0 || n == 0)
        return n;
    return mulMod(n, inverseMod(residueOf(den, p), p), p);
}

} // namespace

void ExactRowUpdate::addRow(ExactSimplex& e, std::uint32_t i, const Row& expr) {
    settle(e);
    if (e.basic.contains(i))
        known = false;
    for (const Rational& q : expr.coeffs)
        if (mpz_cmp_ui(mpq_denref(q.get_mpq_t()), 1) != 0)
            known = false;
    const std::uint32_t firstSlack = e.numVars - e.alphaCount;
    if (e.alphaRows && i < firstSlack)
        slackForm = false;
    for (std::uint32_t j = firstSlack; j < e.numVars && e.alphaRows; ++j)
        if (sgn(expr.coeffs[j]) != 0)
            slackForm = false;
    if (known) {
        // M gains the equation x_i - expr = 0.
        if (columnNorms.size() != e.numVars)
            columnNorms.assign(e.numVars, 0);
        mpz_class m;
        for (std::uint32_t j = 0; j < e.numVars; ++j) {
            m = (j == i ? 1 : 0) - expr.coeffs[j].get_num();
            columnNorms[j] += m * m;
        }
    }
    e.rows[i].coeffs = expr.coeffs;
    e.rows[i].names = expr.names;
}

void ExactRowUpdate::enter(ExactSimplex& e, std::uint32_t r, std::uint32_t c,
                           const EpsValue<Rational>* theta) {
    if (theta)
        e.shiftBasicValues(r, c, *theta);
    if (known && active && tableau.enter(r, c)) {
        freshRow[c] = freshAlpha[c] = 0;
        detStale = true;
        return;
    }
    // The first pivot on residues, or a prime divides this pivot element: (re)load, with
    // primes that divide neither delta nor the next determinant.
    settle(e);
    if (known) {
        // D' = |a| * D; a's denominator divides D.
        const Rational& a = e.rows[r].coeffs[c];
        mpz_srcptr den = mpq_denref(a.get_mpq_t());
        if (mpz_divisible_p(det.get_mpz_t(), den)) {
            mpz_class nextDet;
            mpz_divexact(nextDet.get_mpz_t(), det.get_mpz_t(), den);
            nextDet *= abs(a.get_num());
            if (load(e, nextDet)) {
                if (!tableau.enter(r, c)) {
                    std::fprintf(stderr,
                                 "lrabench: pivot element vanished modulo a chosen prime\n");
                    std::abort();
                }
                freshRow[c] = freshAlpha[c] = 0;
                detStale = true;
                return;
            }
        }
        known = false;
    }
    TextbookRowUpdate<ExactKind>().enter(e, r, c);
}

void ExactRowUpdate::eliminate(ExactSimplex& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                               const std::vector<std::uint32_t>& nonbasic,
                               const EpsValue<Rational>*, ExactScratch& scratch) {
    if (b == c)
        return;
    if (!active) {
        TextbookRowUpdate<ExactKind>().eliminate(e, b, r, c, nonbasic, scratch);
        return;
    }
    if (tableau.eliminate(b, r, c))
        freshRow[b] = freshAlpha[b] = 0;
}

bool ExactRowUpdate::load(ExactSimplex& e, const mpz_class& nextDet) {
    e.refreshLists();
    const std::vector<std::uint32_t>& list = e.basicList;
    const std::uint32_t alphaSlots = e.alphaRows && !slackForm ? e.alphaCount : 0;
    hadamard = hadamardBound(columnNorms, list.size());
    // 64 bits to spare let the basic values be summed in residues too (moveNonbasic).
    const mpz_class roomy = hadamard << valueHeadroom;
    const CrtBasis basis(choosePrimes(roomy, primeLimit, {det, nextDet}), hadamard);
    tableau.reset(e.numVars, list, alphaSlots, basis);
    const std::uint32_t primes = tableau.primeCount();
    for (std::uint32_t k = 0; k < primes; ++k)
        tableau.det[k] = residueOf(det.get_mpz_t(), basis.primes[k]);
    detSign = 1;
    detStale = false;

    // Every denominator must divide D (then no chosen prime divides it); otherwise the rows
    // are not what the bound was made for, and the tableau is dropped.
    std::atomic<bool> divisible = true;
    forEachBasicRow(e, [&](std::uint32_t b, ExactScratch&) {
        tableau.clearRow(b);
        auto put = [&](const Rational& q, std::uint32_t s) {
            if (sgn(q) == 0)
                return;
            mpq_srcptr z = q.get_mpq_t();
            const bool integral = mpz_cmp_ui(mpq_denref(z), 1) == 0;
            if (!integral && !mpz_divisible_p(det.get_mpz_t(), mpq_denref(z))) {
                divisible.store(false, std::memory_order_relaxed);
                return;
            }
            if (integral && mpz_fits_slong_p(mpq_numref(z))) {
                const long v = mpz_get_si(mpq_numref(z));
                for (std::uint32_t k = 0; k < primes; ++k)
                    tableau.rowOf(b, k)[s] = residueOfLong(v, basis.primes[k]);
                return;
            }
            for (std::uint32_t k = 0; k < primes; ++k)
                tableau.rowOf(b, k)[s] = residueOfRational(q, basis.primes[k]);
        };
        for (std::uint32_t j = 0; j < e.numVars; ++j)
            if (!e.basic.contains(j))
                put(e.rows[b].coeffs[j], tableau.slot[j]);
        for (std::uint32_t k = 0; k < alphaSlots; ++k)
            put((*e.alphaRows)[b].coeffs[k], tableau.nonbasicCount + k);
    });
    if (!divisible.load())
        return false;
    freshRow.assign(e.numVars, 0);
    freshAlpha.assign(e.numVars, 0);
    for (std::uint32_t b : list)
        freshRow[b] = freshAlpha[b] = 1;
    active = true;
    ++loads;
    return true;
}

void ExactRowUpdate::readDet(ExactScratch& scratch) const {
    if (!detStale)
        return;
    tableau.determinant(scratch.lifted.get_mpz_t(), scratch.residues);
    detSign = sgn(scratch.lifted);
    mpz_abs(det.get_mpz_t(), scratch.lifted.get_mpz_t());
    detStale = false;
}

// out = R / delta in lowest terms, with R the entry at slot s of b times delta.
void ExactRowUpdate::materialise(Rational& out, std::uint32_t b, std::uint32_t s,
                                 ExactScratch& scratch) const {
    mpz_ptr lifted = scratch.lifted.get_mpz_t();
    tableau.scaledEntry(lifted, b, s, scratch.residues);
    mpq_ptr q = out.get_mpq_t();
    if (mpz_sgn(lifted) == 0) {
        mpq_set_ui(q, 0, 1);
        return;
    }
    mpz_ptr g = scratch.gcd.get_mpz_t();
    mpz_gcd(g, lifted, det.get_mpz_t());
    mpz_divexact(mpq_numref(q), lifted, g);
    if (detSign < 0)
        mpz_neg(mpq_numref(q), mpq_numref(q));
    mpz_divexact(mpq_denref(q), det.get_mpz_t(), g);
}

void ExactRowUpdate::materialiseRow(const ExactSimplex& e, std::uint32_t b,
                                    ExactScratch& scratch) const {
    std::vector<Rational>& row = e.rows[b].coeffs;
    for (std::uint32_t j = 0; j < e.numVars; ++j) {
        if (e.basic.contains(j))
            ExactKind::setZero(row[j]);
        else
            materialise(row[j], b, tableau.slot[j], scratch);
    }
    freshRow[b] = 1;
}

void ExactRowUpdate::materialiseAlpha(const ExactSimplex& e, std::uint32_t b,
                                      ExactScratch& scratch) const {
    std::vector<Rational>& alpha = (*e.alphaRows)[b].coeffs;
    if (tableau.alphaCount != 0) {
        for (std::uint32_t k = 0; k < tableau.alphaCount; ++k)
            materialise(alpha[k], b, tableau.nonbasicCount + k, scratch);
    } else {
        const std::uint32_t firstSlack = e.numVars - e.alphaCount;
        for (std::uint32_t k = 0; k < e.alphaCount; ++k) {
            const std::uint32_t slack = firstSlack + k;
            if (slack == b) {
                mpq_set_ui(alpha[k].get_mpq_t(), 1, 1);
            } else if (e.basic.contains(slack)) {
                ExactKind::setZero(alpha[k]);
            } else {
                materialise(alpha[k], b, tableau.slot[slack], scratch);
                mpq_neg(alpha[k].get_mpq_t(), alpha[k].get_mpq_t());
            }
        }
    }
    freshAlpha[b] = 1;
}

const Rational& ExactRowUpdate::entry(const ExactSimplex& e, std::uint32_t b,
                                      std::uint32_t j) const {
    Rational& q = e.rows[b].coeffs[j];
    if (!active || freshRow[b] || !e.basic.contains(b))
        return q;
    if (e.basic.contains(j)) {
        ExactKind::setZero(q);
        return q;
    }
    ExactScratch& scratch = ExactKind::threadScratch();
    readDet(scratch);
    materialise(q, b, tableau.slot[j], scratch);
    return q;
}

bool ExactRowUpdate::mentions(const ExactSimplex& e, std::uint32_t b, std::uint32_t j) const {
    if (!active || freshRow[b] || !e.basic.contains(b))
        return sgn(e.rows[b].coeffs[j]) != 0;
    if (e.basic.contains(j))
        return false;
    return !tableau.isZero(b, tableau.slot[j]);
}

const ExactRowUpdate::Row& ExactRowUpdate::row(const ExactSimplex& e, std::uint32_t i) const {
    if (active && e.basic.contains(i) && !freshRow[i]) {
        ExactScratch& scratch = ExactKind::threadScratch();
        readDet(scratch);
        materialiseRow(e, i, scratch);
    }
    return e.rows[i];
}

const ExactRowUpdate::Row& ExactRowUpdate::alphaRow(const ExactSimplex& e, std::uint32_t i) const {
    if (active && e.basic.contains(i) && !freshAlpha[i]) {
        ExactScratch& scratch = ExactKind::threadScratch();
        readDet(scratch);
        materialiseAlpha(e, i, scratch);
    }
    return (*e.alphaRows)[i];
}

void ExactRowUpdate::settle(ExactSimplex& e) {
    if (!active)
        return;
    readDet(ExactKind::threadScratch());
    forEachBasicRow(e, [&](std::uint32_t b, ExactScratch& scratch) {
        if (!freshRow[b])
            materialiseRow(e, b, scratch);
        if (e.alphaRows && !freshAlpha[b])
            materialiseAlpha(e, b, scratch);
    });
    active = false;
}

// values[b] = sum_j rows[b][j] * values[j] over the nonbasic j. With R_j = rows[b][j] * delta
// and the integers V_j = values[j] * L over a common denominator L of each part,
//     values[b] = (sum_j R_j * V_j) / (delta * L),
// one gcd per part and row. |sum_j R_j * V_j| <= H * sum_j |V_j|; when the primes cover twice
// that, the sum is taken modulo each prime, as delta * sum_j (R_j / delta) * V_j, and lifted
// once; otherwise each R_j is lifted and the sum taken in integers.
void ExactRowUpdate::moveNonbasic(ExactSimplex& e, const std::vector<Move>& moves) {
    if (!active) {
        TextbookRowUpdate<ExactKind>().moveNonbasic(e, moves);
        return;
    }
    for (const Move& m : moves)
        e.values[m.first] = m.second;
    std::vector<std::uint32_t> slots;
    std::vector<const EpsValue<Rational>*> parts;
    mpz_class realDen = 1, epsDen = 1;
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j)) {
        const EpsValue<Rational>& v = e.values[j];
        if (sgn(v.real) == 0 && sgn(v.eps) == 0)
            continue;
        slots.push_back(tableau.slot[j]);
        parts.push_back(&v);
        mpz_lcm(realDen.get_mpz_t(), realDen.get_mpz_t(), mpq_denref(v.real.get_mpq_t()));
        mpz_lcm(epsDen.get_mpz_t(), epsDen.get_mpz_t(), mpq_denref(v.eps.get_mpq_t()));
    }
    const std::size_t count = slots.size();
    // V_j of both parts, and the bound on each sum.
    std::vector<mpz_class> realScaled(count), epsScaled(count);
    mpz_class realTotal = 0, epsTotal = 0;
    for (std::size_t t = 0; t < count; ++t) {
        realScaled[t] = realDen / parts[t]->real.get_den() * parts[t]->real.get_num();
        epsScaled[t] = epsDen / parts[t]->eps.get_den() * parts[t]->eps.get_num();
        realTotal += abs(realScaled[t]);
        epsTotal += abs(epsScaled[t]);
    }
    const mpz_class& product = tableau.crt.product;
    const bool inResidues =
        product > 2 * hadamard * realTotal + 1 && product > 2 * hadamard * epsTotal + 1;
    const std::uint32_t primes = tableau.primeCount();
    // V_j mod p_k with its Shoup factor, by prime, then term.
    std::vector<std::uint32_t> realMod, epsMod, realShoup, epsShoup;
    if (inResidues) {
        realMod.resize(primes * count);
        epsMod.resize(primes * count);
        realShoup.resize(primes * count);
        epsShoup.resize(primes * count);
        for (std::uint32_t k = 0; k < primes; ++k) {
            const std::uint32_t p = tableau.crt.primes[k];
            for (std::size_t t = 0; t < count; ++t) {
                const std::size_t at = k * count + t;
                realMod[at] = residueOf(realScaled[t].get_mpz_t(), p);
                epsMod[at] = residueOf(epsScaled[t].get_mpz_t(), p);
                realShoup[at] = shoupFactor(realMod[at], p);
                epsShoup[at] = shoupFactor(epsMod[at], p);
            }
        }
    }
    readDet(ExactKind::threadScratch());
    const mpz_class realBase = det * realDen, epsBase = det * epsDen;
    forEachBasicRow(e, [&](std::uint32_t b, ExactScratch& s) {
        if (inResidues) {
            std::vector<std::uint32_t>& sums = s.residues;
            sums.resize(2 * primes);
            for (std::uint32_t k = 0; k < primes; ++k) {
                const std::uint32_t prime = tableau.crt.primes[k];
                const std::uint32_t* row = tableau.rowOf(b, k);
                std::uint32_t real = 0, eps = 0;
                for (std::size_t t = 0; t < count; ++t) {
                    const std::size_t at = k * count + t;
                    const std::uint32_t x = row[slots[t]];
                    real = addMod(real, mulShoup(x, realMod[at], realShoup[at], prime), prime);
                    eps = addMod(eps, mulShoup(x, epsMod[at], epsShoup[at], prime), prime);
                }
                sums[k] = mulMod(real, tableau.det[k], prime);
                sums[primes + k] = mulMod(eps, tableau.det[k], prime);
            }
            tableau.crt.lift(s.sumReal.get_mpz_t(), sums.data(), 1);
            tableau.crt.lift(s.sumEps.get_mpz_t(), sums.data() + primes, 1);
        } else {
            mpz_set_ui(s.sumReal.get_mpz_t(), 0);
            mpz_set_ui(s.sumEps.get_mpz_t(), 0);
            for (std::size_t t = 0; t < count; ++t) {
                tableau.scaledEntry(s.lifted.get_mpz_t(), b, slots[t], s.residues);
                mpz_addmul(s.sumReal.get_mpz_t(), s.lifted.get_mpz_t(), realScaled[t].get_mpz_t());
                mpz_addmul(s.sumEps.get_mpz_t(), s.lifted.get_mpz_t(), epsScaled[t].get_mpz_t());
            }
        }
        auto put = [&](Rational& out, mpz_class& sum, const mpz_class& base) {
            mpq_ptr q = out.get_mpq_t();
            if (detSign < 0)
                mpz_neg(sum.get_mpz_t(), sum.get_mpz_t());
            mpz_swap(mpq_numref(q), sum.get_mpz_t());
            mpz_set(mpq_denref(q), base.get_mpz_t());
            mpq_canonicalize(q);
        };
        put(e.values[b].real, s.sumReal, realBase);
        put(e.values[b].eps, s.sumEps, epsBase);
    });
}

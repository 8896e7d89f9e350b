#include "simplex/exact_row_update.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "simplex/simplex.h"

namespace {

std::vector<std::uint32_t> basicList(const ExactSimplex& e) {
    std::vector<std::uint32_t> list;
    for (std::uint32_t b = e.basic.first(); b != e.numVars; b = e.basic.next(b))
        list.push_back(b);
    return list;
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

// q mod p, for a q whose denominator p does not divide.
std::uint32_t residueOfRational(const Rational& q, std::uint32_t p) {
    mpz_srcptr num = mpq_numref(q.get_mpq_t());
    mpz_srcptr den = mpq_denref(q.get_mpq_t());
    std::uint32_t n;
    if (mpz_fits_slong_p(num)) {
        long m = mpz_get_si(num) % static_cast<long>(p);
        n = static_cast<std::uint32_t>(m < 0 ? m + static_cast<long>(p) : m);
    } else {
        n = residueOf(num, p);
    }
    if (mpz_cmp_ui(den, 1) == 0 || n == 0)
        return n;
    return mulMod(n, inverseMod(residueOf(den, p), p), p);
}

// Whether every denominator of the basic rows divides d.
bool denominatorsDivide(const ExactSimplex& e, const std::vector<std::uint32_t>& list,
                        mpz_srcptr d) {
    for (std::uint32_t b : list) {
        for (const Rational& q : e.rows[b].coeffs)
            if (!mpz_divisible_p(d, mpq_denref(q.get_mpq_t())))
                return false;
        if (e.alphaRows)
            for (const Rational& q : (*e.alphaRows)[b].coeffs)
                if (!mpz_divisible_p(d, mpq_denref(q.get_mpq_t())))
                    return false;
    }
    return true;
}

}  // namespace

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

void ExactRowUpdate::enter(ExactSimplex& e, std::uint32_t r, std::uint32_t c) {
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
                    std::fprintf(stderr, "lrabench: pivot element vanished modulo a chosen prime\n");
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
                               ExactScratch& scratch) {
    if (!active) {
        TextbookRowUpdate<ExactKind>().eliminate(e, b, r, c, nonbasic, scratch);
        return;
    }
    if (tableau.eliminate(b, r, c))
        freshRow[b] = freshAlpha[b] = 0;
}

bool ExactRowUpdate::load(ExactSimplex& e, const mpz_class& nextDet) {
    const std::vector<std::uint32_t> list = basicList(e);
    if (!denominatorsDivide(e, list, det.get_mpz_t()))
        return false;
    const mpz_class bound = hadamardBound(columnNorms, list.size());
    const CrtBasis basis(choosePrimes(bound, primeLimit, {det, nextDet}), bound);
    const std::uint32_t alphaSlots = e.alphaRows && !slackForm ? e.alphaCount : 0;
    tableau.reset(e.numVars, list, alphaSlots, basis);
    const std::uint32_t primes = tableau.primeCount();
    for (std::uint32_t k = 0; k < primes; ++k)
        tableau.det[k] = residueOf(det.get_mpz_t(), basis.primes[k]);
    detSign = 1;
    detStale = false;

    const long n = static_cast<long>(list.size());
#pragma omp parallel for schedule(static)
    for (long p = 0; p < n; ++p) {
        const std::uint32_t b = list[p];
        auto put = [&](const Rational& q, std::uint32_t s) {
            if (sgn(q) == 0)
                return;
            for (std::uint32_t k = 0; k < primes; ++k)
                tableau.rowOf(b, k)[s] = residueOfRational(q, basis.primes[k]);
        };
        for (std::uint32_t j = 0; j < e.numVars; ++j)
            if (!e.basic.contains(j))
                put(e.rows[b].coeffs[j], tableau.slot[j]);
        for (std::uint32_t k = 0; k < alphaSlots; ++k)
            put((*e.alphaRows)[b].coeffs[k], tableau.nonbasicCount + k);
    }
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

const ExactRowUpdate::Row& ExactRowUpdate::alphaRow(const ExactSimplex& e,
                                                    std::uint32_t i) const {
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
    const std::vector<std::uint32_t> list = basicList(e);
    const long n = static_cast<long>(list.size());
#pragma omp parallel for schedule(static)
    for (long p = 0; p < n; ++p) {
        const std::uint32_t b = list[p];
        ExactScratch& scratch = ExactKind::threadScratch();
        if (!freshRow[b])
            materialiseRow(e, b, scratch);
        if (e.alphaRows && !freshAlpha[b])
            materialiseAlpha(e, b, scratch);
    }
    active = false;
}

// values[b] = sum_j rows[b][j] * values[j] over the nonbasic j. With R_j = rows[b][j] * delta
// and the integers V_j = values[j] * L over a common denominator L of each part,
//     values[b] = (sum_j R_j * V_j) / (delta * L),
// one gcd per part and row.
void ExactRowUpdate::moveNonbasic(ExactSimplex& e, const std::vector<Move>& moves) {
    if (!active) {
        TextbookRowUpdate<ExactKind>().moveNonbasic(e, moves);
        return;
    }
    for (const Move& m : moves)
        e.values[m.first] = m.second;
    std::vector<std::uint32_t> slots;
    std::vector<const Rational*> realParts, epsParts;
    mpz_class realDen = 1, epsDen = 1;
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j)) {
        const EpsValue<Rational>& v = e.values[j];
        if (sgn(v.real) == 0 && sgn(v.eps) == 0)
            continue;
        slots.push_back(tableau.slot[j]);
        realParts.push_back(&v.real);
        epsParts.push_back(&v.eps);
        mpz_lcm(realDen.get_mpz_t(), realDen.get_mpz_t(), mpq_denref(v.real.get_mpq_t()));
        mpz_lcm(epsDen.get_mpz_t(), epsDen.get_mpz_t(), mpq_denref(v.eps.get_mpq_t()));
    }
    // V_j for both parts.
    std::vector<mpz_class> realScaled(slots.size()), epsScaled(slots.size());
    for (std::size_t t = 0; t < slots.size(); ++t) {
        realScaled[t] = realDen / realParts[t]->get_den() * realParts[t]->get_num();
        epsScaled[t] = epsDen / epsParts[t]->get_den() * epsParts[t]->get_num();
    }
    readDet(ExactKind::threadScratch());
    mpz_class realBase = det * realDen, epsBase = det * epsDen;
    const std::vector<std::uint32_t> list = basicList(e);
    const long n = static_cast<long>(list.size());
#pragma omp parallel for schedule(static)
    for (long p = 0; p < n; ++p) {
        const std::uint32_t b = list[p];
        ExactScratch& s = ExactKind::threadScratch();
        mpz_set_ui(s.sumReal.get_mpz_t(), 0);
        mpz_set_ui(s.sumEps.get_mpz_t(), 0);
        for (std::size_t t = 0; t < slots.size(); ++t) {
            tableau.scaledEntry(s.lifted.get_mpz_t(), b, slots[t], s.residues);
            mpz_addmul(s.sumReal.get_mpz_t(), s.lifted.get_mpz_t(), realScaled[t].get_mpz_t());
            mpz_addmul(s.sumEps.get_mpz_t(), s.lifted.get_mpz_t(), epsScaled[t].get_mpz_t());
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
    }
}

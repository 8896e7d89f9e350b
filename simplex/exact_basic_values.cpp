// Basic values after nonbasic variables move wholesale (basis installation), recomputed from
// the residues instead of followed row by row.
//
// values[b] = sum_j rows[b][j] * values[j] over the nonbasic j, part by part (real, eps). With
// R_j = rows[b][j] * delta and the integers V_j = values[j] * L over a common denominator L
// of the part,
//     part of values[b] = (sum_j R_j * V_j) / (delta * L),
// one gcd per part and row. |sum_j R_j * V_j| <= H * sum_j |V_j|; when the primes cover twice
// that, the sum is taken modulo each prime, as delta * sum_j (R_j / delta) * V_j, and lifted
// once; otherwise each R_j is lifted and the sum taken in integers.
#include <array>

#include "simplex/engine.h"
#include "simplex/exact_row_update.h"
#include "simplex/row_blocks.h"
#include "simplex/textbook_row_update.h"

namespace {

constexpr std::array<Rational EpsValue<Rational>::*, 2> parts = {&EpsValue<Rational>::real,
                                                                 &EpsValue<Rational>::eps};

// One part of the moved values, scaled to integers over its common denominator.
struct ScaledPart {
    mpz_class denominator = 1;        // L
    std::vector<mpz_class> scaled;    // V_j, by term
    mpz_class total = 0;              // sum_j |V_j|
    std::vector<std::uint32_t> mod;   // V_j mod p_k, by prime, then term
    std::vector<std::uint32_t> shoup; // their Shoup factors
    mpz_class base;                   // delta * L

    void scale(const std::vector<const EpsValue<Rational>*>& values,
               Rational EpsValue<Rational>::*part) {
        for (const EpsValue<Rational>* v : values)
            mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(),
                    mpq_denref(((*v).*part).get_mpq_t()));
        scaled.resize(values.size());
        for (std::size_t t = 0; t < values.size(); ++t) {
            const Rational& q = (*values[t]).*part;
            scaled[t] = denominator / q.get_den() * q.get_num();
            total += abs(scaled[t]);
        }
    }

    void reduce(const CrtBasis& crt) {
        const std::size_t count = scaled.size();
        mod.resize(crt.primes.size() * count);
        shoup.resize(crt.primes.size() * count);
        for (std::size_t k = 0; k < crt.primes.size(); ++k) {
            const std::uint32_t p = crt.primes[k];
            for (std::size_t t = 0; t < count; ++t) {
                const std::size_t at = k * count + t;
                mod[at] = residueOf(scaled[t].get_mpz_t(), p);
                shoup[at] = shoupFactor(mod[at], p);
            }
        }
    }
};

// The terms of every basic value: the nonbasic variables away from zero, their slots and
// both parts scaled; summed in residues when the primes cover the bound on every sum.
struct Terms {
    std::vector<std::uint32_t> slots; // by term
    std::array<ScaledPart, 2> scaled; // by part
    bool inResidues = true;

    Terms(const ExactSimplex& e, const ResidueTableau& tableau, const mpz_class& hadamard,
          const mpz_class& det) {
        std::vector<const EpsValue<Rational>*> values;
        for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j)) {
            const EpsValue<Rational>& v = e.values[j];
            if (sgn(v.real) == 0 && sgn(v.eps) == 0)
                continue;
            slots.push_back(tableau.slot[j]);
            values.push_back(&v);
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            scaled[i].scale(values, parts[i]);
            inResidues = inResidues && tableau.crt.product > 2 * hadamard * scaled[i].total + 1;
        }
        for (ScaledPart& part : scaled) {
            if (inResidues)
                part.reduce(tableau.crt);
            part.base = det * part.denominator;
        }
    }

    // sums[i] = delta * (part i of the value of basic b) * L_i, one lift per part.
    void sumInResidues(const ResidueTableau& tableau, std::uint32_t b, ResidueScratch& s) const {
        const std::uint32_t primes = tableau.primeCount();
        const std::size_t count = slots.size();
        s.residues.resize(parts.size() * primes); // part i modulo prime k at i * primes + k
        for (std::uint32_t k = 0; k < primes; ++k) {
            const std::uint32_t p = tableau.crt.primes[k];
            const std::uint32_t* row = tableau.rowOf(b, k);
            std::array<std::uint32_t, 2> acc = {0, 0};
            for (std::size_t t = 0; t < count; ++t) {
                const std::size_t at = k * count + t;
                const std::uint32_t x = row[slots[t]];
                for (std::size_t i = 0; i < parts.size(); ++i)
                    acc[i] =
                        addMod(acc[i], mulShoup(x, scaled[i].mod[at], scaled[i].shoup[at], p), p);
            }
            for (std::size_t i = 0; i < parts.size(); ++i)
                s.residues[i * primes + k] = mulMod(acc[i], tableau.det[k], p);
        }
        for (std::size_t i = 0; i < parts.size(); ++i)
            tableau.crt.lift(s.sums[i].get_mpz_t(), s.residues.data() + i * primes);
    }

    // The same sums from every R_j lifted, in integers.
    void sumInIntegers(const ResidueTableau& tableau, std::uint32_t b, ResidueScratch& s) const {
        for (mpz_class& sum : s.sums)
            mpz_set_ui(sum.get_mpz_t(), 0);
        for (std::size_t t = 0; t < slots.size(); ++t) {
            tableau.scaledEntry(s.lifted.get_mpz_t(), b, slots[t], s.residues);
            for (std::size_t i = 0; i < parts.size(); ++i)
                mpz_addmul(s.sums[i].get_mpz_t(), s.lifted.get_mpz_t(),
                           scaled[i].scaled[t].get_mpz_t());
        }
    }
};

} // namespace

void ExactRowUpdate::moveNonbasic(ExactSimplex& e, const std::vector<Move>& moves) {
    if (!active) {
        TextbookRowUpdate<ExactKind>().moveNonbasic(e, moves);
        return;
    }
    for (const Move& m : moves)
        e.values[m.first] = m.second;
    readDet(ResidueScratch::ofThread());
    const Terms terms(e, tableau, hadamard, det);
    e.refreshLists();
    forEachRowInBlocks(e.basicList, [&](std::uint32_t b) {
        ResidueScratch& s = ResidueScratch::ofThread();
        if (terms.inResidues)
            terms.sumInResidues(tableau, b, s);
        else
            terms.sumInIntegers(tableau, b, s);
        for (std::size_t i = 0; i < parts.size(); ++i)
            toRational(e.values[b].*parts[i], s.sums[i], terms.scaled[i].base, s.gcd);
    });
}

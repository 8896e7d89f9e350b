/*
 * Does row arithmetic on residues modulo primes and rebuilds integers from them. Two loops,
 * compiled once per instruction set, do the row work; the first call of addMultiple or scaleMod
 * looks up the chosen variant and keeps its function pointer. choosePrimes picks primes whose
 * product covers a bound, a CrtBasis is built from such primes and the same bound, and lift then
 * combines one residue per prime into a signed integer. Both choosePrimes and the constructor
 * abort the process when the primes cannot cover the bound.
 */
#include "numbers/modular.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "numbers/word_modular.h"

std::uint32_t inverseMod(std::uint32_t x, std::uint32_t p) {
    return static_cast<std::uint32_t>(wordInverseMod(x, p));
}

std::uint32_t residueOf(mpz_srcptr z, std::uint32_t p) {
    // Floor division gives a non-negative residue for a negative z too: -3 modulo 7 is 4.
    return static_cast<std::uint32_t>(mpz_fdiv_ui(z, p));
}

namespace {

// The loops of every variant, written once and compiled into each under its instruction set.
// Entries are independent, so the compiler vectorises each loop to the set's width.
[[gnu::always_inline]] inline void addMultipleLoop(std::uint32_t* __restrict target,
                                                   const std::uint32_t* __restrict source,
                                                   std::uint32_t n, std::uint32_t y,
                                                   std::uint32_t yShoup, std::uint32_t p) {
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t x = source[i];
        // With p = 7, y = 5 and x = 3, yShoup is 3067833782, q is 2 and r is 15 - 14 = 1.
        std::uint32_t q =
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(yShoup) * x) >> 32);
        // Both products may wrap, yet their difference is exact, because it lies below 2p and so
        // below 2^32.
        std::uint32_t r = y * x - q * p;
        r = r >= p ? r - p : r;
        // Both terms are below p < 2^31, so the sum cannot wrap and one subtraction brings it back
        // into range.
        std::uint32_t t = target[i] + r;
        target[i] = t >= p ? t - p : t;
    }
}

[[gnu::always_inline]] inline void scaleLoop(std::uint32_t* __restrict row, std::uint32_t n,
                                             std::uint32_t y, std::uint32_t yShoup,
                                             std::uint32_t p) {
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t x = row[i];
        std::uint32_t q =
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(yShoup) * x) >> 32);
        std::uint32_t r = y * x - q * p;
        row[i] = r >= p ? r - p : r;
    }
}

// One variant per instruction set: the same two loops under the set's target attribute.
#define RESIDUE_KERNEL_VARIANT(suffix, attribute)                                                  \
    attribute void addMultiple##suffix(std::uint32_t* target, const std::uint32_t* source,         \
                                       std::uint32_t n, std::uint32_t y, std::uint32_t yShoup,     \
                                       std::uint32_t p) {                                          \
        addMultipleLoop(target, source, n, y, yShoup, p);                                          \
    }                                                                                              \
    attribute void scale##suffix(std::uint32_t* row, std::uint32_t n, std::uint32_t y,             \
                                 std::uint32_t yShoup, std::uint32_t p) {                          \
        scaleLoop(row, n, y, yShoup, p);                                                           \
    }                                                                                              \
    constexpr ResidueKernels kernels##suffix = {addMultiple##suffix, scale##suffix};

// The empty attribute leaves the build's baseline instruction set; standing outside the x86 guard,
// this variant exists on every platform.
RESIDUE_KERNEL_VARIANT(Scalar, )
#if defined(__x86_64__) || defined(__i386__)
RESIDUE_KERNEL_VARIANT(Avx2, __attribute__((target("avx2"))))
RESIDUE_KERNEL_VARIANT(Avx512, __attribute__((target("avx512f"))))
#endif

constexpr VariantList<ResidueKernelVariant> variants =
    VECTOR_VARIANTS(kernelsAvx512, kernelsAvx2, kernelsScalar);

} // namespace

std::vector<ResidueKernelVariant> supportedResidueKernels() { return supportedVariants(variants); }

const ResidueKernelVariant& chosenResidueKernels() {
    static const ResidueKernelVariant& chosen = widestVariant(variants);
    return chosen;
}

void addMultiple(std::uint32_t* target, const std::uint32_t* source, std::uint32_t n,
                 std::uint32_t y, std::uint32_t yShoup, std::uint32_t p) {
    // Initialised once, even when several threads arrive together; later calls go straight through
    // the pointer.
    static const auto code = chosenResidueKernels().code.addMultiple;
    code(target, source, n, y, yShoup, p);
}

void scaleMod(std::uint32_t* row, std::uint32_t n, std::uint32_t y, std::uint32_t yShoup,
              std::uint32_t p) {
    static const auto code = chosenResidueKernels().code.scaleMod;
    code(row, n, y, yShoup, p);
}

std::vector<std::uint32_t> choosePrimes(const mpz_class& bound, std::uint32_t limit,
                                        const std::vector<mpz_class>& avoid) {
    mpz_class target = 2 * bound + 1;
    mpz_class product = 1;
    std::vector<std::uint32_t> primes;
    const std::uint32_t top = limit < (1u << 31) ? limit : (1u << 31);
    // For bound 10 and limit 12 the target is 21: 11 is taken, then 7, and the product 77 ends the
    // search.
    for (std::uint32_t n = top - 1; product <= target; --n) {
        if (n < 3) {
            std::fprintf(stderr, "lrabench: too few primes below %u for a %zu-bit bound\n", limit,
                         mpz_sizeinbase(bound.get_mpz_t(), 2));
            std::abort();
        }
        if (!wordIsPrime(n))
            continue;
        bool divides = false;
        // Every prime divides zero, so a zero in avoid is passed over; otherwise it would reject
        // all candidates.
        for (const mpz_class& z : avoid)
            if (mpz_sgn(z.get_mpz_t()) != 0 && mpz_divisible_ui_p(z.get_mpz_t(), n))
                divides = true;
        if (divides)
            continue;
        primes.push_back(n);
        product *= n;
    }
    return primes;
}

CrtBasis::CrtBasis(const std::vector<std::uint32_t>& ps, const mpz_class& bound) : primes(ps) {
    product = 1;
    for (std::uint32_t p : primes)
        product *= p;
    // A prime set whose product does not exceed 2H + 1 cannot tell R from R - P.
    if (!(product > 2 * bound + 1)) {
        std::fprintf(stderr,
                     "lrabench: %zu primes of product %zu bits cannot hold integers of %zu bits\n",
                     primes.size(), mpz_sizeinbase(product.get_mpz_t(), 2),
                     mpz_sizeinbase(bound.get_mpz_t(), 2));
        std::abort();
    }
    half = product / 2;
    cofactors.resize(primes.size());
    weights.resize(primes.size());
    // The primes must be distinct, or a cofactor would be 0 modulo its prime and have no inverse.
    // For 5 and 7 the cofactors are 7 and 5, and both weights are 3.
    for (std::size_t i = 0; i < primes.size(); ++i) {
        cofactors[i] = product / primes[i];
        weights[i] = inverseMod(residueOf(cofactors[i].get_mpz_t(), primes[i]), primes[i]);
    }
}

// R = sum_i ((r_i * w_i) mod p_i) * (P / p_i), reduced modulo P into (-P/2, P/2].
void CrtBasis::lift(mpz_ptr out, const std::uint32_t* residues) const {
    mpz_set_ui(out, 0);
    for (std::size_t i = 0; i < primes.size(); ++i) {
        std::uint32_t r = residues[i];
        if (r != 0)
            mpz_addmul_ui(out, cofactors[i].get_mpz_t(), mulMod(r, weights[i], primes[i]));
    }
    // Every term is non-negative, so the remainder lies in [0, P), and values above half stand for
    // negative integers. With primes 5 and 7, residues 2 and 4 give 7 + 25 = 32, above 17, hence
    // -3.
    mpz_tdiv_r(out, out, product.get_mpz_t());
    if (mpz_cmp(out, half.get_mpz_t()) > 0)
        mpz_sub(out, out, product.get_mpz_t());
}

std::uint32_t residueOfRational(const mpq_class& q, std::uint32_t p) {
    mpz_srcptr num = mpq_numref(q.get_mpq_t());
    mpz_srcptr den = mpq_denref(q.get_mpq_t());
    const std::uint32_t n =
        mpz_fits_slong_p(num) ? residueOfLong(mpz_get_si(num), p) : residueOf(num, p);
    // An integer needs no inverse, and a numerator that is 0 modulo p gives 0 at once. Otherwise,
    // as for -1/3 modulo 7, the result is 6 * 5 = 30, hence 2.
    if (mpz_cmp_ui(den, 1) == 0 || n == 0)
        return n;
    return mulMod(n, inverseMod(residueOf(den, p), p), p);
}

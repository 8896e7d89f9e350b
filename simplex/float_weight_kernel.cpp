#include "simplex/float_weight_kernel.h"

#include <array>
#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FLOAT_WEIGHT_KERNEL_X86 1
#endif

// The update's two operations keep the operand order of the plain row kernel (source[k]
// first in the product, the product first in the sum), written as instructions on x86 so
// that the compiler cannot swap them; the squares and their sums involve no such choice.
namespace {

// p[k mod 8] of the order above, combined.
double combine(const double p[8]) {
    const double a = p[0] + p[4], b = p[1] + p[5], c = p[2] + p[6], d = p[3] + p[7];
    return (a + c) + (b + d);
}

double masked(double value, std::uint64_t mask) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) & mask);
}

double updated(double target, double y, double source) {
#ifdef FLOAT_WEIGHT_KERNEL_X86
    double value = source;
    asm("mulsd %1, %0" : "+x"(value) : "xm"(y));
    asm("addsd %1, %0" : "+x"(value) : "xm"(target));
    return value;
#else
    return source * y + target;
#endif
}

// Entries from k on, into the partial sums p.
double finishScalar(double* target, double y, const double* source, const std::uint64_t* mask,
                    std::uint32_t k, std::uint32_t count, double p[8]) {
    for (; k < count; ++k) {
        const double value = updated(target[k], y, source[k]);
        target[k] = value;
        p[k & 7] += masked(value * value, mask[k]);
    }
    return combine(p);
}

double weighScalar(double* target, double y, const double* source, const std::uint64_t* mask,
                   std::uint32_t count) {
    double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    return finishScalar(target, y, source, mask, 0, count, p);
}

// Entries of an unchanged row from k on, into the partial sums p.
double finishSquares(const double* row, const std::uint64_t* mask, std::uint32_t k,
                     std::uint32_t count, double p[8]) {
    for (; k < count; ++k)
        p[k & 7] += masked(row[k] * row[k], mask[k]);
    return combine(p);
}

double squaresScalar(const double* row, const std::uint64_t* mask, std::uint32_t count) {
    double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    return finishSquares(row, mask, 0, count, p);
}

#ifdef FLOAT_WEIGHT_KERNEL_X86

// Four entries' masked squares added to sum.
__attribute__((target("avx2"))) inline __m256d squaresFour(const double* row,
                                                           const std::uint64_t* mask, __m256d sum) {
    const __m256d value = _mm256_loadu_pd(row);
    const __m256d bits =
        _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)));
    return _mm256_add_pd(sum, _mm256_and_pd(_mm256_mul_pd(value, value), bits));
}

// Lanes k mod 8 = 0..3 in low and 4..7 in high, as weighAvx2; the tail is scalar.
__attribute__((target("avx2"))) double squaresAvx2(const double* row, const std::uint64_t* mask,
                                                   std::uint32_t count) {
    __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        low = squaresFour(row + k, mask + k, low);
        high = squaresFour(row + k + 4, mask + k + 4, high);
    }
    double p[8];
    _mm256_storeu_pd(p, low);
    _mm256_storeu_pd(p + 4, high);
    return finishSquares(row, mask, k, count, p);
}

// Lane k mod 8 in one register, as weighAvx512; the tail is scalar.
__attribute__((target("avx512f"))) double
squaresAvx512(const double* row, const std::uint64_t* mask, std::uint32_t count) {
    __m512d sum = _mm512_setzero_pd();
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m512d value = _mm512_loadu_pd(row + k);
        const __m512i bits = _mm512_loadu_si512(mask + k);
        const __m512i square = _mm512_castpd_si512(_mm512_mul_pd(value, value));
        sum = _mm512_add_pd(sum, _mm512_castsi512_pd(_mm512_and_si512(square, bits)));
    }
    double p[8];
    _mm512_storeu_pd(p, sum);
    return finishSquares(row, mask, k, count, p);
}

// Four updated entries from k on, their masked squares added to sum.
__attribute__((target("avx2"))) inline __m256d weighFour(double* target, __m256d factor,
                                                         const double* source,
                                                         const std::uint64_t* mask, __m256d sum) {
    __m256d value;
    asm("vmulpd %2, %1, %0" : "=x"(value) : "x"(_mm256_loadu_pd(source)), "xm"(factor));
    asm("vaddpd %2, %1, %0" : "=x"(value) : "x"(value), "xm"(_mm256_loadu_pd(target)));
    _mm256_storeu_pd(target, value);
    const __m256d bits =
        _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)));
    return _mm256_add_pd(sum, _mm256_and_pd(_mm256_mul_pd(value, value), bits));
}

// Eight entries a step, lanes k mod 8 = 0..3 in low and 4..7 in high; the tail is scalar.
__attribute__((target("avx2"))) double weighAvx2(double* target, double y, const double* source,
                                                 const std::uint64_t* mask, std::uint32_t count) {
    const __m256d factor = _mm256_set1_pd(y);
    __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        low = weighFour(target + k, factor, source + k, mask + k, low);
        high = weighFour(target + k + 4, factor, source + k + 4, mask + k + 4, high);
    }
    double p[8];
    _mm256_storeu_pd(p, low);
    _mm256_storeu_pd(p + 4, high);
    return finishScalar(target, y, source, mask, k, count, p);
}

// Eight entries a step in one register, lane k mod 8; the tail is scalar.
__attribute__((target("avx512f"))) double weighAvx512(double* target, double y,
                                                      const double* source,
                                                      const std::uint64_t* mask,
                                                      std::uint32_t count) {
    const __m512d factor = _mm512_set1_pd(y);
    __m512d sum = _mm512_setzero_pd();
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        __m512d value;
        asm("vmulpd %2, %1, %0" : "=v"(value) : "v"(_mm512_loadu_pd(source + k)), "vm"(factor));
        asm("vaddpd %2, %1, %0" : "=v"(value) : "v"(value), "v"(_mm512_loadu_pd(target + k)));
        _mm512_storeu_pd(target + k, value);
        const __m512i bits = _mm512_loadu_si512(mask + k);
        const __m512i square = _mm512_castpd_si512(_mm512_mul_pd(value, value));
        sum = _mm512_add_pd(sum, _mm512_castsi512_pd(_mm512_and_si512(square, bits)));
    }
    double p[8];
    _mm512_storeu_pd(p, sum);
    return finishScalar(target, y, source, mask, k, count, p);
}

#endif

constexpr VariantList<FloatWeightKernel> variants =
    VECTOR_VARIANTS(weighAvx512, weighAvx2, weighScalar);
constexpr VariantList<FloatSquaresKernel> squaresVariants =
    VECTOR_VARIANTS(squaresAvx512, squaresAvx2, squaresScalar);

} // namespace

std::vector<FloatWeightKernel> supportedFloatWeightKernels() { return supportedVariants(variants); }

const FloatWeightKernel& chosenFloatWeightKernel() {
    static const FloatWeightKernel& chosen = widestVariant(variants);
    return chosen;
}

double addMultipleWeighed(double* target, double y, const double* source, const std::uint64_t* mask,
                          std::uint32_t count) {
    static const auto code = chosenFloatWeightKernel().code;
    return code(target, y, source, mask, count);
}

std::vector<FloatSquaresKernel> supportedFloatSquaresKernels() {
    return supportedVariants(squaresVariants);
}

const FloatSquaresKernel& chosenFloatSquaresKernel() {
    static const FloatSquaresKernel& chosen = widestVariant(squaresVariants);
    return chosen;
}

double maskedSquares(const double* row, const std::uint64_t* mask, std::uint32_t count) {
    static const auto code = chosenFloatSquaresKernel().code;
    return code(row, mask, count);
}

double maskedSquaresAt(const double* row, const std::uint64_t* mask, const std::uint32_t* slots,
                       std::uint32_t count) {
    double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t k = slots[i];
        p[k & 7] += masked(row[k] * row[k], mask[k]);
    }
    return combine(p);
}

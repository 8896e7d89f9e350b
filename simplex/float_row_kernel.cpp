#include "simplex/float_row_kernel.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FLOAT_ROW_KERNEL_X86 1
#endif

// When both operands of an x86 multiply or add are NaN, the result is the first source
// operand's NaN, and NaNs of either sign occur here (a negated NaN changes sign; a dump
// prints the sign). The compiler may swap the operands of a commutative operation, so on x86
// the two operations are written as instructions with their operands in the fixed order:
// source[k] first in the product, the product first in the sum.
namespace {

#ifdef FLOAT_ROW_KERNEL_X86

void addScalar(double* target, double y, const double* source, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k) {
        double value = source[k];
        asm("mulsd %1, %0" : "+x"(value) : "xm"(y));
        asm("addsd %1, %0" : "+x"(value) : "xm"(target[k]));
        target[k] = value;
    }
}

// Four entries at a time; the last count % 4 go through the scalar loop.
__attribute__((target("avx2"))) void addAvx2(double* target, double y, const double* source,
                                             std::uint32_t count) {
    const __m256d factor = _mm256_set1_pd(y);
    std::uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        __m256d sum;
        asm("vmulpd %2, %1, %0" : "=x"(sum) : "x"(_mm256_loadu_pd(source + k)), "xm"(factor));
        asm("vaddpd %2, %1, %0" : "=x"(sum) : "x"(sum), "xm"(_mm256_loadu_pd(target + k)));
        _mm256_storeu_pd(target + k, sum);
    }
    addScalar(target + k, y, source + k, count - k);
}

// Eight entries through a lane mask: only the selected lanes are loaded and stored.
__attribute__((target("avx512f"))) inline void addEight(double* target, __m512d factor,
                                                        const double* source, __mmask8 lanes) {
    __m512d sum;
    asm("vmulpd %2, %1, %0" : "=v"(sum) : "v"(_mm512_maskz_loadu_pd(lanes, source)), "vm"(factor));
    asm("vaddpd %2, %1, %0" : "=v"(sum) : "v"(sum), "v"(_mm512_maskz_loadu_pd(lanes, target)));
    _mm512_mask_storeu_pd(target, lanes, sum);
}

// Eight entries at a time; the last count % 8 take one step under a shorter mask.
__attribute__((target("avx512f"))) void addAvx512(double* target, double y, const double* source,
                                                  std::uint32_t count) {
    const __m512d factor = _mm512_set1_pd(y);
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8)
        addEight(target + k, factor, source + k, 0xff);
    if (k != count)
        addEight(target + k, factor, source + k, static_cast<__mmask8>((1u << (count - k)) - 1));
}

#else

void addScalar(double* target, double y, const double* source, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
        target[k] = source[k] * y + target[k];
}

#endif

constexpr VariantList<FloatRowKernel> variants = VECTOR_VARIANTS(addAvx512, addAvx2, addScalar);

} // namespace

std::vector<FloatRowKernel> supportedFloatRowKernels() { return supportedVariants(variants); }

const FloatRowKernel& chosenFloatRowKernel() {
    static const FloatRowKernel& chosen = widestVariant(variants);
    return chosen;
}

void addMultiple(double* target, double y, const double* source, std::uint32_t count) {
    static const auto code = chosenFloatRowKernel().code;
    code(target, y, source, count);
}

void addMultipleAt(double* target, double y, const double* source, const std::uint32_t* slots,
                   std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t k = slots[i];
#ifdef FLOAT_ROW_KERNEL_X86
        double value = source[k];
        asm("mulsd %1, %0" : "+x"(value) : "xm"(y));
        asm("addsd %1, %0" : "+x"(value) : "xm"(target[k]));
        target[k] = value;
#else
        target[k] = source[k] * y + target[k];
#endif
    }
}

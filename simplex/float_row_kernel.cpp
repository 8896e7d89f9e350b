#include "simplex/float_row_kernel.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FLOAT_ROW_KERNEL_X86 1
#endif

// When both operands of an x86 multiply or add are NaN, the result is the first source
// operand's NaN, and NaNs of either sign occur here (a negated NaN changes sign; a dump
// prints the sign). The compiler may swap the operands of a commutative operation, so on x86
// the two operations are written as instructions with their operands in the fixed order:
// source[j] first in the product, the product first in the sum.
namespace {

#ifdef FLOAT_ROW_KERNEL_X86

void addScalar(double* target, double y, const double* source, const PivotColumns& columns) {
    for (std::uint32_t j : columns) {
        double value = source[j];
        asm("mulsd %1, %0" : "+x"(value) : "xm"(y));
        asm("addsd %1, %0" : "+x"(value) : "xm"(target[j]));
        target[j] = value;
    }
}

// The stretch of a row from the first to the last of the columns, which the vector variants
// sweep: count entries from target, source and columns on (none when there are no columns).
struct Stretch {
    double* target;
    const double* source;
    const unsigned char* columns;
    std::uint32_t count;
};

inline Stretch stretchOf(double* target, const double* source, const PivotColumns& selection) {
    if (selection.list->empty())
        return {target, source, selection.flags, 0};
    const std::uint32_t from = selection.list->front();
    return {target + from, source + from, selection.flags + from,
            selection.list->back() + 1 - from};
}

// Four entries: a lane outside the selection gets its old bits back from the blend.
__attribute__((target("avx2"))) inline void
addWhereFour(double* target, __m256d factor, const double* source, std::uint32_t flags) {
    const __m256i wide = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(static_cast<int>(flags)));
    const __m256d unselected =
        _mm256_castsi256_pd(_mm256_cmpeq_epi64(wide, _mm256_setzero_si256()));
    const __m256d old = _mm256_loadu_pd(target);
    __m256d sum;
    asm("vmulpd %2, %1, %0" : "=x"(sum) : "x"(_mm256_loadu_pd(source)), "xm"(factor));
    asm("vaddpd %2, %1, %0" : "=x"(sum) : "x"(sum), "xm"(old));
    _mm256_storeu_pd(target, _mm256_blendv_pd(sum, old, unselected));
}

// Groups of four unselected columns are skipped; the last count % 4 entries go through a
// zero-padded copy.
__attribute__((target("avx2"))) void addWhereAvx2(double* row, double y, const double* entering,
                                                  const PivotColumns& selection) {
    const auto [target, source, columns, count] = stretchOf(row, entering, selection);
    const __m256d factor = _mm256_set1_pd(y);
    std::uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        std::uint32_t flags;
        std::memcpy(&flags, columns + j, sizeof flags);
        if (flags != 0)
            addWhereFour(target + j, factor, source + j, flags);
    }
    if (j == count)
        return;
    double targetTail[4] = {}, sourceTail[4] = {};
    std::uint32_t flags = 0;
    const std::uint32_t rest = count - j;
    std::memcpy(targetTail, target + j, rest * sizeof(double));
    std::memcpy(sourceTail, source + j, rest * sizeof(double));
    std::memcpy(&flags, columns + j, rest);
    addWhereFour(targetTail, factor, sourceTail, flags);
    std::memcpy(target + j, targetTail, rest * sizeof(double));
}

// Eight entries through a lane mask: only selected lanes are loaded and stored.
__attribute__((target("avx512f"))) inline void
addWhereEight(double* target, __m512d factor, const double* source, std::uint64_t flags) {
    const __m512i wide =
        _mm512_maskz_cvtepu8_epi64(0xff, _mm_cvtsi64_si128(static_cast<long long>(flags)));
    const __mmask8 selected = _mm512_test_epi64_mask(wide, wide);
    __m512d sum;
    asm("vmulpd %2, %1, %0"
        : "=v"(sum)
        : "v"(_mm512_maskz_loadu_pd(selected, source)), "vm"(factor));
    asm("vaddpd %2, %1, %0" : "=v"(sum) : "v"(sum), "v"(_mm512_maskz_loadu_pd(selected, target)));
    _mm512_mask_storeu_pd(target, selected, sum);
}

// Groups of eight unselected columns are skipped; the last count % 8 entries take one more
// step, whose flags leave out the lanes past count.
__attribute__((target("avx512f"))) void
addWhereAvx512(double* row, double y, const double* entering, const PivotColumns& selection) {
    const auto [target, source, columns, count] = stretchOf(row, entering, selection);
    const __m512d factor = _mm512_set1_pd(y);
    std::uint32_t j = 0;
    for (; j + 8 <= count; j += 8) {
        std::uint64_t flags;
        std::memcpy(&flags, columns + j, sizeof flags);
        if (flags != 0)
            addWhereEight(target + j, factor, source + j, flags);
    }
    std::uint64_t flags = 0;
    std::memcpy(&flags, columns + j, count - j);
    if (flags != 0)
        addWhereEight(target + j, factor, source + j, flags);
}

#else

void addScalar(double* target, double y, const double* source, const PivotColumns& columns) {
    for (std::uint32_t j : columns)
        target[j] = source[j] * y + target[j];
}

#endif

std::vector<FloatRowKernel> supported() {
    std::vector<FloatRowKernel> kernels;
#ifdef FLOAT_ROW_KERNEL_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        kernels.push_back({"avx512f", addWhereAvx512});
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back({"avx2", addWhereAvx2});
#endif
    kernels.push_back({"scalar", addScalar});
    return kernels;
}

using AddMultiple = decltype(FloatRowKernel::addMultiple);

void chooseAndAdd(double* target, double y, const double* source, const PivotColumns& columns);

// The variant of every update after the first; every thread that gets here first stores the
// same choice.
std::atomic<AddMultiple> chosen{chooseAndAdd};

void chooseAndAdd(double* target, double y, const double* source, const PivotColumns& columns) {
    const AddMultiple variant = supported().front().addMultiple;
    chosen.store(variant, std::memory_order_relaxed);
    variant(target, y, source, columns);
}

} // namespace

std::vector<FloatRowKernel> supportedFloatRowKernels() { return supported(); }

void addMultipleAt(double* target, double y, const double* source, const PivotColumns& columns) {
    chosen.load(std::memory_order_relaxed)(target, y, source, columns);
}

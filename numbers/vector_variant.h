// The vector variants of a kernel, and the one rule that picks among them.
//
// A kernel is compiled once per instruction set it has a variant for, and lists its variants
// widest first, the last one plain scalar code that every processor runs. The variant a
// kernel uses is the first one of its list that this processor runs. The others stay
// reachable by the list, so a test can run every variant the processor has and compare them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The instruction sets a kernel may have a variant for, widest first.
enum class InstructionSet { avx512f, avx2, scalar };

// The set's name as a target attribute spells it; "scalar" for plain code.
const char* nameOf(InstructionSet set);

// Whether this processor runs code built for set: asked of the processor on x86; elsewhere
// only scalar code runs.
bool processorRuns(InstructionSet set);

// One variant of a kernel: the instruction set it needs and its code (a function pointer, or
// a struct of them for kernels that are chosen together).
template <class Code> struct VectorVariant {
    InstructionSet set; // what the code needs of the processor
    Code code;          // the variant's entry points
    const char* name() const { return nameOf(set); }
};

// A kernel's list of variants, widest first: one per instruction set on x86, where the vector
// variants are compiled, and the scalar one alone elsewhere. A kernel writes its list as
// VECTOR_VARIANTS(avx512f code, avx2 code, scalar code); off x86 the preprocessor drops the
// names of the two vector codes, which are not compiled there.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr std::size_t variantCount = 3;
template <class Code>
constexpr std::array<VectorVariant<Code>, variantCount> variantList(Code avx512f, Code avx2,
                                                                    Code scalar) {
    return {{{InstructionSet::avx512f, avx512f},
             {InstructionSet::avx2, avx2},
             {InstructionSet::scalar, scalar}}};
}
#define VECTOR_VARIANTS(avx512fCode, avx2Code, scalarCode)                                         \
    variantList(avx512fCode, avx2Code, scalarCode)
#else
inline constexpr std::size_t variantCount = 1;
template <class Code>
constexpr std::array<VectorVariant<Code>, variantCount> variantList(Code scalar) {
    return {{{InstructionSet::scalar, scalar}}};
}
#define VECTOR_VARIANTS(avx512fCode, avx2Code, scalarCode) variantList(scalarCode)
#endif
template <class Variant> using VariantList = std::array<Variant, variantCount>;

// The variants of a kernel's list, widest first, that this processor runs.
template <class Code, std::size_t N>
std::vector<VectorVariant<Code>> supportedVariants(const std::array<VectorVariant<Code>, N>& all) {
    std::vector<VectorVariant<Code>> supported;
    for (const VectorVariant<Code>& variant : all)
        if (processorRuns(variant.set))
            supported.push_back(variant);
    return supported;
}

// The widest variant of a kernel's list that this processor runs. A kernel keeps the answer
// from its first call (in a function-local static) and uses it from then on.
template <class Code, std::size_t N>
const VectorVariant<Code>& widestVariant(const std::array<VectorVariant<Code>, N>& all) {
    for (const VectorVariant<Code>& variant : all)
        if (processorRuns(variant.set))
            return variant;
    std::fprintf(stderr, "lrabench: a kernel has no variant this processor runs\n");
    std::abort();
}

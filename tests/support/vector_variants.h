// What a kernel's choice of vector variant must be on this processor, worked out here from
// the processor's own answers and not through numbers/vector_variant.
//
//   expectWidestVariants(supported, chosen)   the kernel lists exactly the instruction sets
//                                             this processor runs, widest first, and uses
//                                             the first of them
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The instruction sets with variants that this processor runs, widest first.
inline std::vector<std::string> processorInstructionSets() {
    std::vector<std::string> sets;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        sets.push_back("avx512f");
    if (__builtin_cpu_supports("avx2"))
        sets.push_back("avx2");
#endif
    sets.push_back("scalar");
    return sets;
}

template <class Variant>
void expectWidestVariants(const std::vector<Variant>& supported, const Variant& chosen) {
    const std::vector<std::string> expected = processorInstructionSets();
    std::vector<std::string> names;
    for (const Variant& variant : supported)
        names.push_back(variant.name());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(std::string(chosen.name()), expected.front());
}

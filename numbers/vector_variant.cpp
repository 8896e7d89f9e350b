/*
 * Names an instruction set and asks at run time whether the processor has it; scalar is answered
 * before any question, so it holds on every platform.
 */
#include "numbers/vector_variant.h"

const char* nameOf(InstructionSet set) {
    switch (set) {
    case InstructionSet::avx512f:
        return "avx512f";
    case InstructionSet::avx2:
        return "avx2";
    case InstructionSet::scalar:
        break;
    }
    // Scalar breaks to here, so a value outside the enumerators also gets a string.
    return "scalar";
}

bool processorRuns(InstructionSet set) {
    if (set == InstructionSet::scalar)
        return true;
#if defined(__x86_64__) || defined(__i386__)
    // Needed before the first question when a constructor asks before main; cheap after.
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::avx512f:
        return __builtin_cpu_supports("avx512f");
    case InstructionSet::avx2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::scalar:
        break;
    }
#endif
    return false;
}

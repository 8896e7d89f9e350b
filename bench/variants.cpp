// lrabench-variants
//
// The vector variant each kernel runs on this processor, and the ones it could run, one line
// a kernel, for the build note of a benchmark run:
//     float row kernel: avx512f (supported: avx512f avx2 scalar)
#include <cstdio>
#include <string>
#include <vector>

#include "numbers/modular.h"
#include "simplex/float_row_kernel.h"
#include "simplex/float_weight_kernel.h"

namespace {

template <class Variant>
void print(const char* kernel, const std::vector<Variant>& supported, const Variant& chosen) {
    std::string names;
    for (const Variant& variant : supported)
        names += std::string(names.empty() ? "" : " ") + variant.name();
    std::printf("%s: %s (supported: %s)\n", kernel, chosen.name(), names.c_str());
}

} // namespace

int main() {
    print("float row kernel", supportedFloatRowKernels(), chosenFloatRowKernel());
    print("float weight kernel", supportedFloatWeightKernels(), chosenFloatWeightKernel());
    print("residue kernels", supportedResidueKernels(), chosenResidueKernels());
    return 0;
}

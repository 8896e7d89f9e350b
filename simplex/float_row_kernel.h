// The float engine's row update over a stretch of contiguous entries:
//     target[k] <- target[k] + y * source[k]   for k in [0, count),
// every entry by one IEEE double multiply and then one add, as the scalar loop computes it
// (the product is source[k] * y, the sum product + target[k], which fixes the NaN that wins
// when both operands are NaN). The vector variants take whole vectors of entries and finish
// with a short one; none touches an entry past count. The widest variant the processor
// runs is chosen once, on the first update.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/vector_variant.h"

// One variant of the update.
using FloatRowKernel =
    VectorVariant<void (*)(double* target, double y, const double* source, std::uint32_t count)>;

// The variants this processor runs, widest first; the last one is plain scalar code.
std::vector<FloatRowKernel> supportedFloatRowKernels();

// The variant every update uses.
const FloatRowKernel& chosenFloatRowKernel();

// The update by the chosen variant.
void addMultiple(double* target, double y, const double* source, std::uint32_t count);

// The same update at the listed entries only, target[k] <- target[k] + y * source[k] for k in
// slots[0 .. count), each by the same two operations as every variant; entries not listed
// keep their bits.
void addMultipleAt(double* target, double y, const double* source, const std::uint32_t* slots,
                   std::uint32_t count);

// The float engine's row update at the nonbasic columns of a pivot:
//     target[j] <- target[j] + y * source[j]   for j in columns,
// every entry by one IEEE double multiply and then one add, as the scalar loop computes it
// (the product is source[j] * y, the sum product + target[j], which fixes the NaN that wins
// when both operands are NaN); every other entry keeps its bits. The vector variants sweep
// the row from the first to the last of the columns and store only the selected lanes; the
// scalar one walks the list. The widest variant the processor supports is chosen once, on
// the first update.
#pragma once

#include <cstdint>
#include <vector>

#include "simplex/pivot_columns.h"

// One variant of the update, named after the instruction set it needs.
struct FloatRowKernel {
    const char* name;
    void (*addMultiple)(double* target, double y, const double* source,
                        const PivotColumns& columns);
};

// The variants this processor runs, widest first; the last one is plain scalar code.
std::vector<FloatRowKernel> supportedFloatRowKernels();

// The update by the widest supported variant.
void addMultipleAt(double* target, double y, const double* source, const PivotColumns& columns);

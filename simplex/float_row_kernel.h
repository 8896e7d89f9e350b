// The float engine's row update over a contiguous stretch of a dense row:
//     target[j] <- target[j] + y * source[j]   for every j with columns[j] != 0,
// every entry by one IEEE double multiply and then one add, as the scalar loop computes it
// (the product is source[j] * y, the sum product + target[j], which fixes the NaN that wins
// when both operands are NaN). Entries with columns[j] == 0 keep their bits. Each variant
// sweeps the whole stretch with vector loads and writes only the selected lanes, so it gives
// the scalar loop's result at every entry; the widest variant the processor supports is
// chosen once, on the first update.
#pragma once

#include <cstdint>
#include <vector>

// One variant of the update, named after the instruction set it needs.
struct FloatRowKernel {
    const char* name;
    void (*addMultipleWhere)(double* target, double y, const double* source,
                             const unsigned char* columns, std::uint32_t count);
};

// The variants this processor runs, widest first; the last one is plain scalar code.
std::vector<FloatRowKernel> supportedFloatRowKernels();

// The update for j in 0 .. count-1 with columns[j] != 0, by the widest supported variant.
void addMultipleWhere(double* target, double y, const double* source, const unsigned char* columns,
                      std::uint32_t count);

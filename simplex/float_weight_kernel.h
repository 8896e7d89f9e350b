// The float row update with the row's weight for the steepest-edge rule summed in the same
// sweep:
//     target[k] <- target[k] + y * source[k]   for k in [0, count), bit for bit as
//                                              addMultiple computes it, and
//     returned:   the sum over k of target[k]^2 where mask[k] has every bit set (slots
//                 whose mask is 0 add nothing, whatever their entry).
// The sum is taken in one fixed order in every variant, so that the weights, and with them
// the pivots chosen, are the same on every processor: eight partial sums p[k mod 8], each
// adding its terms in ascending k, then (p0 + p4) + (p2 + p6) and (p1 + p5) + (p3 + p7), and
// the sum of those two. maskedSquares sums an unchanged row the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/vector_variant.h"

// One variant of the weighed update.
using FloatWeightKernel = VectorVariant<double (*)(double* target, double y, const double* source,
                                                   const std::uint64_t* mask, std::uint32_t count)>;

// The variants this processor runs, widest first; the last one is plain scalar code.
std::vector<FloatWeightKernel> supportedFloatWeightKernels();

// The variant every weighed update uses.
const FloatWeightKernel& chosenFloatWeightKernel();

// The weighed update by the chosen variant.
double addMultipleWeighed(double* target, double y, const double* source, const std::uint64_t* mask,
                          std::uint32_t count);

// One variant of the sum of an unchanged row's masked squares.
using FloatSquaresKernel =
    VectorVariant<double (*)(const double* row, const std::uint64_t* mask, std::uint32_t count)>;

// The variants of the sum this processor runs, widest first; the last one is scalar code.
std::vector<FloatSquaresKernel> supportedFloatSquaresKernels();

// The variant every sum of an unchanged row uses.
const FloatSquaresKernel& chosenFloatSquaresKernel();

// The sum over k of row[k]^2 where mask[k] has every bit set, in the order above, by the
// chosen variant.
double maskedSquares(const double* row, const std::uint64_t* mask, std::uint32_t count);

// The same sum over the slots listed (ascending), where every entry of the row at a slot not
// listed is a zero: those add +0.0 to their partial sum, so the result has the same bits.
double maskedSquaresAt(const double* row, const std::uint64_t* mask, const std::uint32_t* slots,
                       std::uint32_t count);

// The float row update, bit for bit: every variant of the kernel, and the float engine's
// pivot on generated tableaus, against a scalar rule written here. The rule is what the
// scalar engine has always computed on x86: product = source[j] * y, then product +
// target[j], where an operation with two NaN operands gives its first operand's NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "problem/problem.h"
#include "simplex/float_row_kernel.h"
#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/vector_variants.h"

namespace {

std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double fromBits(std::uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// A NaN operand comes out quiet: the top bit of its fraction set, sign and payload kept.
double quieted(double d) { return fromBits(bitsOf(d) | (std::uint64_t{1} << 51)); }

double product(double first, double second) {
    if (std::isnan(first))
        return quieted(first);
    if (std::isnan(second))
        return quieted(second);
    return first * second;
}

double sum(double first, double second) {
    if (std::isnan(first))
        return quieted(first);
    if (std::isnan(second))
        return quieted(second);
    return first + second;
}

double updated(double target, double y, double source) { return sum(product(source, y), target); }

// Plain values and everything IEEE has at its edges: signed zeros, infinities, subnormals,
// values whose products overflow or underflow, and NaNs of both signs with two payloads.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const std::vector<double> specials = {0.0,
                                      -0.0,
                                      1.0,
                                      -3.5,
                                      1.0 / 3.0,
                                      inf,
                                      -inf,
                                      nan,
                                      -nan,
                                      fromBits(0x7ff8000000000abcULL),
                                      fromBits(0xfff8000000000defULL),
                                      std::numeric_limits<double>::denorm_min(),
                                      -std::numeric_limits<double>::min(),
                                      1e300,
                                      -1e300,
                                      1e-300};

struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    double value() {
        const std::uint32_t pick = next() % 4;
        if (pick == 0)
            return specials[next() % specials.size()];
        return (static_cast<double>(next()) - 2147483648.0) / static_cast<double>(next() | 1);
    }
};

// Every variant on stretches of every length up to a few vector widths past a full group,
// starting at every alignment, with operands drawn from the specials; the entries around
// the stretch must keep their bits.
TEST(FloatRowKernel, EveryVariantFollowsTheScalarRuleBitForBit) {
    const auto kernels = supportedFloatRowKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(std::string(kernels.back().name()), "scalar");
    Lcg rng{7};
    for (const FloatRowKernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name());
        for (std::uint32_t count = 0; count <= 35; ++count)
            for (std::uint32_t offset = 0; offset < 4; ++offset) {
                const std::uint32_t size = count + offset + 9;
                std::vector<double> target(size), source(size);
                for (std::uint32_t k = 0; k < size; ++k) {
                    target[k] = rng.value();
                    source[k] = rng.value();
                }
                const double y = rng.value();
                const std::vector<double> before = target;
                kernel.code(target.data() + offset, y, source.data() + offset, count);
                for (std::uint32_t k = 0; k < size; ++k) {
                    const bool inside = k >= offset && k < offset + count;
                    const double expected = inside ? updated(before[k], y, source[k]) : before[k];
                    ASSERT_EQ(bitsOf(target[k]), bitsOf(expected))
                        << "count " << count << " offset " << offset << " entry " << k << ": "
                        << before[k] << " + " << y << " * " << source[k];
                }
            }
    }
}

// The updates of the engine run the widest variant that this processor has.
TEST(FloatRowKernel, TheChosenVariantIsTheWidestTheProcessorRuns) {
    expectWidestVariants(supportedFloatRowKernels(), chosenFloatRowKernel());
}

// Two NaN operands, one case each way: the rule decides which NaN survives.
TEST(FloatRowKernel, TheFirstOperandsNaNSurvives) {
    const double negative = -nan, positive = nan;
    ASSERT_TRUE(std::signbit(negative));
    ASSERT_FALSE(std::signbit(positive));
    struct Case {
        const char* name;
        double target, y, source;
        bool negativeResult;
    } cases[] = {
        {"NaN product over NaN target", negative, 2.0, positive, false},
        {"NaN product over NaN target, signs swapped", positive, 2.0, negative, true},
        {"source NaN over NaN y", 1.0, negative, positive, false},
        {"source NaN over NaN y, signs swapped", 1.0, positive, negative, true},
    };
    for (const FloatRowKernel& kernel : supportedFloatRowKernels())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name()) + ": " + c.name);
            for (std::uint32_t count : {1u, 8u, 13u}) { // tail only, a full group, both
                std::vector<double> target(count, c.target), source(count, c.source);
                kernel.code(target.data(), c.y, source.data(), count);
                for (double t : target) {
                    EXPECT_TRUE(std::isnan(t));
                    EXPECT_EQ(std::signbit(t), c.negativeResult) << count;
                }
            }
        }
}

// The basic rows a float pivot(r, c) must leave, from the basic rows before it (by
// variable): row c is (-rows[r][k]) * x with x = 1 / rows[r][c], then x at r and +0.0 at c;
// every other basic b with y = rows[b][c] != 0 takes the rule at the nonbasic columns and
// +0.0 at c; every other entry keeps its bits. A NaN pivot (which the check loop never
// picks) leaves row c to the engine. Nonbasic rows are not compared: the engine
// does not keep them.
std::vector<std::vector<double>> expectedRows(const FloatSimplex& e,
                                              const std::vector<std::vector<double>>& before,
                                              std::uint32_t r, std::uint32_t c) {
    std::vector<std::vector<double>> rows = before;
    const double x = 1.0 / before[r][c];
    if (std::isnan(x)) { // which of two NaNs a product keeps is the compiler's choice here
        rows[c] = e.row(c).coeffs;
    } else {
        for (std::uint32_t k = 0; k < e.numVars; ++k)
            rows[c][k] = product(-before[r][k], x);
        rows[c][r] = x;
        rows[c][c] = 0.0;
    }
    for (std::uint32_t b = 0; b < e.numVars; ++b) {
        if (!e.isBasic(b) || b == c || before[b][c] == 0.0)
            continue;
        const double y = before[b][c];
        for (std::uint32_t j = 0; j < e.numVars; ++j)
            if (e.isNonbasic(j))
                rows[b][j] = updated(before[b][j], y, rows[c][j]);
        rows[b][c] = 0.0;
    }
    return rows;
}

struct Tally {
    std::uint32_t pivots = 0, nonFinite = 0, negativeZeros = 0;
};

// Random pivots on the float engine over the rows of a generated problem, each row scaled
// by 2 to a power from scales; after every pivot every entry of the tableau is compared: bit
// for bit when every pivot sweeps densely (as lrabench-inspect has it), else up to the sign
// of a zero (the engine leaves a zero entry of the entering row, and of the rows swept at a
// sparse one's entries, as it stands).
Tally pivotAndCompare(std::uint32_t vars, std::uint32_t constraints, std::int32_t range,
                      const std::vector<int>& scales, std::uint32_t pivots, bool dense) {
    std::srand(1);
    const Problem p = generate(vars, constraints, 1, range);
    FloatSimplex e(p.names);
    e.rowUpdate.denseSweep = dense;
    Lcg rng{vars * 1000u + constraints};
    for (std::uint32_t k = 0; k < p.constraints.size(); ++k) {
        LinearExpr<double> row = KindOps<FloatKind>::row(p.constraints[k].expr);
        const int scale = scales[rng.next() % scales.size()];
        for (double& a : row.coeffs)
            a = std::ldexp(a, scale);
        e.addRow(p.numVars + k, row);
    }
    Tally tally;
    for (std::uint32_t step = 0; step < pivots; ++step) {
        std::vector<std::uint32_t> basics;
        for (std::uint32_t b = 0; b < e.numVars; ++b)
            if (e.isBasic(b))
                basics.push_back(b);
        const std::uint32_t r = basics[rng.next() % basics.size()];
        std::vector<std::uint32_t> candidates;
        for (std::uint32_t j = 0; j < e.numVars; ++j)
            if (e.isNonbasic(j) && e.coefficient(r, j) != 0.0)
                candidates.push_back(j);
        if (candidates.empty())
            continue;
        const std::uint32_t c = candidates[rng.next() % candidates.size()];
        std::vector<std::vector<double>> before(e.numVars);
        for (std::uint32_t b = 0; b < e.numVars; ++b)
            if (e.isBasic(b))
                before[b] = e.row(b).coeffs;
        before[c].assign(e.numVars, 0.0);
        e.pivot(r, c);
        ++tally.pivots;
        const auto expected = expectedRows(e, before, r, c);
        for (std::uint32_t b = 0; b < e.numVars; ++b) {
            if (!e.isBasic(b))
                continue;
            const std::vector<double>& row = e.row(b).coeffs;
            for (std::uint32_t j = 0; j < e.numVars; ++j) {
                const double got = row[j];
                if (!dense && got == 0.0 && expected[b][j] == 0.0)
                    continue;
                EXPECT_EQ(bitsOf(got), bitsOf(expected[b][j]))
                    << "pivot " << step << " (" << r << ", " << c << ") row " << b << " column "
                    << j << ": " << got << " for " << expected[b][j];
                if (!std::isfinite(got))
                    ++tally.nonFinite;
                if (got == 0.0 && std::signbit(got))
                    ++tally.negativeZeros;
            }
        }
        if (testing::Test::HasFailure())
            break;
    }
    return tally;
}

// Ordinary rows: fractions accumulate, and many rows keep their zero at c.
TEST(FloatPivot, RowsMatchTheScalarRuleOnGeneratedProblems) {
    for (int threads : {1, 3}) {
        for (bool dense : {true, false}) {
            ThreadCount guard(threads);
            SCOPED_TRACE(testing::Message() << threads << (dense ? " dense" : ""));
            const Tally tally = pivotAndCompare(13, 40, 100, {0}, 150, dense);
            EXPECT_GT(tally.pivots, 100u);
        }
    }
}

// Rows scaled by 2^±600: products overflow to infinities, infinities meet and give NaNs,
// tiny values underflow to signed zeros, all of which must come out as the scalar rule has
// them.
TEST(FloatPivot, RowsMatchTheScalarRuleThroughOverflow) {
    for (bool dense : {true, false}) {
        SCOPED_TRACE(dense ? "dense" : "");
        const Tally tally = pivotAndCompare(11, 29, 1000, {-600, 0, 600}, 150, dense);
        EXPECT_GT(tally.pivots, 100u);
        EXPECT_GT(tally.nonFinite, 0u);
        if (dense) {
            EXPECT_GT(tally.negativeZeros, 0u);
        }
    }
}

} // namespace

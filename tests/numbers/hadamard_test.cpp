// Hadamard's bound of the integral system the exact engine builds from its rows, worked by
// hand: the column norms gained row by row, then the root of the largest ones' product.
#include "numbers/hadamard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Equation {
    std::uint32_t var;          // x_var - expr = 0
    std::vector<Rational> expr; // its coefficients, by variable
};

struct Case {
    const char* name;
    std::uint32_t numVars;
    std::vector<Equation> rows;
    std::size_t m;
    mpz_class bound;
};

const std::int64_t big = 2147483647;

// Columns of the first rows, by hand: s2 = 2 x0 - x1, s3 = x0 + 2 x1 give x0 and x1 the norm
// 4 + 1 = 5 and s2, s3 the norm 1; orthogonal columns meet the bound, |det| = 5.
const std::vector<Case> cases = {
    {"one row: H = |a|", 2, {{1, {3, 0}}}, 1, 3},
    {"orthogonal columns: H = det", 4, {{2, {2, -1, 0, 0}}, {3, {1, 2, 0, 0}}}, 2, 5},
    {"one of two columns: floor(sqrt 5)", 4, {{2, {2, -1, 0, 0}}, {3, {1, 2, 0, 0}}}, 1, 2},
    {"m beyond the columns", 4, {{2, {2, -1, 0, 0}}, {3, {1, 2, 0, 0}}}, 9, 5},
    {"the largest norm, not the first", 3, {{2, {1, 3, 0}}}, 1, 3},
    {"norms 2 and 4: floor(sqrt 8)", 4, {{2, {1, 2, 0, 0}}, {3, {1, 0, 0, 0}}}, 2, 2},
    {"a zero column counts as 1", 2, {{1, {0, 0}}}, 2, 1},
    {"no column at all", 2, {{1, {0, 0}}}, 0, 1},
    // x0 - (3 x0 + x1) = 0: x0's column holds 1 - 3
    {"the row's own variable", 2, {{0, {3, 1}}}, 1, 2},
    // nine rows of 2^31 - 1 in one column: a norm of 66 bits, H = 3 (2^31 - 1)
    {"a norm beyond 64 bits",
     10,
     {{1, {big}},
      {2, {big}},
      {3, {big}},
      {4, {big}},
      {5, {big}},
      {6, {big}},
      {7, {big}},
      {8, {big}},
      {9, {big}}},
     1,
     3 * big},
    // orthogonal again: H = a^2 + b^2 from a product of 126 bits
    {"a product beyond 64 bits",
     4,
     {{2, {big, -(big - 1), 0, 0}}, {3, {big - 1, big, 0, 0}}},
     2,
     mpz_class("9223372023969873925")},
};

} // namespace

TEST(Hadamard, BoundsWorkedByHand) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<mpz_class> norms(c.numVars, 0);
        for (const Equation& row : c.rows) {
            std::vector<Rational> coeffs(c.numVars, 0);
            for (std::size_t j = 0; j < row.expr.size(); ++j)
                coeffs[j] = row.expr[j];
            addEquationNorms(norms, row.var, coeffs);
        }
        EXPECT_EQ(hadamardBound(norms, c.m), c.bound);
    }
}

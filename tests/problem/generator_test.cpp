// The generator against the rand() sequence itself: every test seeds with 1 (the sequence of
// an unseeded program), generates, then replays the same sequence by calling rand() here in
// the documented order and compares every block size, bound, flag and coefficient, and that
// the generator took exactly as many draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "problem/problem.h"

namespace {

struct Shape {
    std::uint32_t numVars, m, numBlocks;
    std::int32_t range;
};

struct ExpectedConstraint {
    long bound;
    bool strict;
    std::vector<long> coeffs; // problem variables only
};

struct Expected {
    std::vector<std::uint32_t> blockSizes;
    std::vector<ExpectedConstraint> constraints;
    unsigned long draws = 0;
};

// Value of one signed draw: u = rand() mod 2*range; 2k gives k, 2k+1 gives -k.
long signedDraw(std::uint32_t modulus, unsigned long& draws) {
    ++draws;
    const std::uint32_t u = static_cast<std::uint32_t>(std::rand()) % modulus;
    return u % 2 == 0 ? static_cast<long>(u / 2) : -static_cast<long>(u / 2);
}

// The documented order of draws: numBlocks - 1 block sizes, then per constraint the bound,
// the strict flag and the coefficients of variables 0, 1, ...
Expected replay(const Shape& s) {
    Expected e;
    std::uint32_t remaining = s.m;
    for (std::uint32_t i = 0; i + 1 < s.numBlocks; ++i) {
        ++e.draws;
        const std::uint32_t size =
            static_cast<std::uint32_t>(std::rand()) % (remaining + 1 - s.numBlocks + i);
        // Within the limits enough constraints remain for the blocks still to come.
        EXPECT_GE(remaining - size, s.numBlocks - i);
        e.blockSizes.push_back(size);
        remaining -= size;
    }
    e.blockSizes.push_back(remaining);
    const std::uint32_t modulus = 2u * static_cast<std::uint32_t>(s.range);
    for (std::uint32_t c = 0; c < s.m; ++c) {
        ExpectedConstraint k;
        k.bound = signedDraw(modulus, e.draws);
        ++e.draws;
        k.strict = (std::rand() & 1) == 1;
        for (std::uint32_t j = 0; j < s.numVars; ++j)
            k.coeffs.push_back(signedDraw(modulus, e.draws));
        e.constraints.push_back(k);
    }
    return e;
}

void expectNames(const Problem& p, const Shape& s) {
    ASSERT_EQ(p.names.size(), std::size_t{s.numVars} + s.m);
    for (std::uint32_t i = 0; i < s.numVars; ++i)
        EXPECT_EQ(p.names[i], varName(i));
    for (std::uint32_t k = 0; k < s.m; ++k)
        EXPECT_EQ(p.names[s.numVars + k], "delta" + std::to_string(k + 1));
}

void expectProblem(const Problem& p, const Shape& s, const Expected& e) {
    EXPECT_EQ(p.numVars, s.numVars);
    expectNames(p, s);
    EXPECT_EQ(p.blockSizes, e.blockSizes);
    ASSERT_EQ(p.constraints.size(), e.constraints.size());
    for (std::uint32_t c = 0; c < s.m; ++c) {
        SCOPED_TRACE("constraint " + std::to_string(c));
        const Constraint& got = p.constraints[c];
        const ExpectedConstraint& want = e.constraints[c];
        EXPECT_EQ(got.bound, want.bound);
        EXPECT_EQ(got.strict, want.strict);
        EXPECT_EQ(got.expr.names, &p.names);
        ASSERT_EQ(got.expr.coeffs.size(), p.names.size());
        for (std::uint32_t j = 0; j < s.numVars; ++j)
            EXPECT_EQ(got.expr.coeffs[j], want.coeffs[j]) << "variable " << j;
        for (std::size_t j = s.numVars; j < p.names.size(); ++j)
            EXPECT_EQ(got.expr.coeffs[j], 0) << "slack " << j;
    }
}

TEST(Generate, MatchesTheRandSequence) {
    const std::int32_t maxRange = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        Shape shape;
    };
    const Case cases[] = {
        {"one block", {3, 5, 1, 10}},
        {"as many blocks as constraints", {2, 6, 6, 5}},
        {"no constraints", {4, 0, 1, 7}},
        {"two blocks of two constraints", {3, 2, 2, 4}},
        {"range one", {3, 4, 2, 1}},
        {"no variables", {0, 5, 3, 6}},
        {"many blocks and a wide range", {5, 20, 7, 100}},
        {"largest range: modulus 2^32 - 2", {2, 3, 1, maxRange}},
        {"nothing at all", {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shape& s = c.shape;
        std::srand(1);
        const Problem p = generate(s.numVars, s.m, s.numBlocks, s.range);
        const int next = std::rand();

        std::srand(1);
        const Expected e = replay(s);
        EXPECT_EQ(e.draws, (s.numBlocks - 1) + std::uint64_t{s.m} * (s.numVars + 2));
        EXPECT_EQ(std::rand(), next) << "the generator took a different number of draws";
        expectProblem(p, s, e);
    }
}

TEST(Generate, ASecondProblemContinuesTheSequence) {
    const Shape s{3, 4, 2, 9};
    std::srand(1);
    const Problem first = generate(s.numVars, s.m, s.numBlocks, s.range);
    const Problem second = generate(s.numVars, s.m, s.numBlocks, s.range);

    std::srand(1);
    const Expected e1 = replay(s);
    const Expected e2 = replay(s);
    expectProblem(first, s, e1);
    expectProblem(second, s, e2);
    bool differs = e1.blockSizes != e2.blockSizes;
    for (std::uint32_t c = 0; c < s.m; ++c)
        differs = differs || e1.constraints[c].coeffs != e2.constraints[c].coeffs;
    EXPECT_TRUE(differs) << "the second problem repeats the first";
}

TEST(Generate, BlockSizeRulesHoldForEveryDraw) {
    std::srand(1);
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        // numBlocks = m: the first modulus is 1, so the first block is empty, and the last
        // block holds at least two constraints.
        const Problem equal = generate(1, 6, 6, 3);
        ASSERT_EQ(equal.blockSizes.size(), 6u);
        EXPECT_EQ(equal.blockSizes.front(), 0u);
        EXPECT_GE(equal.blockSizes.back(), 2u);
        std::uint32_t sum = 0;
        for (std::uint32_t b : equal.blockSizes)
            sum += b;
        EXPECT_EQ(sum, 6u);

        const Problem two = generate(1, 2, 2, 3);
        EXPECT_EQ(two.blockSizes, (std::vector<std::uint32_t>{0, 2}));

        const Problem one = generate(1, 4, 1, 3);
        EXPECT_EQ(one.blockSizes, (std::vector<std::uint32_t>{4}));
    }
}

TEST(Generate, NoConstraintsTakesNoDraw) {
    std::srand(1);
    const int first = std::rand();
    std::srand(1);
    const Problem p = generate(3, 0, 1, 5);
    EXPECT_EQ(std::rand(), first);
    EXPECT_EQ(p.names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(p.constraints.empty());
    EXPECT_EQ(p.blockSizes, (std::vector<std::uint32_t>{0}));
}

TEST(Generate, RangeOneGivesZerosButDrawsAsAnyRange) {
    // The same shape with range 1 and range 7 takes the same draws, so the block sizes and
    // strict flags agree, and the next draw after either is the same.
    std::srand(1);
    const Problem zero = generate(3, 12, 3, 1);
    const int afterZero = std::rand();
    std::srand(1);
    const Problem wide = generate(3, 12, 3, 7);
    EXPECT_EQ(std::rand(), afterZero);

    EXPECT_EQ(zero.blockSizes, wide.blockSizes);
    bool sawStrict = false, sawNonStrict = false;
    for (std::size_t c = 0; c < zero.constraints.size(); ++c) {
        const Constraint& k = zero.constraints[c];
        EXPECT_EQ(k.strict, wide.constraints[c].strict);
        EXPECT_EQ(k.bound, 0);
        for (const Rational& a : k.expr.coeffs)
            EXPECT_EQ(a, 0);
        (k.strict ? sawStrict : sawNonStrict) = true;
    }
    EXPECT_TRUE(sawStrict && sawNonStrict);
}

TEST(Generate, NoVariablesGivesSlackNamesAndZeroExpressions) {
    std::srand(1);
    const Problem p = generate(0, 3, 1, 5);
    EXPECT_EQ(p.numVars, 0u);
    EXPECT_EQ(p.names, (std::vector<std::string>{"delta1", "delta2", "delta3"}));
    for (const Constraint& k : p.constraints)
        EXPECT_EQ(k.expr.coeffs, std::vector<Rational>(3, Rational(0)));
}

} // namespace

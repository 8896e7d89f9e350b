// ExactFactor against a plain Gaussian elimination on rationals: every solution entry equal,
// with both F and its transpose, on dense, triangular, sparse and large-entry matrices; and a
// singular matrix whose dependent rows and columns leave a nonsingular block.
#include "simplex/exact_factor.h"
#include "simplex/sparse_factor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "numbers/rational.h"
#include "tests/support/engine_kit.h"
#include "tests/support/integer_matrix.h"

namespace {

SparseIntegerRows sparse(const Matrix& a) {
    SparseIntegerRows rows(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (sgn(a[i][j]) != 0)
                rows[i].emplace_back(static_cast<std::uint32_t>(j), Integer(a[i][j]));
    return rows;
}

// x with a x = b by elimination on rationals; a must be nonsingular.
std::vector<Rational> gauss(const Matrix& a, const std::vector<mpz_class>& b) {
    std::vector<Rational> x;
    EXPECT_TRUE(gauss(a, b, x)) << "a singular matrix";
    return x;
}

template <class Factor>
void expectSolvesWith(const Matrix& a, const std::vector<std::vector<mpz_class>>& rhs) {
    Factor f;
    ASSERT_EQ(f.factor(sparse(a)), a.size());
    ASSERT_TRUE(f.nonsingular());
    for (bool transpose : {false, true}) {
        SCOPED_TRACE(transpose ? "transpose" : "direct");
        const ExactSolution s = f.solve(rhs, transpose);
        for (std::size_t c = 0; c < rhs.size(); ++c) {
            const std::vector<Rational> x = gauss(transpose ? transposed(a) : a, rhs[c]);
            for (std::size_t i = 0; i < a.size(); ++i) {
                Rational q(s.numerators[c][i], s.denominators[c]);
                q.canonicalize();
                EXPECT_EQ(q, x[i]) << "column " << c << " entry " << i;
            }
        }
    }
}

// The dense factorization, and the one that peels singletons first.
void expectSolves(const Matrix& a, const std::vector<std::vector<mpz_class>>& rhs) {
    {
        SCOPED_TRACE("dense");
        expectSolvesWith<ExactFactor>(a, rhs);
    }
    SCOPED_TRACE("peeled");
    expectSolvesWith<SparseFactor>(a, rhs);
}

TEST(ExactFactor, SolvesLikeGaussianElimination) {
    std::srand(1);
    struct Case {
        const char* name;
        std::size_t k;
        long range;      // entries in -range .. range
        int zeroPercent; // chance of a zero entry
        bool lower;      // lower triangular with a non-zero diagonal
        long rhsRange;
    };
    const Case cases[] = {
        {"one by one", 1, 9, 0, false, 9},
        {"dense small entries", 12, 3, 0, false, 5},
        {"dense", 40, 99, 0, false, 100},
        {"sparse", 60, 9, 90, false, 9},
        {"lower triangular", 30, 9, 0, true, 9},
        {"entries beyond one word", 8, 2147483647, 0, false, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix a;
        do {
            a.assign(c.k, std::vector<mpz_class>(c.k));
            for (std::size_t i = 0; i < c.k; ++i)
                for (std::size_t j = 0; j < c.k; ++j)
                    if ((!c.lower || j <= i) && std::rand() % 100 >= c.zeroPercent)
                        a[i][j] = randomEntry(c.range);
            for (std::size_t i = 0; i < c.k; ++i) // keep the matrix nonsingular in most draws
                if (sgn(a[i][i]) == 0)
                    a[i][i] = 1 + std::rand() % 5;
            if (c.range > 1000000) // entries of 62 bits and more: the wide path cannot hold them
                for (auto& row : a)
                    for (mpz_class& v : row)
                        v *= v;
        } while (ExactFactor().factor(sparse(a)) != c.k);
        // Two right-hand sides, as the real and eps parts of the basic values; one of them
        // far beyond 128 bits.
        std::vector<std::vector<mpz_class>> rhs(2, std::vector<mpz_class>(c.k));
        for (std::size_t i = 0; i < c.k; ++i) {
            rhs[0][i] = randomEntry(c.rhsRange);
            rhs[1][i] = randomEntry(c.rhsRange) << 300;
        }
        expectSolves(a, rhs);
    }
}

// The rows of the triangular solves and of the lifting residue shared among 4 threads, one
// and two right-hand sides. Checked by the product itself,
// F x = b (or F^T x = b) in integers: numerators times F equal the denominator times b.
TEST(ExactFactor, SolvesOnATeamSatisfyTheSystem) {
    std::srand(1);
    const std::size_t k = 330;
    Matrix a(k, std::vector<mpz_class>(k));
    for (auto& row : a)
        for (mpz_class& v : row)
            v = randomEntry(99);
    std::vector<std::vector<mpz_class>> rhs(2, std::vector<mpz_class>(k));
    for (std::size_t i = 0; i < k; ++i) {
        rhs[0][i] = randomEntry(1000);
        rhs[1][i] = randomEntry(3);
    }
    ThreadCount threads(4);
    ExactFactor f;
    f.teamProducts = 4096; // every block of the triangular solves but the first on the team
    ASSERT_EQ(f.factor(sparse(a)), k);
    for (bool transpose : {false, true})
        for (std::size_t count : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (transpose ? "transpose, " : "direct, ") << count);
            const std::vector<std::vector<mpz_class>> b(rhs.begin(), rhs.begin() + count);
            const ExactSolution s = f.solve(b, transpose);
            for (std::size_t c = 0; c < count; ++c)
                for (std::size_t i = 0; i < k; ++i) {
                    mpz_class sum = 0;
                    for (std::size_t j = 0; j < k; ++j)
                        sum += (transpose ? a[j][i] : a[i][j]) * s.numerators[c][j];
                    ASSERT_EQ(sum, s.denominators[c] * b[c][i]) << "row " << i;
                }
        }
}

TEST(ExactFactor, SingularMatrixLeavesANonsingularBlock) {
    // Row 2 = row 0 + row 1: rank 3 of 4.
    const Matrix a = {{1, 2, 0, 0}, {0, 1, 1, -1}, {1, 3, 1, -1}, {4, 0, 7, 8}};
    ExactFactor f;
    const std::uint32_t rank = f.factor(sparse(a));
    EXPECT_EQ(rank, 3u);
    EXPECT_FALSE(f.nonsingular());
    ASSERT_EQ(f.dependentRows().size(), 1u);
    ASSERT_EQ(f.dependentColumns().size(), 1u);
    Matrix block;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == f.dependentRows()[0])
            continue;
        block.emplace_back();
        for (std::uint32_t j = 0; j < 4; ++j)
            if (j != f.dependentColumns()[0])
                block.back().push_back(a[i][j]);
    }
    ExactFactor g;
    EXPECT_EQ(g.factor(sparse(block)), 3u);
    EXPECT_TRUE(g.nonsingular());
}

TEST(SparseFactor, PeelsSingletonsAroundASingularNucleus) {
    // Row 0 and column 4 are singletons; rows 1 and 2 are equal in the 3 x 3 nucleus.
    const Matrix a = {
        {5, 0, 0, 0, 0}, {1, 1, 2, 3, 0}, {0, 1, 2, 3, 0}, {0, 2, 1, 1, 0}, {0, 1, 1, 1, 7}};
    SparseFactor f;
    EXPECT_EQ(f.factor(sparse(a)), 4u);
    EXPECT_FALSE(f.nonsingular());
    EXPECT_EQ(f.nucleusSize(), 3u);
    ASSERT_EQ(f.dependentRows().size(), 1u);
    ASSERT_EQ(f.dependentColumns().size(), 1u);
    EXPECT_NE(f.dependentRows()[0], 0u);
    EXPECT_NE(f.dependentColumns()[0], 4u);
}

TEST(ExactFactor, EmptyAndZeroRightHandSide) {
    ExactFactor f;
    EXPECT_EQ(f.factor(SparseIntegerRows()), 0u);
    EXPECT_TRUE(f.nonsingular());
    expectSolves({{3, 1}, {1, 2}}, {{0, 0}});
}

} // namespace

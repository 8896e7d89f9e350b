// UpdatedBasis against Gaussian elimination on the matrix it stands for: after every column
// replacement, both solves equal those of the replaced matrix, factorized afresh; a
// replacement that would make it singular is refused and changes nothing.
#include "simplex/updated_basis.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "numbers/rational.h"
#include "tests/support/integer_matrix.h"

namespace {

// Gives column q as pairs of row and value, by ascending row and without zeros; a zero column
// gives an empty list.
UpdatedBasis::Column columnOf(const Matrix& b, std::size_t q) {
    UpdatedBasis::Column c;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (sgn(b[i][q]) != 0)
            c.emplace_back(static_cast<std::uint32_t>(i), Integer(b[i][q]));
    return c;
}

// Needs a nonsingular b, since gauss must find a solution. A failed ASSERT leaves this helper
// only, and the caller goes on.
void expectSolvesLike(const UpdatedBasis& u, const Matrix& b) {
    const std::size_t m = b.size();
    std::vector<std::vector<mpz_class>> rhs(2, std::vector<mpz_class>(m));
    for (std::size_t i = 0; i < m; ++i) {
        rhs[0][i] = randomEntry(50);
        // Multiples of 2^200 put numbers far beyond a machine word into the same call as the small
        // ones.
        rhs[1][i] = randomEntry(3) << 200;
    }
    for (bool transpose : {false, true}) {
        SCOPED_TRACE(transpose ? "transpose" : "direct");
        const ExactSolution s = u.solve(rhs, transpose);
        for (std::size_t c = 0; c < 2; ++c) {
            std::vector<Rational> x;
            ASSERT_TRUE(gauss(transpose ? transposed(b) : b, rhs[c], x));
            for (std::size_t i = 0; i < m; ++i) {
                // The entries of one solution share a denominator, so a fraction may come as 4/6.
                // GMP compares rationals correctly only in lowest terms, here 2/3.
                Rational q(s.numerators[c][i], s.denominators[c]);
                q.canonicalize();
                ASSERT_EQ(q, x[i]) << "column " << c << " entry " << i;
            }
        }
    }
}

TEST(UpdatedBasis, SolvesLikeTheReplacedMatrix) {
    std::srand(1);
    struct Case {
        const char* name;
        std::size_t k, slacks; // F's size, and slack positions after it
        int zeroPercent;       // of F's, G's and the new columns' entries
        long range;
        int replacements;
    };
    const Case cases[] = {
        {"dense F and G", 6, 3, 0, 9, 10},
        {"sparse, singletons peeled", 12, 5, 80, 5, 14},
        {"no slack", 5, 0, 30, 20, 6},
        {"slacks alone", 0, 4, 50, 5, 6},
        {"entries beyond one word", 4, 2, 0, 2147483647, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t m = c.k + c.slacks;
        Matrix b(m, std::vector<mpz_class>(m));
        auto entry = [&]() {
            return std::rand() % 100 < c.zeroPercent ? mpz_class(0) : randomEntry(c.range);
        };
        SparseFactor f;
        std::vector<Rational> unused;
        // b has F above G on the left, and zeros above a diagonal of -1 to -3 on the right. Its
        // determinant is F's times a nonzero product, so it is enough to redraw until F is
        // nonsingular.
        do {
            for (std::size_t i = 0; i < m; ++i)
                for (std::size_t q = 0; q < m; ++q)
                    b[i][q] = q < c.k ? entry() : mpz_class(i == q ? -(1 + std::rand() % 3) : 0);
            SparseIntegerRows rows(c.k);
            for (std::size_t i = 0; i < c.k; ++i)
                for (std::size_t q = 0; q < c.k; ++q)
                    if (sgn(b[i][q]) != 0)
                        rows[i].emplace_back(static_cast<std::uint32_t>(q), Integer(b[i][q]));
            f.factor(std::move(rows));
        } while (!f.nonsingular());
        UpdatedBasis u;
        std::vector<UpdatedBasis::Column> columns;
        for (std::size_t q = 0; q < m; ++q)
            columns.push_back(columnOf(b, q));
        u.start(f, std::move(columns));
        ASSERT_TRUE(u.usable());
        expectSolvesLike(u, b);
        for (int r = 0; r < c.replacements; ++r) {
            SCOPED_TRACE(testing::Message() << "replacement " << r);
            // Any position may be replaced, one of F's or a slack's.
            const std::size_t s = static_cast<std::size_t>(std::rand()) % m;
            Matrix next = b;
            // With r = 2, 5, 8 and so on, two columns become equal and the matrix singular. With m
            // = 1 the neighbour would be the column itself, hence the guard.
            for (std::size_t i = 0; i < m; ++i) // every third one a copy of another column
                next[i][s] = r % 3 == 2 && m > 1 ? b[i][(s + 1) % m] : entry();
            // Only the verdict counts here, so the right side of ones is arbitrary. Random columns
            // may turn out singular too, for example an all-zero one in the sparse case.
            const bool nonsingular = gauss(next, std::vector<mpz_class>(m, 1), unused);
            ASSERT_EQ(u.replace(static_cast<std::uint32_t>(s), columnOf(next, s)), nonsingular);
            // b moves on only with an accepted replacement. After a refusal the solves are held
            // against the old matrix, which would show a half-made update.
            if (nonsingular)
                b = next;
            expectSolvesLike(u, b);
        }
    }
}

} // namespace

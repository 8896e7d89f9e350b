// The sum of many terms at once against the same sum folded one addend at a time, and against
// sums worked by hand where entries cancel or come out of order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/linear_term.h"

namespace {

using Entries = std::vector<std::pair<std::uint32_t, Rational>>;

// Stores the entries as written, neither sorted nor merged, so the cases list them by ascending
// variable and without zeros.
LinearTerm term(Entries coeffs, Rational constant = 0) {
    LinearTerm t;
    t.coeffs = std::move(coeffs);
    t.constant = std::move(constant);
    return t;
}

TEST(SumOf, AgreesWithOneMergePerAddend) {
    // The factor f applies to every part but the first: the sum is parts[0] + f * (parts[1] +
    // ...). With a single part it has no effect.
    struct Case {
        const char* name;
        std::vector<LinearTerm> parts;
        int f;
        LinearTerm expected; // worked by hand
    };
    // In the second case, variable 4 gets 1/2 - 1/2 and must vanish rather than stay as a zero
    // entry, variable 0 gets 1 - (-2) = 3, and the constant is 1 - 3 = -2.
    const std::vector<Case> cases = {
        {"addends out of variable order",
         {term({{3, 2}}), term({{1, 1}}, 4), term({{2, 5}, {3, 1}})},
         1,
         term({{1, 1}, {2, 5}, {3, 3}}, 4)},
        {"a difference that cancels one variable and keeps the order of the rest",
         {term({{0, 1}, {4, Rational(1, 2)}}, 1), term({{4, Rational(1, 2)}}, 3), term({{0, -2}})},
         -1,
         term({{0, 3}}, -2)},
        {"every variable cancels: a constant",
         {term({{1, 7}}), term({{1, 7}}, 1)},
         -1,
         term({}, -1)},
        {"a difference whose longest part is subtracted",
         {term({{1, 1}}, 2), term({{0, 1}, {2, 1}, {3, Rational(-1, 3)}}, 1), term({{2, 1}})},
         -1,
         term({{0, -1}, {1, 1}, {2, -2}, {3, Rational(1, 3)}}, 1)},
        {"one part", {term({{5, -3}}, 2)}, -1, term({{5, -3}}, 2)},
        {"the same variable three times",
         {term({{2, 1}}), term({{2, 1}}), term({{2, -2}})},
         1,
         term({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearTerm folded = c.parts[0];
        for (std::size_t k = 1; k < c.parts.size(); ++k)
            folded = addScaled(folded, c.parts[k], Rational(c.f));
        // sumOf gets a copy, so the listed parts stay as they are whatever it does with them.
        std::vector<LinearTerm> parts = c.parts;
        const LinearTerm sum = sumOf(parts, c.f);
        // The sum worked by hand would also show an error that sumOf and addScaled have in common.
        EXPECT_EQ(coefficientKey(sum), coefficientKey(c.expected));
        EXPECT_EQ(sum.constant, c.expected.constant);
        EXPECT_EQ(coefficientKey(sum), coefficientKey(folded));
        EXPECT_EQ(sum.constant, folded.constant);
    }
}

} // namespace

// The problem model and its random construction. Every draw of the generator comes from the
// single rand() sequence, in a fixed order: numBlocks - 1 draws for the block sizes, then per
// constraint one for the bound, one for the strict flag and numVars for the coefficients. All
// arithmetic on block sizes and on the modulus 2 * range is unsigned 32-bit.
#include "problem/problem.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

std::string varName(std::uint32_t i) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::string name(1, letters[i % 26]);
    if (i > 25)
        name += std::to_string(i / 26);
    return name;
}

ExactBound slackBound(const Constraint& c) {
    return ExactBound(EpsValue<Rational>(c.bound, Rational(c.strict ? -1 : 0)), false);
}

namespace {

// u = rand() mod 2*range; u = 2k gives k, u = 2k + 1 gives -k.
long drawSigned(std::uint32_t modulus) {
    std::uint32_t u = static_cast<std::uint32_t>(std::rand()) % modulus;
    long magnitude = static_cast<long>(u >> 1);
    return (u & 1u) ? -magnitude : magnitude;
}

} // namespace

Problem generate(std::uint32_t numVars, std::uint32_t numConstraints, std::uint32_t numBlocks,
                 std::int32_t range) {
    return Problem(numVars, numConstraints, numBlocks, range);
}

Problem::Problem(std::vector<std::string> allNames, std::uint32_t nVars)
    : names(std::move(allNames)), numVars(nVars) {}

Problem::Problem(std::uint32_t nVars, std::uint32_t m, std::uint32_t numBlocks, std::int32_t range)
    : numVars(nVars) {
    blockSizes.reserve(numBlocks);
    std::uint32_t remaining = m;
    for (std::uint32_t i = 0; i + 1 < numBlocks; ++i) {
        std::uint32_t modulus = remaining + 1 - numBlocks + i;
        std::uint32_t r = static_cast<std::uint32_t>(std::rand()) % modulus;
        std::uint32_t size = std::min(r, remaining - 1);
        blockSizes.push_back(size);
        remaining -= size;
    }
    blockSizes.push_back(remaining);

    names.reserve(static_cast<std::size_t>(numVars) + m);
    for (std::uint32_t i = 0; i < numVars; ++i)
        names.push_back(varName(i));
    for (std::uint32_t k = 1; k <= m; ++k)
        names.push_back("delta" + std::to_string(k));

    if (m == 0)
        return;
    std::uint32_t modulus = 2u * static_cast<std::uint32_t>(range);
    constraints.reserve(m);
    for (std::uint32_t c = 0; c < m; ++c) {
        Rational bound(drawSigned(modulus));
        bool strict = (std::rand() & 1) != 0;
        Constraint constraint(&names, strict, bound);
        for (std::uint32_t j = 0; j < numVars; ++j)
            constraint.expr.coeffs[j] += drawSigned(modulus);
        constraints.push_back(std::move(constraint));
    }
}

// Consistency checks for an engine of either kind, meant to run after every step of a test:
//
//   EXPECT_TRUE(tableauInvariants(engine));
//   EXPECT_TRUE(brokenIsExact(engine));
//   EXPECT_TRUE(alphaInvariant(engine, constraintRows, firstSlack));
//
// tableauInvariants checks
//   - sizes: every vector and set has numVars entries;
//   - partition: every variable is in exactly one of basic and nonbasic;
//   - rows: every basic row has zero coefficients at every basic column (its own included);
//   - values: every basic value equals its row evaluated at the nonbasic values, both parts:
//     exactly in ExactSimplex; in FloatSimplex within tolerance * (1 + sum |c * v|), the sum
//     taken over the terms of the row (the exact sum of the stored doubles is the reference);
//   - while satisfied and not relaxed: every nonbasic value within its bounds (unless
//     Invariants::nonbasicInBounds is off), and every basic variable outside a bound in broken.
// brokenIsExact checks that broken holds exactly the basic variables outside a bound: no
// nonbasic member and no basic member within its bounds, the state that setBasis and
// recomputeBroken leave.
// alphaInvariant checks, for every basic b, that b - rows[b] equals the combination
// sum_k alphaRows[b][k] * (slack_k - constraintRows[k]) of the defining equations, as exactly
// or as closely as above.
// Both return an AssertionResult that names the first few violations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "simplex/simplex.h"

struct Invariants {
    double tolerance = 1e-9;      // relative error allowed in FloatSimplex
    bool nonbasicInBounds = true; // off where a test leaves a nonbasic value outside a bound
};

namespace invariant_detail {

inline bool isFinite(double d) { return std::isfinite(d); }
inline bool isFinite(const Rational&) { return true; }
inline Rational toExact(double d) { return Rational(d); }
inline const Rational& toExact(const Rational& q) { return q; }
inline bool exactKind(double) { return false; }
inline bool exactKind(const Rational&) { return true; }

// Whether got lies close enough to want: equal in the exact kind, within tol * (1 + scale)
// in the float kind.
template <class Number>
bool close(const Rational& got, const Rational& want, const Rational& scale, double tol) {
    if (exactKind(Number()))
        return got == want;
    Rational diff = abs(got - want);
    return diff <= Rational(tol) * (1 + scale);
}

class Report {
  public:
    template <class... Args> void fail(const Args&... parts) {
        ++count_;
        if (count_ > 8)
            return;
        (text_ << ... << parts);
        text_ << "\n";
    }
    ::testing::AssertionResult result() const {
        if (count_ == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << count_ << " violation(s):\n" << text_.str();
    }
    bool failed() const { return count_ != 0; }

  private:
    int count_ = 0;
    std::ostringstream text_;
};

} // namespace invariant_detail

template <class Kind>
::testing::AssertionResult tableauInvariants(const Simplex<Kind>& s,
                                             const Invariants& options = {}) {
    using namespace invariant_detail;
    using Number = typename Kind::Number;
    Report report;
    const std::uint32_t n = s.numVars;
    if (s.rows.size() != n || s.lower.size() != n || s.upper.size() != n || s.values.size() != n ||
        s.basic.capacity != n || s.nonbasic.capacity != n || s.broken.capacity != n)
        report.fail("sizes differ from numVars = ", n);
    if (report.failed())
        return report.result();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (s.basic.contains(i) == s.nonbasic.contains(i))
            report.fail("variable ", i, " is in ", s.basic.contains(i) ? "both" : "neither",
                        " of basic and nonbasic");
        if (!isFinite(s.values[i].real) || !isFinite(s.values[i].eps))
            report.fail("value of ", i, " is not finite");
        if (s.row(i).coeffs.size() != n)
            report.fail("row ", i, " has ", s.row(i).coeffs.size(), " coefficients");
    }
    if (report.failed())
        return report.result();
    for (std::uint32_t b = 0; b < n; ++b) {
        if (!s.basic.contains(b))
            continue;
        const std::vector<Number>& row = s.row(b).coeffs;
        Rational real = 0, eps = 0, scaleReal = 0, scaleEps = 0;
        for (std::uint32_t j = 0; j < n; ++j) {
            if (s.basic.contains(j)) {
                if (!Kind::isZero(row[j]))
                    report.fail("row ", b, " has coefficient ", row[j], " at basic ", j);
                continue;
            }
            Rational c = toExact(row[j]);
            Rational termReal = c * toExact(s.values[j].real);
            Rational termEps = c * toExact(s.values[j].eps);
            real += termReal;
            eps += termEps;
            scaleReal += abs(termReal);
            scaleEps += abs(termEps);
        }
        Rational gotReal = toExact(s.values[b].real), gotEps = toExact(s.values[b].eps);
        if (!close<Number>(gotReal, real, scaleReal, options.tolerance) ||
            !close<Number>(gotEps, eps, scaleEps, options.tolerance))
            report.fail("value of basic ", b, " is (", gotReal, ", ", gotEps,
                        ") but its row gives (", real, ", ", eps, ")");
    }
    if (s.satisfied && !s.relaxed) {
        for (std::uint32_t i = 0; i < n; ++i) {
            bool outside = violates(s.values[i], s.lower[i], s.upper[i]);
            if (s.basic.contains(i) && outside && !s.broken.contains(i))
                report.fail("basic ", i, " violates a bound but is not in broken");
            if (options.nonbasicInBounds && s.nonbasic.contains(i) && outside)
                report.fail("nonbasic ", i, " lies outside its bounds");
        }
    }
    return report.result();
}

template <class Kind>::testing::AssertionResult brokenIsExact(const Simplex<Kind>& s) {
    invariant_detail::Report report;
    for (std::uint32_t i = 0; i < s.numVars; ++i) {
        bool want = s.basic.contains(i) && violates(s.values[i], s.lower[i], s.upper[i]);
        if (s.broken.contains(i) != want)
            report.fail(s.basic.contains(i) ? "basic " : "nonbasic ", i,
                        want ? " violates a bound but is not in broken" : " is in broken");
    }
    return report.result();
}

template <class Kind>
::testing::AssertionResult
alphaInvariant(const Simplex<Kind>& s, const std::vector<LinearExpr<Rational>>& constraintRows,
               std::uint32_t firstSlack, const Invariants& options = {}) {
    using namespace invariant_detail;
    using Number = typename Kind::Number;
    Report report;
    const std::uint32_t n = s.numVars;
    if (!s.alphaRows || s.alphaCount != constraintRows.size() || s.alphaCount != n - firstSlack)
        return ::testing::AssertionFailure() << "alphaRows absent or of the wrong width";
    for (std::uint32_t b = 0; b < n; ++b) {
        if (!s.basic.contains(b))
            continue;
        const std::vector<Number>& alpha = s.alphaRow(b).coeffs;
        for (std::uint32_t v = 0; v < n; ++v) {
            // coefficient of v in b - rows[b], and in sum_k alpha_k * (slack_k - expr_k)
            Rational lhs = Rational(v == b ? 1 : 0) - toExact(s.row(b).coeffs[v]);
            Rational rhs = 0, scale = 0;
            for (std::uint32_t k = 0; k < s.alphaCount; ++k) {
                Rational unit = v == firstSlack + k ? 1 : 0;
                Rational term = toExact(alpha[k]) * (unit - constraintRows[k].coeffs[v]);
                rhs += term;
                scale += abs(term);
            }
            if (!close<Number>(lhs, rhs, scale, options.tolerance))
                report.fail("basic ", b, ", column ", v, ": row gives ", lhs, ", alphaRows give ",
                            rhs);
        }
    }
    return report.result();
}

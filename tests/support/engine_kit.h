// Building blocks for engine tests that run on both number kinds.
//
// Test data is written once, in exact rationals, and handed to an engine through
// KindOps<Kind>: the float engine receives it converted the way the hybrid solver converts
// (mpq_get_d, toFloatLower, toFloatUpper), the exact engine unchanged. Reading an engine back
// goes the other way, exactly: every double is a rational, so KindOps<Kind>::exact turns a
// float coefficient or value into the Rational it stands for, and expectations written in
// rationals compare without tolerance whenever the data is representable in doubles (small
// integers, halves, quarters, ...).
//
//   ExactBound exactBound(real, eps)      a finite exact bound (real, eps)
//   EpsValue<Rational> ev(real, eps)  an exact epsilon number
//   makeNames(n)                      n variable names v0, v1, ...
//   KindOps<Kind>::                   number, value, lower, upper, row: exact -> engine
//                                     exact(Number), exact(Value): engine -> exact
//   addRows(engine, rows, first)      addRow(first + k, rows[k]) for every k
//   loadProblem(engine, problem)      the rows of every constraint's slack, as runProblem adds
//   ThreadCount guard(n)              omp_set_num_threads(n) until the guard is destroyed
//   identical(a, b)                   the same bits for doubles (so -0.0 differs from 0.0),
//                                     equality for rationals
//   BothKinds, KindNames              for TYPED_TEST_SUITE(Suite, BothKinds, KindNames)
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "numbers/exact_bound.h"
#include "problem/problem.h"
#include "simplex/factorized_simplex.h"
#include "simplex/simplex.h"

inline EpsValue<Rational> ev(const Rational& real, const Rational& eps = 0) {
    return EpsValue<Rational>(real, eps);
}

inline ExactBound exactBound(const Rational& real, const Rational& eps = 0) {
    return ExactBound(ev(real, eps), false);
}

inline std::vector<std::string> makeNames(std::uint32_t n) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::ostringstream name;
        name << 'v' << i;
        names.push_back(name.str());
    }
    return names;
}

template <class Kind> struct KindOps;

template <> struct KindOps<FloatKind> {
    static double number(const Rational& q) { return mpq_get_d(q.get_mpq_t()); }
    static EpsValue<double> value(const EpsValue<Rational>& v) { return toFloat(v); }
    static EpsValue<double> lower(const ExactBound& b) { return toFloatLower(b); }
    static EpsValue<double> upper(const ExactBound& b) { return toFloatUpper(b); }
    static Rational exact(double d) { return Rational(d); }
    static EpsValue<Rational> exact(const EpsValue<double>& v) {
        return ev(exact(v.real), exact(v.eps));
    }
    static LinearExpr<double> row(const LinearExpr<Rational>& e) { return toFloat(e); }
};

template <> struct KindOps<ExactKind> {
    static const Rational& number(const Rational& q) { return q; }
    static const EpsValue<Rational>& value(const EpsValue<Rational>& v) { return v; }
    static const ExactBound& lower(const ExactBound& b) { return b; }
    static const ExactBound& upper(const ExactBound& b) { return b; }
    static const Rational& exact(const Rational& q) { return q; }
    static const EpsValue<Rational>& exact(const EpsValue<Rational>& v) { return v; }
    static const LinearExpr<Rational>& row(const LinearExpr<Rational>& e) { return e; }
};

// The factorized engine takes and gives the exact kind's numbers.
template <> struct KindOps<FactorizedKind> : KindOps<ExactKind> {};

// A row over names with the given leading coefficients; the rest are zero.
inline LinearExpr<Rational> exactRow(const std::vector<std::string>& names,
                                     const std::vector<Rational>& coeffs) {
    LinearExpr<Rational> r(&names);
    for (std::size_t k = 0; k < coeffs.size(); ++k)
        r.coeffs[k] = coeffs[k];
    return r;
}

template <class Kind>
void addRows(Simplex<Kind>& s, const std::vector<LinearExpr<Rational>>& rows, std::uint32_t first) {
    for (std::uint32_t k = 0; k < rows.size(); ++k)
        s.addRow(first + k, KindOps<Kind>::row(rows[k]));
}

template <class Kind> void loadProblem(Simplex<Kind>& s, const Problem& p) {
    addConstraintRows(s, p, KindOps<Kind>::row);
}

inline bool identical(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool identical(const Rational& a, const Rational& b) { return a == b; }

// Sets the thread count of the following parallel regions; the previous one comes back when
// the guard goes out of scope.
class ThreadCount {
  public:
    explicit ThreadCount(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadCount() { omp_set_num_threads(saved_); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

  private:
    int saved_;
};

using BothKinds = ::testing::Types<FloatKind, ExactKind>;

// Suite names Float and Exact in place of 0 and 1.
struct KindNames {
    template <class Kind> static std::string GetName(int) {
        return std::is_same_v<Kind, FloatKind> ? "Float" : "Exact";
    }
};

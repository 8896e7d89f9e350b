// The benchmark instance: a conjunction of constraints expr < bound or expr <= bound over the
// problem variables, cut into consecutive blocks that are asserted one after the other.
//
// Variables 0 .. numVars-1 are the problem variables; variable numVars + k is the slack
// variable of constraint k, named "delta" followed by k + 1. Every constraint's expression
// points to the problem's names vector, and so do the solvers built over it: a Problem is
// never copied or moved once generated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/exact_bound.h"
#include "numbers/rational.h"
#include "problem/linear_expr.h"

// Name of problem variable i: a letter, then i / 26 in decimal once i > 25 (a, z, a1, z26).
std::string varName(std::uint32_t i);

struct Constraint {
    LinearExpr<Rational> expr; // left-hand side over all variables; zero at the slacks
    bool strict;               // true: expr < bound; false: expr <= bound
    Rational bound;            // right-hand side

    Constraint(const std::vector<std::string>* names, bool s, const Rational& b)
        : expr(names), strict(s), bound(b) {}
};

// The upper bound that asserts c on its slack variable: (bound, -1), that is bound - epsilon,
// for a strict constraint and (bound, 0) for a non-strict one. Never absent.
ExactBound slackBound(const Constraint& c);

struct Problem {
    std::vector<std::string> names;        // problem variables, then one slack per constraint
    std::vector<Constraint> constraints;   // in generation order
    std::vector<std::uint32_t> blockSizes; // constraints per block, adding up to the total
    std::uint32_t numVars;                 // problem variables, slacks not counted

    // A problem read from elsewhere: numVars problem variables and, after them in names, one
    // name per constraint; the caller adds the constraints over &names and the block sizes.
    Problem(std::vector<std::string> allNames, std::uint32_t numVars);
    Problem(const Problem&) = delete;
    Problem& operator=(const Problem&) = delete;

  private:
    Problem(std::uint32_t numVars, std::uint32_t numConstraints, std::uint32_t numBlocks,
            std::int32_t range);
    friend Problem generate(std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t);
};

// Builds a random problem from the C library's rand(), which nothing in the program seeds.
// Defined only for range >= 1 and 1 <= numBlocks <= numConstraints (numBlocks = 1 when
// numConstraints = 0); callers check the limits first.
Problem generate(std::uint32_t numVars, std::uint32_t numConstraints, std::uint32_t numBlocks,
                 std::int32_t range);

// Walks the blocks in order: visit(first, end) once per block, where [first, end) are the
// indices of its constraints (an empty block gives first == end). The slack variable of
// constraint k is numVars + k.
template <class Visit> void forEachBlock(const Problem& p, Visit visit) {
    std::uint32_t first = 0;
    for (std::uint32_t size : p.blockSizes) {
        visit(first, first + size);
        first += size;
    }
}

// Every constraint's expression as the row of its slack variable, in the order of the
// constraints: solver.addRow(numVars + k, convert(expr of constraint k)), on anything with
// that member (the hybrid solver, an engine).
template <class Solver, class Convert>
void addConstraintRows(Solver& solver, const Problem& p, Convert convert) {
    for (std::uint32_t k = 0; k < p.constraints.size(); ++k)
        solver.addRow(p.numVars + k, convert(p.constraints[k].expr));
}
template <class Solver> void addConstraintRows(Solver& solver, const Problem& p) {
    addConstraintRows(
        solver, p, [](const LinearExpr<Rational>& e) -> const auto& { return e; });
}

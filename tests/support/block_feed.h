// A generated problem fed to engines and solvers block by block, as the benchmark feeds it:
//
//   constraintRows(p)                     every constraint's expression, in order (the rows
//                                         alphaInvariant combines)
//   assertConstraints(p, first, end, s)   the bound of each constraint k in [first, end) on
//                                         the slack numVars + k of every solver in the tuple
//                                         s, converted to the solver's kind
//   feedBlocks(p, std::tie(f, q), step)   for every block in order, under a trace "block b":
//                                         its constraints asserted on f and q, then
//                                         step(block) with block.index = b, first and end
//
// The rows themselves go in beforehand (loadProblem for an engine, addConstraintRows for a
// HybridSolver).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"

struct Block {
    std::uint32_t index; // 0, 1, ...
    std::uint32_t first; // its constraints are first .. end-1
    std::uint32_t end;
};

inline std::vector<LinearExpr<Rational>> constraintRows(const Problem& p) {
    std::vector<LinearExpr<Rational>> rows;
    for (const Constraint& c : p.constraints)
        rows.push_back(c.expr);
    return rows;
}

// An engine takes the bound in its own kind; anything else (a HybridSolver) takes it exact.
template <class Kind>
void assertSlackBound(Simplex<Kind>& engine, std::uint32_t slack, const ExactBound& bound) {
    engine.assertUpper(slack, KindOps<Kind>::upper(bound));
}
template <class Solver>
void assertSlackBound(Solver& solver, std::uint32_t slack, const ExactBound& bound) {
    solver.assertUpper(slack, bound);
}

template <class... Solvers>
void assertConstraints(const Problem& p, std::uint32_t first, std::uint32_t end,
                       const std::tuple<Solvers&...>& solvers) {
    for (std::uint32_t k = first; k < end; ++k) {
        const ExactBound bound = slackBound(p.constraints[k]);
        std::apply([&](auto&... s) { (assertSlackBound(s, p.numVars + k, bound), ...); }, solvers);
    }
}

template <class... Solvers, class Step>
void feedBlocks(const Problem& p, const std::tuple<Solvers&...>& solvers, Step step) {
    std::uint32_t index = 0;
    forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) {
        SCOPED_TRACE(testing::Message() << "block " << index);
        assertConstraints(p, first, end, solvers);
        step(Block{index++, first, end});
    });
}

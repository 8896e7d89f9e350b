// A problem as a linear program in free MPS, for LP solvers: the blocks of a problem up to a
// given one become the rows of an LP whose optimum says whether those constraints can hold.
//
// The reduction: the problem variables are free columns; one more column, t_margin, lies in
// [0, 1] (its lower bound 0 is MPS's default, its upper bound is the row t_upper); every
// non-strict constraint expr <= c is the row expr <= c and every strict one expr < c the row
// expr + t_margin <= c. The objective maximises t_margin, written as the minimisation of
// -t_margin, since free MPS has no standard way to say "maximise". The constraints are
// satisfiable iff the LP is feasible and either no row is strict or the optimum t_margin is
// positive: with every strict constraint holding by a margin of at least t > 0 they all
// hold, and a point where each holds has a smallest margin, which (capped at 1) is a
// feasible t_margin > 0. With no strict row t_margin is 1 at the optimum, so the answer is
// true iff the LP is feasible and the minimum of the objective is negative.
//
// The row t_upper keeps the LP from having no rows at all (no constraints, or a first block
// that is empty), which exact LP solvers refuse as input.
#pragma once

#include <cstddef>
#include <limits>
#include <ostream>

#include "problem/problem.h"

// Writes the LP of the constraints of the first `blocks` blocks (all of them by default).
void writeMps(std::ostream& os, const Problem& problem,
              std::size_t blocks = std::numeric_limits<std::size_t>::max());

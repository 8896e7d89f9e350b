// A problem as an incremental SMT-LIB 2 script in logic QF_LRA: the problem variables
// declared as reals, then per block one assert per constraint and one (check-sat), so that
// any SMT-LIB 2 solver answers sat or unsat where lrabench prints true or false.
#pragma once

#include <cstddef>
#include <limits>
#include <ostream>

#include "problem/problem.h"

// Writes the first `blocks` blocks (all of them by default), each followed by (check-sat).
void writeSmtLib(std::ostream& os, const Problem& problem,
                 std::size_t blocks = std::numeric_limits<std::size_t>::max());

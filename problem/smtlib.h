// A problem as an incremental SMT-LIB 2 script in logic QF_LRA: the problem variables
// declared as reals, then per block one assert per constraint and one (check-sat), so that
// any SMT-LIB 2 solver answers sat or unsat where lrabench prints true or false.
#pragma once

#include <ostream>

#include "problem/problem.h"

void writeSmtLib(std::ostream& os, const Problem& problem);

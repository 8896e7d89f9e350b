// Statistics: pivot counters of both engines and the three phase timers, in the stream's
// default number formats.
#pragma once

#include <ostream>

#include "hybrid/hybrid_solver.h"

// "pivot: N, pivot+update: M"
template <class Kind> void printCounters(const Simplex<Kind>& engine, std::ostream& os);

// The float counters, the exact counters, then the timers, one line each.
void printStats(const HybridSolver& solver, std::ostream& os);

// "RULE greedy: float F pivots by the rule and B by bland after S switches, exact ...": the
// check-loop pivots of each engine (pivot+update) before and after the switches to Bland's
// rule, and the number of checks that switched.
void printRuleStats(const HybridSolver& solver, std::ostream& os);

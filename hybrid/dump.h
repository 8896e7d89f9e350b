// State dumps for inspection: every row (with its alphaRows multipliers when the engine has
// them), every bound and value, the broken set and the two flags. Epsilon numbers print as
// the real part alone when eps is zero, else as (+ real (* eps epsilon)).
#pragma once

#include <ostream>

#include "hybrid/hybrid_solver.h"

std::ostream& operator<<(std::ostream& os, const EpsValue<double>& v);
std::ostream& operator<<(std::ostream& os, const EpsValue<Rational>& v);
std::ostream& operator<<(std::ostream& os, const FloatSimplex& engine);
std::ostream& operator<<(std::ostream& os, const ExactSimplex& engine);
// "FLOAT SIMPLEX:" and the float dump, then "EXACT SIMPLEX:" and the exact dump.
std::ostream& operator<<(std::ostream& os, const HybridSolver& solver);

// The float engine without a tableau: doubles, and a factorization of the basis in place of a
// tableau (simplex/float_factorized_row_update.h). Instantiated once, in
// float_factorized_simplex.cpp.
#pragma once

#include "simplex/engine.h"
#include "simplex/float_factorized_row_update.h"

static_assert(RowUpdateFor<FloatFactorizedRowUpdate, FloatFactorizedKind>);
static_assert(InstallsBasis<FloatFactorizedRowUpdate, FloatFactorizedKind>);

extern template struct Simplex<FloatFactorizedKind>;

using FloatFactorizedSimplex = Simplex<FloatFactorizedKind>;

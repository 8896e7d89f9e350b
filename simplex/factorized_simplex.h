// The factorized exact engine: the exact numbers, and a factorization of the basis in place
// of a tableau (simplex/factorized_row_update.h). Instantiated once, in factorized_simplex.cpp.
#pragma once

#include "simplex/engine.h"
#include "simplex/factorized_row_update.h"

static_assert(RowUpdateFor<FactorizedRowUpdate, FactorizedKind>);
static_assert(InstallsBasis<FactorizedRowUpdate, FactorizedKind>);

extern template struct Simplex<FactorizedKind>;

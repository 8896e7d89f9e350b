// The two engines: FloatSimplex on doubles with its tableau laid out by slot, ExactSimplex on
// GMP rationals with its tableau on residues, each instantiated once (float_simplex.cpp,
// exact_simplex.cpp). The design they share is simplex/engine.h.
#pragma once

#include "simplex/engine.h"
#include "simplex/exact_row_update.h"
#include "simplex/float_row_update.h"

static_assert(RowUpdateFor<FloatRowUpdate, FloatKind>);
static_assert(RowUpdateFor<ExactRowUpdate, ExactKind>);

extern template struct Simplex<FloatKind>;
extern template struct Simplex<ExactKind>;

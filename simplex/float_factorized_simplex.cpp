/*
 * Generates the factorized float engine's code for linking.
 */
#include "simplex/float_factorized_simplex.h"

#include "simplex/basis_impl.h"
#include "simplex/bounds_impl.h"
#include "simplex/check_impl.h"
#include "simplex/pivot_impl.h"
#include "simplex/tableau_impl.h"

// Instantiates only members already defined, so the includes must precede it.
template struct Simplex<FloatFactorizedKind>;

// The exact number type: GMP rationals, always kept in lowest terms.
#pragma once

#include <gmpxx.h>

using Rational = mpq_class;

// Rational arithmetic steps whose exact form matters to the exact engine's cost: a product
// accumulated as one fraction with a single gcd, and a zero written only when the value is
// not zero already. Each thread brings its own temporaries, allocated once and reused.
#pragma once

#include <gmpxx.h>

#include "numbers/rational.h"

// Temporaries of addProduct, one set per thread.
struct ProductScratch {
    mpz_class numerator, denominator, term, gcd;
};

// acc = acc + y * x as one fraction (an*yd*xd + yn*xn*ad) / (ad*yd*xd), brought to lowest
// terms with a single gcd; cheaper than a reduced product followed by a reduced sum. Nothing
// happens when x or y is zero.
void addProduct(Rational& acc, const Rational& y, const Rational& x, ProductScratch& s);

// x = 0, leaving an x that is zero untouched.
inline void setZero(Rational& x) {
    if (sgn(x) != 0)
        mpq_set_ui(x.get_mpq_t(), 0, 1);
}

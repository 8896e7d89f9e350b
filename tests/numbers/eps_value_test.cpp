#include <gtest/gtest.h>

#include "numbers/exact_bound.h"

TEST(EpsValue, RealPartDecidesFirst) {
    EXPECT_TRUE(EpsValue<Rational>(2, 100) < EpsValue<Rational>(3, -100));
}

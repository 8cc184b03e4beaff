// Curves and gradients between their keys, beyond their ends, and at times that are not numbers.

#include "host/render/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace host::testing {
namespace {

TEST(Curve, LinearBetweenKeysFlatBeyondTheEndsAndTheFirstKeyAtANaNTime) {
    const Curve curve{{{0, 1}, {0.5f, 0.2f}, {1, 0}}};
    EXPECT_FLOAT_EQ(curve.evaluate(0.25f), 0.6f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.75f), 0.1f);
    EXPECT_FLOAT_EQ(curve.evaluate(-3), 1);
    EXPECT_FLOAT_EQ(curve.evaluate(7), 0);
    EXPECT_FLOAT_EQ(curve.evaluate(std::numeric_limits<float>::infinity()), 0);
    EXPECT_FLOAT_EQ(curve.evaluate(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_FLOAT_EQ(Curve{}.evaluate(0.5f), 0);

    const Gradient gradient{{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}}};
    EXPECT_FLOAT_EQ(gradient.evaluate(std::numeric_limits<float>::quiet_NaN()).r, 1);
    EXPECT_FLOAT_EQ(gradient.evaluate(0.5f).a, 0.5f);
}

} // namespace
} // namespace host::testing

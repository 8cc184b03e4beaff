// Which point lights a draw gives its shader: a light left out must add nothing anywhere on the box.

#include "host/render/gl/light_reach.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

TEST(LightReach, ALightReachesABoxUpToItsRangeFromTheNearestFace) {
    const float quarterTurn = std::sqrt(0.5f);
    // A wall 20 long, 4 high, 0.2 thick, about the origin; its bounding sphere has a radius of over 10.
    const PlacedBox wall{{0, 0, 0}, {}, {20, 4, 0.2f}, {0.5f, 0.5f, 0.5f}};
    const PlacedBox turned{{0, 0, 0}, {0, quarterTurn, 0, quarterTurn}, {20, 4, 0.2f}, {0.5f, 0.5f, 0.5f}};
    const PlacedBox mirrored{{5, 0, 0}, {}, {-2, 2, 2}, {0.5f, 0.5f, 0.5f}};
    struct Case {
        const char* what;
        const PlacedBox& box;
        Vector3 light;
        float range;
        bool reaches;
    } cases[] = {
        {"in front of the face, just within range", wall, {3, 0, 0.1f + 7.99f}, 8, true},
        {"in front of the face, just beyond range", wall, {3, 0, 0.1f + 8.05f}, 8, false},
        {"past the end, within the sphere but not the wall", wall, {15, 0, 6}, 5, false},
        {"past the corner, within range of the edge", wall, {13, 3, 0}, 4, true},
        {"inside the box", wall, {0, 0, 0}, 0.01f, true},
        {"the turned wall runs along z", turned, {0, 0, 12}, 3, true},
        {"the turned wall is thin along x", turned, {6, 0, 0}, 5, false},
        {"a negative scale is a size", mirrored, {7.5f, 0, 0}, 1.6f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointLightReaches(c.light, c.range, c.box), c.reaches) << c.what;
}

} // namespace
} // namespace host

// The circle test with circles shrunk to (almost) a point: the overlap test
// needs no area from the circle, so a point circle inside the probe's box or
// on its edge is a hit and one beside it a miss.
#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "recipes/common/CircleTarget.h"

using recipe::CircleTarget;

TEST(CirclePointTest, APointCircleHitsTheBoxThatHoldsIt) {
    struct Case {
        const char* what;
        eng::Vec2 centre;
        bool hit;
    };
    // Box from (90, 90) to (110, 110).
    const eng::Rect box{90, 90, 20, 20};
    const Case cases[] = {
        {"at the box's centre", {100, 100}, true},
        {"near a corner inside", {91, 109}, true},
        {"on the right edge", {110, 100}, true},
        {"on a corner", {110, 110}, true},
        {"just right of the box", {110.5f, 100}, false},
        {"just above a corner", {110, 110.5f}, false},
    };
    for (float radius : {0.f, 0.05f}) {
        for (const Case& c : cases) {
            EXPECT_EQ(CircleTarget::boxMeetsCircle(box, c.centre, radius), c.hit) << c.what << ", radius " << radius;
        }
    }
}

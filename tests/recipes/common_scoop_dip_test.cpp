// The spoon's scoop on a screen whose two ratios differ: the dip goes 10
// design units left by the width's ratio and 10 down by the height's, and
// comes back, while the spoon turns to -15 degrees and upright again.
#include <gtest/gtest.h>

#include "dough_fixture.h"
#include "test_helpers.h"

using namespace eng;

class ScoopDip : public DoughFixture {
protected:
    ScoopDip() : DoughFixture({1080, 1920}) {}
};

TEST_F(ScoopDip, TheDipFollowsEachAxisByItsOwnRatio) {
    reachTurn(2);
    Sprite* spoon = step->measuringSpoon;
    const float rx = step->ratioX;
    const float ry = step->ratioY;
    ASSERT_FLOAT_EQ(rx, 1.40625f);
    ASSERT_FLOAT_EQ(ry, 1.875f);
    const Vec2 ready = spoon->getPosition();
    press(dough::worldCentre(spoon));
    ASSERT_EQ(spoon->getOpacity(), recipetest::opacityMark) << "the tap scoops";
    release(dough::worldCentre(spoon));
    // The dip starts with the press; no frame has run since.
    struct Stop {
        double at;  // seconds into the dip
        Vec2 where;
        float rotation;
    };
    const Stop stops[] = {
        {0.25, {ready.x - 5 * rx, ready.y - 5 * ry}, -7.5f},
        {0.5, {ready.x - 10 * rx, ready.y - 10 * ry}, -15.f},
        {0.75, {ready.x - 5 * rx, ready.y - 5 * ry}, -7.5f},
        {1.0, ready, 0.f},
    };
    int done = 0;
    for (const Stop& stop : stops) {
        const int until = framesOf(stop.at);
        frames(until - done);
        done = until;
        SCOPED_TRACE(stop.at);
        recipetest::expectNear(spoon->getPosition(), stop.where, "spoon", 0.02f);
        EXPECT_NEAR(spoon->getRotation(), stop.rotation, 0.02f);
    }
}

// Delivered, the spoon is empty at once and its load waits 0.4 s, then fades
// out over 3 s.
TEST_F(ScoopDip, TheDeliveredLoadWaitsThenFadesOverThreeSeconds) {
    reachTurn(2);
    Sprite* spoon = step->measuringSpoon;
    Sprite* load = step->yeastLoad;
    tapNode(spoon);
    framesUntil([&] { return spoon->getTag() == recipetest::armedTag && inputOn(); }, 3.0);
    ASSERT_EQ(load->getOpacity(), 255);
    press(dough::worldCentre(spoon));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    move(step->dropZone->getBoundingBox().center() - step->yeastSpoon.probeOffset);
    ASSERT_EQ(spoon->getTag(), recipetest::usedTag) << "delivered";
    EXPECT_EQ(spoon->getOpacity(), recipetest::opacityFull) << "empty at once";
    struct Stop {
        double at;
        float opacity;
    };
    const Stop stops[] = {{0.4, 255.f}, {0.45, 255.f * (1.f - 0.05f / 3.f)}, {1.9, 127.5f},
                          {3.4 - 1.0 / 60.0, 255.f / 180.f}, {3.4, 0.f}};
    int done = 0;
    for (const Stop& s : stops) {
        frames(framesOf(s.at) - done);
        done = framesOf(s.at);
        EXPECT_NEAR(float(load->getOpacity()), s.opacity, 1.f) << s.at << " s after the drop";
    }
}

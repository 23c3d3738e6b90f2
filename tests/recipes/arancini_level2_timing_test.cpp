// The seasoning and mixing step between its end points: the basil on the
// tipped plate shrinks only once the plate is tipped, and a spoon let go
// early brings its hint back only when it is home.
#include <gtest/gtest.h>

#include <cmath>

#include "arancini_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using MixingTiming = MixingFixture;

// The basil waits 0.75 s for the tip and then shrinks from 1 to 0.8 evenly
// over 2 s.
TEST_F(MixingTiming, TheBasilShrinksOnlyOnceThePlateIsTipped) {
    reachTurn(Turn::kBasilTurn);
    press(step->cheesePlate->getPosition());
    frames(1);
    move(step->dropZone->getPosition());
    startClock();
    ASSERT_EQ(step->cheesePlate->getTag(), recipetest::usedTag);
    release(step->dropZone->getPosition());
    struct Sample {
        double at;
        float scale;
    };
    const Sample samples[] = {{0.4, 1.f}, {0.72, 1.f}, {1.25, 0.95f}, {1.75, 0.9f}, {2.25, 0.85f}, {2.8, 0.8f}};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        at(s.at);
        EXPECT_NEAR(step->plateTopping->getScaleX(), s.scale, 0.004f);
        EXPECT_NEAR(step->plateTopping->getScaleY(), s.scale, 0.004f);
    }
}

// Let go before the first counted turn, the spoon flies home in 0.75 s;
// only then the hint shows, and input follows 0.3 s later.
TEST_F(MixingTiming, ASpoonLetGoEarlyShowsItsHintOnlyWhenHome) {
    reachTurn(Turn::kStirTurn);
    const Vec2 home = step->stirSpoon->getPosition();
    const Vec2 finger = pickSpoonOverPlate();
    strokes(finger, 50);
    ASSERT_LT(step->subCount, 4);
    release(finger);
    int shown = -1, open = -1, arrived = -1;
    for (int f = 1; f <= framesOf(1.5) && open < 0; ++f) {
        frames(1);
        const Vec2 p = step->stirSpoon->getPosition();
        if (arrived < 0 && std::abs(p.x - home.x) < 0.01f && std::abs(p.y - home.y) < 0.01f) arrived = f;
        if (shown < 0 && step->handPointer[1]->isVisible()) shown = f;
        if (inputOn()) open = f;
    }
    EXPECT_EQ(arrived, framesOf(0.75));
    EXPECT_EQ(shown, arrived);
    EXPECT_NEAR(open, framesOf(0.75 + 0.3), 1);
}

}  // namespace

// The whisk of the egg dip step on a screen wider than tall (so an x scaled
// by the wrong ratio shows): it follows the finger up to each edge of its
// box and stays put just past it, and its first stroke over the egg starts
// the egg's ripple.
#include <gtest/gtest.h>

#include "arancini_level4_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class EggDipBox : public EggDipFixture {
protected:
    // ratioX 1.5625, ratioY 1, ratioMin 1.
    EggDipBox() : EggDipFixture({1200, 1024}) {}
};

TEST_F(EggDipBox, TheWhiskFollowsTheFingerUpToEachEdgeOfItsBox) {
    reachTurn(Turn::kWhiskTurn);
    press(dough::worldPosition(step->whisk));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    const float rx = step->ratioX, rm = step->ratioMin;
    struct Row {
        float x, y;  // in design units: x times ratioX, y times ratioMin
        bool follows;
    };
    // The box runs from 342 to 524 across and from 386 to 497 up, edges
    // included.
    const Row rows[] = {
        {343, 440, true}, {341, 440, false}, {523, 440, true}, {525, 440, false},
        {430, 387, true}, {430, 385, false}, {430, 496, true}, {430, 498, false},
    };
    const Vec2 home{430.f * rx, 440.f * rm};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        move(home);
        frames(1);
        recipetest::expectNear(step->whisk->getPosition(), home, "back home");
        const Vec2 at{row.x * rx, row.y * rm};
        move(at);
        frames(1);
        recipetest::expectNear(step->whisk->getPosition(), row.follows ? at : home, row.follows ? "follows" : "stays");
    }
}

// 7 waves of amplitude 7 on a 20 x 7 grid, repeated for as long as the
// whisking goes on.
TEST_F(EggDipBox, TheFirstStrokeRipplesTheEggOnATwentyBySevenGrid) {
    reachTurn(Turn::kWhiskTurn);
    press(dough::worldPosition(step->whisk));
    frames(1);
    ASSERT_FALSE(step->mixtureGrid->isDeforming());
    move(whiskingPoint());
    frames(1);
    ASSERT_EQ(step->mixStage, 1);
    EXPECT_TRUE(step->mixtureGrid->isDeforming());
    EXPECT_EQ(step->mixtureGrid->gridX(), 20);
    EXPECT_EQ(step->mixtureGrid->gridY(), 7);
    EXPECT_EQ(step->mixtureGrid->waveCount(), 7);
    EXPECT_FLOAT_EQ(step->mixtureGrid->waveAmplitude(), 7.f);
    wait(10.5);
    EXPECT_TRUE(step->mixtureGrid->isDeforming());
}

}  // namespace

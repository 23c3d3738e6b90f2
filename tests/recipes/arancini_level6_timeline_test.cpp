// The breaded plate's drop read off the clock: each ball's swoosh comes as
// it starts for the pan (not as it lands), and the plate is back to its
// table size the moment it starts to leave.
#include <vector>

#include "arancini_level6_fixture.h"
#include "test_helpers.h"

namespace {

using FryingTimeline = FryingFixture;

TEST_F(FryingTimeline, SwooshesAsEachBallStartsAndThePlateShrinksAsItLeaves) {
    reachTurn(Turn::kBallsTurn);
    press(dough::worldCentre(step->breadedPlate));
    frames(1);
    const eng::Vec2 anchor = step->carryAnchor;
    const float rm = step->ratioMin;
    move(layerToWorld(step->panDropZone->getPosition() + eng::Vec2{0, 50.f * rm}));
    frames(1);
    ASSERT_EQ(step->breadedPlate->getTag(), recipetest::usedTag);
    clearTrace();

    struct Sample {
        double at;     // seconds after the drop
        long swooshes;  // "whoo_came.mp3" so far
        float scale;    // the breaded plate's
        bool leaving;   // on its way from the table to the right
    };
    // Balls 2, 1, 0 start at 0.5, 1.5 and 2.5 s; the plate waits at home
    // from 5.0 s and leaves from 5.5 s to 6.0 s.
    const Sample samples[] = {
        {0.4, 0, 0.77f * rm, false},  {0.6, 1, 0.77f * rm, false}, {1.4, 1, 0.77f * rm, false},
        {1.6, 2, 0.77f * rm, false},  {2.4, 2, 0.77f * rm, false}, {2.6, 3, 0.77f * rm, false},
        {3.6, 3, 0.77f * rm, false},  {5.4, 3, 0.77f * rm, false}, {5.6, 3, rm, true},
        {5.9, 3, rm, true},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        EXPECT_EQ(count("sound", "whoo_came.mp3"), s.swooshes);
        EXPECT_NEAR(step->breadedPlate->getScaleX(), s.scale, 1e-4);
        EXPECT_NEAR(step->breadedPlate->getScaleY(), s.scale, 1e-4);
        const eng::Vec2 at = step->breadedPlate->getPosition();
        if (s.leaving) {
            EXPECT_GT(at.x, anchor.x + 1.f);
            EXPECT_LT(at.x, 1000.f * step->ratioX - 1.f);
            EXPECT_NEAR(at.y, anchor.y, 0.01f);
        }
    }
}

}  // namespace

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

// The breaded plate and the strainer bring their hint only once they are in:
// the hand shows as the 0.7 s move ends and input opens 0.3 s later.
TEST_F(FryingTimeline, TheHintWaitsForThePlateAndTheStrainerToArrive) {
    struct Case {
        int turn;  // the turn handed over
        int before;  // the turn played to hand it over
    };
    const Case cases[] = {{Turn::kBallsTurn, Turn::kStoveOnTurn}, {Turn::kStrainerTurn, Turn::kBallsTurn}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.turn);
        TearDown();
        SetUp();
        reachTurn(k.before);
        frying::Playbook book = playbook();
        ASSERT_TRUE(book.playTurn(k.before)) << book.failure();
        framesUntil([&] { return step->toolIndex == k.turn; }, 15.0);
        ASSERT_EQ(step->toolIndex, k.turn);
        eng::Node* hand = step->handPointer[1];
        int shown = -1, open = -1;
        for (int f = 0; f <= framesOf(1.5) && open < 0; ++f) {
            if (shown < 0 && hand->isVisible()) shown = f;
            if (inputOn()) open = f;
            frames(1);
        }
        EXPECT_NEAR(shown, framesOf(0.7), 1);
        EXPECT_NEAR(open, framesOf(1.0), 1);
    }
}

// The oil stream as it is made, then shown with its sound in one frame and
// hidden with every effect stopped in one frame.
TEST_F(FryingTimeline, TheStreamIsMadeUnseenAndKeepsFrameWithItsSound) {
    reachTurn(Turn::kOilTurn);
    press(dough::worldCentre(step->oilBottle));
    frames(1);
    move(layerToWorld(step->panDropZone->getPosition()));
    ASSERT_EQ(step->oilBottle->getTag(), recipetest::usedTag);
    // Made at the hit, behind the bottle at its spout, turned and unseen.
    ASSERT_NE(step->oilStream, nullptr);
    EXPECT_EQ(step->oilStream->getParent(), step->oilBottle);
    EXPECT_EQ(step->oilStream->getLocalZOrder(), -1);
    EXPECT_TRUE(near(step->oilStream->getPosition(), {-20, 214}));
    EXPECT_FLOAT_EQ(step->oilStream->getRotation(), 90.f);
    EXPECT_EQ(step->oilStream->getOpacity(), 0);
    clearTrace();
    eng::Audio::instance().reset();
    int shown = -1, poured = -1, hidden = -1, stopped = -1;
    for (int f = 0; f <= framesOf(4.0); ++f) {
        frames(1);
        if (shown < 0 && step->oilStream->getOpacity() == 255) shown = f;
        if (poured < 0 && count("sound", "pouring_juice.mp3") > 0) poured = f;
        if (shown >= 0 && hidden < 0 && step->oilStream->getOpacity() == 0) hidden = f;
        if (stopped < 0 && stopCalls() > 0) stopped = f;
    }
    EXPECT_NEAR(shown, framesOf(0.5), 1);
    EXPECT_EQ(poured, shown);
    EXPECT_NEAR(hidden, framesOf(3.5), 1);
    EXPECT_EQ(stopped, hidden);
}

}  // namespace

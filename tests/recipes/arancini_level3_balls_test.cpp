// The finished ball's way onto the serving plate, the next ball, and the
// whole step played by the playbook: three balls, the plate's jump to the
// middle, the completion and Next's switch request.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level3_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class ShapingBalls : public ShapingFixture {
protected:
    // Plays ball `ball` (1-based) after the ones before it; returns in the
    // frame in which the ball starts towards the serving plate.
    void reachBallLeaving(int ball) {
        throughCard();
        ballshaping::Playbook book = playbook();
        for (int b = 1; b < ball; ++b) ASSERT_TRUE(book.playBall(b)) << book.failure();
        ASSERT_TRUE(book.playBall(ball)) << book.failure();
        framesUntil([&] { return step->toolIndex == Turn::kToPlateTurn; }, 3.0);
        ASSERT_EQ(step->toolIndex, Turn::kToPlateTurn);
    }
};

using recipetest::expectNear;

}  // namespace

TEST_F(ShapingBalls, TheFirstBallTravelsOntoTheServingPlateAndTheNextBallStarts) {
    reachBallLeaving(1);
    EXPECT_EQ(step->ballCount, 1);
    const Vec2 spot = step->plateBall[0]->getPosition();
    // Times from the hand-over, in seconds.
    wait(0.75);
    expectNear(step->servingPlate->getPosition(), step->m(617, 501), "plate in");
    wait(2.0);
    expectNear(step->palmHand->getPosition(), step->m(436, 569), "palm over the plate");
    EXPECT_EQ(int(step->plateBall[0]->getOpacity()), 0);
    wait(1.0);
    EXPECT_EQ(int(step->riceBall->getOpacity()), 0);
    EXPECT_EQ(int(step->plateBall[0]->getOpacity()), 255);
    wait(0.5);
    expectNear(step->palmHand->getPosition(), step->m(486, 319), "palm back");
    const long praise = praiseCount();
    wait(1.0 + 1.0 / 60);
    EXPECT_EQ(particlesNamed(step->servingPlate, "successBurst"), 1);
    EXPECT_EQ(praiseCount(), praise + 1);
    // The ball jumps twice in its spot, 100 high in the plate's space, in 1 s.
    float peak = 0.f;
    int humps = 0;
    bool up = false;
    int jumping = 0;
    while (step->toolIndex != Turn::kFirstScoopTurn && jumping < framesOf(2.0)) {
        frames(1);
        ++jumping;
        const float lift = step->plateBall[0]->getPosition().y - spot.y;
        peak = std::max(peak, lift);
        if (!up && lift > 50.f) ++humps;
        up = lift > 50.f;
    }
    EXPECT_NEAR(peak, 100.f, 0.5f);
    EXPECT_EQ(humps, 2);
    EXPECT_NEAR(jumping, framesOf(1.0), 2);
    expectNear(step->plateBall[0]->getPosition(), spot, "ball in its spot");
    // Everything is in place: the next ball's hint comes at once.
    EXPECT_EQ(step->riceHeap->getTag(), recipetest::armedTag);
    EXPECT_TRUE(step->tapHand.hand->isVisible());
    EXPECT_EQ(step->riceBall->getTag(), 1);
    EXPECT_FALSE(step->riceBall->isVisible());
    EXPECT_EQ(int(step->riceBall->getOpacity()), 255);
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_TRUE(inputOn());
    // The plate slides out again 7 s after the ball started towards it.
    expectNear(step->servingPlate->getPosition(), step->m(617, 501), "plate still in");
    EXPECT_EQ(recipetest::slideFrames(step->servingPlate, step->m(1000, 501), [this] { frames(1); }),
              framesOf(0.5))
        << "the plate slides out";
    EXPECT_EQ(count("sound", "whoo_came.mp3"), 3);
}

TEST_F(ShapingBalls, ThreeBallsFinishOnThePlateInTheMiddleAndNextLeavesForTheEggDip) {
    throughCard();
    dough::Pilot p = pilot();
    // No hand pointer ever shows, frame by frame.
    bool pointerShown = false;
    p.frames = [this, &pointerShown](int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            pointerShown = pointerShown || anyHandPointerShown();
        }
    };
    ballshaping::Playbook book(p);
    for (int ball = 1; ball <= ballshaping::kBalls; ++ball) {
        SCOPED_TRACE(ball);
        ASSERT_TRUE(book.playBall(ball)) << book.failure();
        EXPECT_EQ(step->scoopCount, 2 * ball);
    }
    framesUntil([&] { return step->toolIndex == Turn::kToPlateTurn; }, 3.0);
    EXPECT_EQ(step->ballCount, 3);
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_7.png");
    const long taps = count("sound", "decoration_tap.mp3");
    // The last ball reaches the plate (6.25 s), then the finish.
    wait(6.25);
    frames(1);
    EXPECT_EQ(step->toolIndex, Turn::kToPlateTurn);
    EXPECT_FALSE(inputOn());
    wait(0.5);
    expectNear(step->ricePlate->getPosition(), step->m(-250, 475), "rice plate away");
    expectNear(step->palmHand->getPosition(), step->s(486, -600), "palm away");
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), taps + 1);
    // Half way through its one jump the plate is 150 above the straight way.
    wait(0.5);
    const Vec2 from = step->m(617, 501), to = step->m(384, 401);
    EXPECT_NEAR(step->servingPlate->getPositionY(), (from.y + to.y) / 2 + 150.f * step->ratioMin, 2.f);
    EXPECT_NEAR(step->servingPlate->getPositionX(), (from.x + to.x) / 2, 4.f);
    wait(0.25);
    expectNear(step->cheeseBowl->getPosition(), step->m(-250, 287), "bowl away");
    wait(0.25 + 1.0 / 60);
    expectNear(step->servingPlate->getPosition(), step->m(384, 401), "plate in the middle");
    EXPECT_FLOAT_EQ(step->servingPlate->getScaleX(), step->ratioMin);
    for (Sprite* ball : step->plateBall) EXPECT_EQ(int(ball->getOpacity()), 255);
    // The completion: sparkle over the screen, then Next with its stars.
    wait(0.5 + 1.0 / 60);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());
    wait(1.0 + 1.0 / 60);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_EQ(particlesNamed(step->nextButton, "winnerStars"), 1);
    EXPECT_TRUE(inputOn());

    clearTrace();
    ASSERT_TRUE(book.tapNext()) << book.failure();
    // The test stops at the request; the egg dip step is not played here.
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level4"});
    EXPECT_FALSE(pointerShown);
    // The step writes no global on the way out.
    EXPECT_EQ(adTypeIndex, 0);
    EXPECT_EQ(loadingScreenTag, 0);
}

// On a screen much wider than the design canvas (ratioMin is the height's),
// where screen and ratioMin points part ways in x as well as y.
class ShapingWide : public ShapingFixture {
protected:
    ShapingWide() : ShapingFixture({1200, 1024}) {}
};

TEST_F(ShapingWide, PlaysThroughToTheEggDipRequest) {
    ASSERT_LT(step->ratioMin, step->ratioX);
    throughCard();
    ballshaping::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(count("switch", "onArancini_Level4"), 1);
    EXPECT_EQ(step->scoopCount, 6);
    EXPECT_EQ(step->ballCount, 3);
}

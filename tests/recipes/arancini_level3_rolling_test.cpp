// Rolling the ball: the rolling hand and the gauge come on, no stage is taken
// while the hand rises and settles, then one stage per counting stroke at
// least 3 s apart; the rubbing sound's gate; the line above which the hand no
// longer follows; letting go before and after the ball is round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level3_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class ShapingRolling : public ShapingFixture {
protected:
    // Plays the first three turns of ball 1; returns in the frame in which
    // the rolling turn was handed over.
    void reachRollingStart() {
        throughCard();
        ballshaping::Playbook book = playbook();
        for (int turn = 1; turn < Turn::kRollTurn; ++turn) ASSERT_TRUE(book.playTurn(1, turn)) << book.failure();
        framesUntil([&] { return step->toolIndex == Turn::kRollTurn; }, 5.0);
        ASSERT_EQ(step->toolIndex, Turn::kRollTurn);
    }
    // Rubs until the stage changes (at most `seconds`); the frames it took.
    int rubUntilStage(int stage, double seconds) {
        const eng::Vec2 ring[4] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
        int n = 0;
        while (step->ballStage() != stage && n < framesOf(seconds)) {
            move(palmCentre() + ring[n % 4]);
            frames(1);
            ++n;
        }
        return n;
    }
    float bar() const { return step->progressBar.fillPercent(); }
};

using recipetest::expectNear;

}  // namespace

TEST_F(ShapingRolling, TheRollingHandAndTheGaugeComeOn) {
    reachRollingStart();
    frames(1);
    EXPECT_TRUE(step->rollingHand->isVisible());
    EXPECT_TRUE(step->progressBar.frame()->isVisible());
    EXPECT_FLOAT_EQ(bar(), 0.f);
    wait(1.0);
    expectNear(step->progressBar.frame()->getPosition(), step->s(668, 512), "gauge in place");
    const int armed = framesUntil([&] { return step->rollingHand->getTag() == recipetest::armedTag; }, 2.0);
    EXPECT_NEAR(armed, framesOf(0.5), 2);
    expectNear(step->rollingHand->getPosition(), step->m(497, 312), "hand in place");
    // The rolling hint turns once every 4 s over the rolling hand.
    EXPECT_TRUE(step->rollHint->isVisible());
    expectNear(step->rollHint->getPosition(), {210, 620}, "hint");
    wait(1.0);
    EXPECT_NEAR(step->rollHint->getRotation(), 90.f, 2.f);
    EXPECT_FALSE(anyHandPointerShown());
    EXPECT_FALSE(step->tapHand.hand->isVisible());
}

TEST_F(ShapingRolling, StagesComeOnlyAfterTheBlockAndThenAtMostEveryThreeSeconds) {
    reachRollingStart();
    const int risen = framesUntil([&] { return inputOn(); }, 3.0);
    pickRollingHand();
    EXPECT_FALSE(step->rollHint->isVisible());
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 4);
    // Rubbing all through the block takes no stage.
    rubFrames(framesOf(4.5) - risen - 1 - 3, palmCentre());
    EXPECT_EQ(step->ballStage(), 1);
    const int toStage2 = rubUntilStage(2, 1.0);
    EXPECT_LE(toStage2, 6);
    ASSERT_EQ(step->ballStage(), 2);
    EXPECT_FALSE(step->firstScoop->isVisible());
    EXPECT_EQ(picture(step->riceBall), "AR_screen3_hand_ani_2.png");
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), 1);
    rub(0.6);
    EXPECT_FLOAT_EQ(bar(), 33.f);

    // The next stage only once 3 s have passed.
    const int toStage3 = rubUntilStage(3, 5.0);
    EXPECT_NEAR(toStage3 + framesOf(0.6), framesOf(3.0), 1);
    ASSERT_EQ(step->ballStage(), 3);
    EXPECT_EQ(picture(step->riceBall), "AR_screen3_hand_ani_3.png");
    // The second fill starts at 34 %.
    frames(1);
    EXPECT_GE(bar(), 34.f);
    EXPECT_LT(bar(), 40.f);
    rub(0.6);
    EXPECT_FLOAT_EQ(bar(), 66.f);

    // The second scoop got its burst when it was dropped.
    const int bursts = particlesNamed(step->riceBall, "successBurst");
    const int toStage4 = rubUntilStage(4, 5.0);
    EXPECT_NEAR(toStage4 + framesOf(0.6), framesOf(3.0), 1);
    ASSERT_EQ(step->ballStage(), 4);
    EXPECT_EQ(picture(step->riceBall), "AR_screen3_hand_ani_4.png");
    EXPECT_EQ(particlesNamed(step->riceBall, "successBurst"), bursts + 1);
    rub(0.6);
    EXPECT_FLOAT_EQ(bar(), 100.f);

    // A round ball takes nothing more, however long the rubbing.
    rub(4.0);
    EXPECT_EQ(step->ballStage(), 4);
    EXPECT_EQ(count("sound", "decoration_tap.mp3"), 3);
    EXPECT_EQ(particlesNamed(step->riceBall, "successBurst"), bursts + 1);
    EXPECT_EQ(step->dragging, 1);
}

TEST_F(ShapingRolling, TheRubbingSoundStartsAtMostOnceInOneAndAHalfSeconds) {
    reachRollingStart();
    framesUntil([&] { return inputOn(); }, 3.0);
    pickRollingHand();
    std::vector<int> starts;
    const Vec2 ring[4] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
    for (int f = 0; f < framesOf(5.0); ++f) {
        const long before = count("sound", "drag.mp3");
        move(palmCentre() + ring[f % 4]);
        frames(1);
        if (count("sound", "drag.mp3") > before) starts.push_back(f);
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts.front(), 0);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], framesOf(1.5));
}

TEST_F(ShapingRolling, StrokesAwayFromThePalmCountForNothing) {
    reachRollingStart();
    framesUntil([&] { return inputOn(); }, 3.0);
    wait(3.0);  // the block is over
    pickRollingHand();
    const float half = step->tipProbe->getBoundingBox().size.width * 0.5f;
    // The probe's box just outside the large circle, the finger below the line.
    const Vec2 outside = palmCentre() + Vec2{half + 210.f * step->ratioMin, 0};
    ASSERT_LE(outside.y, step->rollCeiling());
    rub(1.0, outside);
    EXPECT_EQ(step->ballStage(), 1);
    EXPECT_EQ(count("sound", "drag.mp3"), 0);
    expectNear(step->rollingHand->getPosition(), outside + Vec2{0, -5}, "the hand follows", 6.f);
    // Just inside, the first stroke counts.
    const Vec2 inside = palmCentre() + Vec2{half + 190.f * step->ratioMin, 0};
    move(inside);
    frames(1);
    EXPECT_EQ(step->ballStage(), 2);
    EXPECT_EQ(count("sound", "drag.mp3"), 1);
}

TEST_F(ShapingRolling, AboveTheLineTheHandStaysAndStrokesStillCountAtItsLastPlace) {
    reachRollingStart();
    framesUntil([&] { return inputOn(); }, 3.0);
    wait(3.0);
    pickRollingHand();
    // The probe still lies where the second scoop was dropped, on the palm.
    const Vec2 probeBefore = step->tipProbe->getPosition();
    const Vec2 handBefore = step->rollingHand->getPosition();
    const Vec2 high{palmCentre().x, step->rollCeiling() + 40.f};
    move(high);
    frames(1);
    expectNear(step->rollingHand->getPosition(), handBefore, "the hand stays");
    expectNear(step->tipProbe->getPosition(), probeBefore, "the probe stays");
    EXPECT_EQ(step->ballStage(), 2);
    // Right on the line the hand follows again.
    const Vec2 onLine{palmCentre().x + 10.f, step->rollCeiling() - 1.f};
    move(onLine);
    frames(1);
    expectNear(step->rollingHand->getPosition(), onLine, "the hand follows on the line", 0.01f);
}

TEST_F(ShapingRolling, LettingGoBeforeTheBallIsRoundKeepsTheStage) {
    reachRollingStart();
    framesUntil([&] { return inputOn(); }, 3.0);
    wait(3.0);
    pickRollingHand();
    rubUntilStage(2, 1.0);
    ASSERT_EQ(step->ballStage(), 2);
    rub(0.6);
    const Vec2 away = palmCentre() + Vec2{60, -40};
    move(away);
    frames(1);
    release(away);
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_FALSE(inputOn());
    wait(0.75);
    expectNear(step->rollingHand->getPosition(), step->m(497, 312), "back in place");
    EXPECT_NE(step->rollingHand->getTag(), recipetest::usedTag);
    EXPECT_TRUE(step->rollHint->isVisible());
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->ballStage(), 2);
    EXPECT_FLOAT_EQ(bar(), 33.f);
    EXPECT_EQ(step->toolIndex, Turn::kRollTurn);
    // Rolling goes on from the stage reached.
    pickRollingHand();
    rubUntilStage(3, 4.0);
    EXPECT_EQ(step->ballStage(), 3);
}

TEST_F(ShapingRolling, TheRoundBallIsLetGoWhereverTheFingerIs) {
    reachRollingStart();
    framesUntil([&] { return inputOn(); }, 3.0);
    pickRollingHand();
    const Vec2 anchor = step->carryAnchor;
    expectNear(anchor, step->m(497, 312), "anchor");
    const int bursts = particlesNamed(step->riceBall, "successBurst");
    rubUntilStage(4, 15.0);
    ASSERT_EQ(step->ballStage(), 4);
    const long praise = praiseCount();
    // Far from the palm, above the line.
    const Vec2 far{700.f, 900.f};
    move(far);
    frames(1);
    release(far);
    frames(1);
    EXPECT_EQ(step->rollingHand->getTag(), recipetest::usedTag);
    EXPECT_FALSE(inputOn());
    wait(1.0);
    expectNear(step->rollingHand->getPosition(), {anchor.x, -600.f * step->ratioY}, "below the screen");
    expectNear(step->progressBar.frame()->getPosition(), step->s(900, 512), "gauge aside");
    EXPECT_TRUE(step->progressBar.frame()->isVisible());
    frames(1);
    // One when it became round, one now.
    EXPECT_EQ(particlesNamed(step->riceBall, "successBurst"), bursts + 2);
    EXPECT_EQ(praiseCount(), praise + 1);
    EXPECT_FALSE(step->rollingHand->isVisible());
    EXPECT_EQ(step->toolIndex, Turn::kToPlateTurn);
}

// The dipping turn: a ball into the egg and over the bowl, the right plate
// sliding in after the first dip, a dipped ball that must be delivered
// before any other is picked, releases on the way, the deliveries, and the
// whole step played by the playbook up to Next's switch to the bread crumbs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level4_fixture.h"

using namespace eng;

namespace {

// Each test starts once the dipping turn has been handed over. A full round for one ball is
// carryBall, waitDipped, waitPlateIn, then pickBall and a second move to zoneCentre(). The zone
// changes place between bowl and right plate, so its centre is asked for anew at each step.
class EggDipBalls : public EggDipFixture {
protected:
    void SetUp() override {
        EggDipFixture::SetUp();
        reachTurn(Turn::kDipTurn);
    }
    // Leaves the finger down and checks nothing, so it also serves for picks that must be refused.
    void pickBall(int n) {
        press(ballPoint(n));
        frames(1);
    }
    // Carries ball `n` onto the zone; returns in the frame after the drop.
    void carryBall(int n) {
        // The move starts the dip and ends the drag; the release only lifts the finger so that the
        // next press is a new one.
        pickBall(n);
        move(zoneCentre());
        frames(1);
        release(zoneCentre());
        frames(1);
    }
    // Waits until the dipped ball shows over the bowl and input is back.
    void waitDipped(int n) {
        // Call this only after the dip has begun. Before it the ball is visible and input is on,
        // so the wait would end at once. ASSERT_TRUE leaves just this helper; the calling test
        // runs on.
        framesUntil([&] { return step->dipBall[n]->isVisible() && inputOn(); }, 5.0);
        ASSERT_TRUE(inputOn());
    }
    void waitPlateIn() {
        // A plate that has not set off has no running actions either, so waitDipped must come
        // first. After later dips the plate stays put and only input is waited for.
        framesUntil([&] { return step->rightPlate->getNumberOfRunningActions() == 0 && inputOn(); }, 5.0);
    }
};

}  // namespace

TEST_F(EggDipBalls, PickingABallLiftsItAboveTheOthersAndPointsAtTheBowl) {
    clearTrace();
    pickBall(3);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->selectedBall, 3);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    EXPECT_EQ(step->dipBall[3]->getLocalZOrder(), 10);
    EXPECT_EQ(step->dipBall[3]->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dipBall[1]->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->dipBall[2]->getTag(), recipetest::armedTag);
    expectNear(step->handPointer[1]->getPosition(), step->m(363, 559), "hint over the bowl", 10.5f);
    move(step->m(300, 700));
    frames(1);
    expectNear(step->dipBall[3]->getPosition(), step->m(300, 700), "ball at the finger");
}

TEST_F(EggDipBalls, ABallLetGoBeforeTheDipGoesBackAndAnyBallCanBePickedAgain) {
    pickBall(2);
    move(step->m(300, 800));
    frames(1);
    clearTrace();
    release(step->m(300, 800));
    EXPECT_EQ(traced("sound"), std::vector<std::string>{});
    EXPECT_FALSE(inputOn());
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(step->dipBall[n]->getTag(), recipetest::usedTag) << n;
    wait(0.5 + 1.0 / 60);
    expectNear(step->dipBall[2]->getPosition(), step->leftPlace(2), "ball 2 home");
    EXPECT_EQ(step->dipBall[2]->getLocalZOrder(), 2);
    wait(0.3);
    ASSERT_TRUE(inputOn());
    pickBall(1);
    EXPECT_EQ(step->selectedBall, 1);
}

TEST_F(EggDipBalls, TheDipSoaksTheBallInTheEggAndBringsTheRightPlate) {
    clearTrace();
    pickBall(1);
    // The finger stays down until the end of this test: reaching the zone is enough to dip,
    // without a release.
    move(zoneCentre());
    frames(1);
    EXPECT_TRUE(step->ballDipped);
    EXPECT_EQ(step->dipCount, 1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(count("sound", "gel.mp3"), 1);
    expectNear(step->dropZone->getPosition(), step->m(615, 593), "zone over the right plate");
    Node* splash = step->bowlFront->getChildByName("dipSplash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLocalZOrder(), 10);
    const Size front = step->bowlFront->getContentSize();
    expectNear(splash->getPosition(), {front.width / 2, front.height / 2 + 50}, "splash");
    Sprite* ball = step->dipBall[1];
    // Two sprites share the work: the carried ball hides and is placed over the bowl, while
    // dippingBall inside the bowl plays the dip.
    EXPECT_FALSE(ball->isVisible());
    expectNear(ball->getPosition(), step->overBowl(), "ball over the bowl");
    EXPECT_TRUE(step->dippingBall->isVisible());
    // Into the egg, out dipped.
    const int down = framesUntil([&] { return picture(step->dippingBall) == "AR_screen4_egg_deep_ball.png"; }, 3.0);
    // The 0.1 s and 1.0 s make 66 frames at 60 a second. One has already run since the move, so
    // about 65 remain.
    EXPECT_NEAR(down, framesOf(0.1 + 1.0) - 1, 1);
    // At most one frame's way up again.
    expectNear(step->dippingBall->getPosition(), {178, 131}, "in the egg", 5.f);
    // The hidden ball changes its picture in the same frame, so it is already coated when it shows
    // again.
    EXPECT_EQ(picture(ball), "AR_screen4_egg_deep_ball.png");
    expectNear(step->rightPlate->getPosition(), step->m(1423, 518), "plate still out");
    wait(0.5);
    EXPECT_FALSE(step->dippingBall->isVisible());
    // The bowl's ball gets its plain picture back while hidden, ready for the next dip.
    EXPECT_EQ(picture(step->dippingBall), "AR_screen4_rice_ball.png");
    EXPECT_TRUE(ball->isVisible());
    expectNear(step->handPointer[1]->getPosition(), step->m(362, 590), "hint at the dipped ball", 10.5f);
    wait(1.0);
    expectNear(step->rightPlate->getPosition(), step->m(623, 518), "plate in");
    release(zoneCentre());
}

TEST_F(EggDipBalls, WhileADippedBallWaitsNoOtherBallCanBePicked) {
    carryBall(1);
    waitDipped(1);
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        pickBall(n);
        EXPECT_EQ(step->dragging, 0);
        // Lifting the finger after each refused pick gives the next ball a fresh press.
        release(ballPoint(n));
        frames(1);
    }
    // The dipped one can.
    pickBall(1);
    EXPECT_EQ(step->dragging, 1);
    expectNear(step->handPointer[1]->getPosition(), step->m(610, 681), "hint over the right plate", 10.5f);
}

TEST_F(EggDipBalls, ADeliveryIsIgnoredWhileTheRightPlateSlidesIn) {
    carryBall(1);
    waitDipped(1);
    // Without a plate still on its way, the refusal below would prove nothing.
    ASSERT_GT(step->rightPlate->getNumberOfRunningActions(), 0u);
    pickBall(1);
    move(zoneCentre());
    frames(1);
    // The refused delivery does not end the drag, so the ball stays with the finger.
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->subCount, 0);
    // Keeping the finger there, the delivery comes once the plate is in.
    framesUntil([&] {
        // Each pass sends another move, so the test does not depend on a resting finger being
        // noticed.
        move(zoneCentre());
        return step->subCount == 1;
    }, 2.0);
    EXPECT_EQ(step->subCount, 1);
    EXPECT_EQ(step->rightPlate->getNumberOfRunningActions(), 0u);
}

TEST_F(EggDipBalls, ADippedBallLetGoAwayFromThePlateGoesBackOverTheBowl) {
    carryBall(1);
    waitDipped(1);
    waitPlateIn();
    pickBall(1);
    move(step->m(200, 850));
    frames(1);
    release(step->m(200, 850));
    wait(0.5 + 1.0 / 60);
    // Once dipped, a ball's home is over the bowl and no longer its place on the left plate.
    expectNear(step->dipBall[1]->getPosition(), step->overBowl(), "back over the bowl");
    EXPECT_TRUE(step->ballDipped);
    expectNear(step->handPointer[1]->getPosition(), step->m(362, 590), "hint at it again", 10.5f);
    wait(0.3);
    ASSERT_TRUE(inputOn());
    // Still the only ball that may be picked.
    pickBall(2);
    EXPECT_EQ(step->dragging, 0);
}

TEST_F(EggDipBalls, EachDeliveryPutsTheBallInItsPlaceOnTheRightPlate) {
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        carryBall(n);
        waitDipped(n);
        waitPlateIn();
        clearTrace();
        pickBall(n);
        move(zoneCentre());
        frames(1);
        Sprite* ball = step->dipBall[n];
        EXPECT_EQ(step->subCount, n);
        EXPECT_FALSE(step->ballDipped);
        EXPECT_FALSE(inputOn());
        EXPECT_FLOAT_EQ(ball->getScaleX(), 0.9f * step->ratioMin);
        expectNear(ball->getPosition(), step->rightPlace(n), "right place");
        EXPECT_EQ(ball->getLocalZOrder(), n);
        EXPECT_EQ(int(ball->getOpacity()), recipetest::opacityMark);
        expectNear(step->dropZone->getPosition(), step->m(362, 520), "zone back over the bowl");
        for (int other = n + 1; other <= 3; ++other) {
            EXPECT_EQ(step->dipBall[other]->getTag(), recipetest::usedTag);
        }
        release(zoneCentre());
        wait(0.3 + 1.0 / 60);
        EXPECT_EQ(particlesNamed(ball, "successBurst"), 1);
        EXPECT_FLOAT_EQ(ball->getChildByName("successBurst")->getGlobalZOrder(), 1.f);
        expectNear(step->handPointer[1]->getPosition(), step->m(145, 730), "hint at the balls", 10.5f);
        wait(0.3);
        ASSERT_TRUE(inputOn());
        // Delivered balls stay where they are.
        pickBall(n);
        EXPECT_EQ(step->dragging, 0);
        release(ballPoint(n));
        frames(1);
    }
    // Only the first dip brought the plate.
    EXPECT_EQ(step->dipCount, 2);
    EXPECT_EQ(step->rightPlate->getNumberOfRunningActions(), 0u);
}

class EggDipEndToEnd : public EggDipFixture {};

TEST_F(EggDipEndToEnd, TheThirdDeliveryShowsNextAndNextLeavesForTheBreadCrumbs) {
    closeCard();
    eggdip::Playbook book = playbook();
    for (int n = 1; n <= eggdip::kEggs; ++n) ASSERT_TRUE(book.crackEgg(n)) << book.failure();
    ASSERT_TRUE(book.whisk()) << book.failure();
    // The last ball is dipped apart from the others, so that the checks below start right at its
    // delivery.
    for (int n = 1; n <= eggdip::kBalls - 1; ++n) ASSERT_TRUE(book.dipBall(n)) << book.failure();
    ASSERT_TRUE(book.dipBall(eggdip::kBalls)) << book.failure();
    // The last delivery locked input; Next shows 1.8 s later.
    EXPECT_FALSE(inputOn());
    const long praise = praiseCount();
    // Next is enabled after 0.8 s but stays hidden for another 1.0 s, with input locked until it
    // shows.
    wait(0.3 + 0.5 + 1.0 / 60);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());
    wait(1.0);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_EQ(particlesNamed(step->nextButton, "winnerStars"), 1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praiseCount(), praise + 1);

    clearTrace();
    ASSERT_TRUE(book.tapNext()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level5"});
    // Input is locked again as soon as Next is tapped, before the fade is over.
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestAranciniLevel5);
    // The bread crumb step takes over after the fade.
    step = nullptr;
    // The old step may be gone once the new one runs, so from here the scene is reached through
    // running().
    wait(0.6);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Arancini_Level5");
}

namespace {

// The first dip by the clock, in frames from it: into the egg by 1.1 s, up
// again and gone at 1.6 s, when the ball shows over the bowl; the right
// plate in by 2.6 s. Then the delivery's burst 0.3 s after it.
TEST_F(EggDipBalls, TheFirstDipByTheClock) {
    pickBall(1);
    move(zoneCentre());
    ASSERT_TRUE(step->ballDipped);
    Sprite* ball = step->dipBall[std::size_t(step->selectedBall)];
    ASSERT_FALSE(ball->isVisible());
    const auto at = [](const Node* n, Vec2 p) {
        return std::abs(n->getPositionX() - p.x) < 0.01f && std::abs(n->getPositionY() - p.y) < 0.01f;
    };
    int inEgg = -1, up = -1, gone = -1, shown = -1, plateIn = -1;
    for (int f = 1; f <= framesOf(3.0); ++f) {
        frames(1);
        if (inEgg < 0 && at(step->dippingBall, {178, 131})) inEgg = f;
        if (up < 0 && inEgg > 0 && at(step->dippingBall, {178, 277})) up = f;
        if (gone < 0 && inEgg > 0 && !step->dippingBall->isVisible()) gone = f;
        if (shown < 0 && ball->isVisible()) shown = f;
        if (plateIn < 0 && at(step->rightPlate, step->m(623, 518))) plateIn = f;
    }
    EXPECT_EQ(inEgg, framesOf(1.1));
    EXPECT_EQ(up, framesOf(1.6));
    EXPECT_EQ(gone, framesOf(1.6));
    EXPECT_EQ(shown, framesOf(1.6));
    EXPECT_EQ(plateIn, framesOf(2.6));
    release(zoneCentre());
    frames(1);
    // The delivery's burst comes 0.3 s after it.
    framesUntil([&] { return inputOn(); }, 2.0);
    pickBall(1);
    move(zoneCentre());
    ASSERT_EQ(step->subCount, 1);
    const int toBurst = framesUntil([&] { return particlesNamed(ball, "successBurst") == 1; }, 1.0);
    EXPECT_EQ(toBurst, framesOf(0.3));
}

}  // namespace

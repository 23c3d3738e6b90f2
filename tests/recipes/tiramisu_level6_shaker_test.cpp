// Carrying the cocoa shaker: the pick-up, a release off the cake, a second
// finger, and the one drop that only an armed shaker can make.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_helpers.h"
#include "tiramisu_level6_fixture.h"

namespace {

class DustingShaker : public DustingFixture {};

TEST_F(DustingShaker, PickUpHoldsTheShakerAndPointsAtTheCake) {
    reachShaker();
    clearTrace();
    const eng::Vec2 home = step->cocoaShaker->getPosition();
    pickShaker();
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa1.png");
    EXPECT_EQ(step->shakerHome, home);
    eng::Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
    EXPECT_NEAR(hand->getPositionX(), step->t(380, 620).x, 0.01f);
    EXPECT_NEAR(hand->getPositionY(), step->t(380, 620).y, 10.01f);
    // Probe and shaker follow the finger, with no offset.
    const eng::Vec2 finger = home + eng::Vec2{-40, 30};
    move(finger);
    frames(1);
    expectAt(step->cocoaShaker, finger);
    expectAt(step->tipProbe, finger);
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::armedTag) << "not over the cake";
}

TEST_F(DustingShaker, ATouchBesideTheShakerPicksNothing) {
    reachShaker();
    clearTrace();
    press(centre(step->cocoaShaker) + eng::Vec2{0, 400});
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa2.png");
}

// Let go anywhere off the zone, the shaker flies back where it was picked
// up, silently, and takes its resting picture; input and the hint come back
// 0.3 s after it arrives.
TEST_F(DustingShaker, ReleaseOffTheCakeFliesBackSilently) {
    reachShaker();
    const eng::Vec2 home = step->cocoaShaker->getPosition();
    pickShaker();
    const eng::Vec2 off = home + eng::Vec2{-30, -200};
    move(off);
    frames(1);
    clearTrace();
    const long stopsBefore = audioCalls("stopAllEffects");
    release(off);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa1.png") << "until it is back";

    wait(0.5);
    expectAt(step->cocoaShaker, home);
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa2.png");
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_NEAR(step->handPointer[1]->getPositionX(), step->t(650, 850).x, 0.01f);
    EXPECT_FALSE(inputOn());
    wait(0.32);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(audioCalls("stopAllEffects"), stopsBefore);
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->toolIndex, kShakerTurn);

    // And it can be carried again, onto the cake this time.
    dropShaker();
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::usedTag);
}

// A second finger landing on the carried shaker must not pick it up again:
// its way home would become the middle of the table.
TEST_F(DustingShaker, ASecondFingerDoesNotMoveTheShakersHome) {
    reachShaker();
    const eng::Vec2 home = step->cocoaShaker->getPosition();
    pickShaker();
    const eng::Vec2 carried = home + eng::Vec2{-60, -150};
    move(carried);
    frames(1);
    clearTrace();
    press(carried, 1);
    frames(1);
    EXPECT_TRUE(traced("sound").empty()) << "no second pick-up";
    EXPECT_EQ(step->shakerHome, home);
    release(carried);
    wait(0.5);
    expectAt(step->cocoaShaker, home);
}

TEST_F(DustingShaker, TheDropTakesTheShakerAndKeepsInputOff) {
    reachShaker();
    dropShaker();
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // Lifting the finger now does nothing: no flight home, no hint.
    release(centre(step->dropZone));
    frames(1);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    for (double t = 0; t < 6.0; t += 0.5) {
        wait(0.5);
        EXPECT_FALSE(inputOn()) << t;
    }
}

// Only an armed shaker drops: one that is still carried after its tag was
// spent (a second drop) is moved but starts nothing.
TEST_F(DustingShaker, AShakerWithoutItsArmedTagCannotDrop) {
    reachShaker();
    pickShaker();
    step->cocoaShaker->setTag(recipetest::usedTag);
    move(centre(step->dropZone));
    frames(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->cocoaShaker->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa1.png");
    wait(1.5);
    EXPECT_FALSE(step->powder->isVisible());
}

}  // namespace

namespace {

class DustingHints : public DustingFixture {};

// The hint at the armed shaker and over the cake once it is held, by place,
// rotation and bob; the plate, cake and shaker slides of the entry in frames.
TEST_F(DustingHints, HintsAndEntrySlides) {
    closeCard();
    const auto tick = [this] { frames(1); };
    const float rm = step->ratioMin;
    // The entry runs a frame after the close; plate and cake slide 1 s.
    EXPECT_EQ(recipetest::slideFrames(step->plateSprite, step->t(344, 355), tick), framesOf(1.0));
    EXPECT_TRUE(std::abs(step->cakeSprite->getPositionX() - (step->t(344, 355).x + 46.f * rm)) < 0.01f);
    EXPECT_TRUE(std::abs(step->cakeSprite->getPositionY() - (step->t(344, 355).y + 72.f * rm)) < 0.01f);
    // The shaker then slides 0.75 s.
    EXPECT_EQ(recipetest::slideFrames(step->cocoaShaker, step->t(665, 635), tick), framesOf(0.75));
    framesUntil([&] { return inputOn(); }, 2.0);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), step->t(650, 850), 210.f, false,
                           step->ratioX, "at the shaker");
    press(dough::worldCentre(step->cocoaShaker));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), step->t(380, 620), 180.f, false,
                           step->ratioX, "over the cake");
}

}  // namespace

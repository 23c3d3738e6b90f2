// The egg turn: picking an egg off the plate, letting it go away from the
// bowl, the drop onto the bowl with its flight onto the rim and the crack,
// and the two cracks that end the turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level4_fixture.h"

using namespace eng;

namespace {

class EggDipEggs : public EggDipFixture {
protected:
    void SetUp() override {
        EggDipFixture::SetUp();
        reachTurn(Turn::kEggTurn);
    }
    // Picks egg `n`; the finger stays down.
    void pickEgg(int n) {
        press(eggPoint(n));
        frames(1);
    }
    // Picks egg `n` and drops it on the bowl; returns in the frame of the
    // drop.
    void dropEgg(int n) {
        pickEgg(n);
        move(zoneCentre());
        frames(1);
        release(zoneCentre());
    }
};

}  // namespace

TEST_F(EggDipEggs, PickingAnEggLiftsItOffThePlateAndPointsAtTheBowl) {
    clearTrace();
    pickEgg(2);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->selectedEgg, 2);
    EXPECT_FALSE(step->plateEgg[2]->isVisible());
    EXPECT_TRUE(step->plateEgg[1]->isVisible());
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    expectNear(hand->getPosition(), step->s(370, 513), "hint over the bowl", 10.5f);
    // The proxy carries it.
    move(step->m(500, 700));
    frames(1);
    expectNear(step->eggProxy->getPosition(), step->m(500, 700), "proxy at the finger");
}

TEST_F(EggDipEggs, AnEggLetGoAwayFromTheBowlReturnsToThePlateAndCanBePickedAgain) {
    pickEgg(1);
    move(step->m(550, 800));
    frames(1);
    const long stops = stopCalls();
    clearTrace();
    release(step->m(550, 800));
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_GT(stopCalls(), stops);
    // Silently.
    EXPECT_EQ(traced("sound"), std::vector<std::string>{});
    wait(0.25);
    EXPECT_FALSE(step->plateEgg[1]->isVisible());
    wait(0.25 + 1.0 / 60);
    // The proxy reached the plate's centre and vanished; the egg is back.
    expectNear(step->eggProxy->getPosition(), step->m(3830, 4870), "proxy parked");
    EXPECT_TRUE(step->plateEgg[1]->isVisible());
    EXPECT_NE(step->plateEgg[1]->getTag(), recipetest::armedTag);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    wait(0.3 + 1.0 / 60);
    ASSERT_TRUE(inputOn());
    pickEgg(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_FALSE(step->plateEgg[1]->isVisible());
}

TEST_F(EggDipEggs, TheDroppedEggFliesOntoTheRimAndCracksIntoTheBowl) {
    dropEgg(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(step->plateEgg[1]->getTag(), recipetest::crackedEggTag);
    expectNear(step->eggProxy->getPosition(), step->s(5222, 6950), "proxy parked far away");
    Sprite* egg = step->rimEgg[1];
    EXPECT_TRUE(egg->isVisible());
    EXPECT_FALSE(step->rimEgg[2]->isVisible());
    // 0.3 s, then 0.7 s onto the rim, then a jump there.
    wait(0.3 + 0.7 + 1.0 / 60);
    EXPECT_NEAR(egg->getPosition().x, 41.f, 1e-3f);
    wait(0.5);  // the top of the 1 s jump, 70 high
    EXPECT_NEAR(egg->getPosition().y, 202.f + 70.f, 0.5f);
    EXPECT_EQ(picture(egg), "AR_screen4_egg_ani1.png");
    wait(0.5);
    EXPECT_EQ(picture(egg), "AR_screen4_egg_ani2.png");
    wait(0.1);
    expectNear(egg->getPosition(), {41, 202}, "on the rim");
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 0);
    wait(0.1 + 0.5);
    expectNear(egg->getPosition(), step->crackSpot[1], "at its crack spot");
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 1);
    EXPECT_EQ(step->subCount, 1);
    EXPECT_EQ(picture(egg), "AR_screen4_egg_ani3.png");
    wait(0.2);
    EXPECT_EQ(picture(egg), "AR_screen4_egg_ani4.png");
    // One egg only brings the hint back.
    wait(0.2 + 1.0 / 60);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_EQ(step->toolIndex, Turn::kEggTurn);
    EXPECT_EQ(particlesNamed(step->bowlFront, "successBurst"), 0);
    wait(0.3);
    EXPECT_TRUE(inputOn());
    // The cracked egg cannot be picked again.
    press(eggPoint(1));
    frames(1);
    EXPECT_EQ(step->dragging, 0);
}

// The crack's two pictures of 0.2 s each, then the hint, to the frame.
TEST_F(EggDipEggs, TheCrackTakesTwoFifthsThenTheHintComes) {
    dropEgg(1);
    framesUntil([&] { return count("sound", "crack_egg.mp3") == 1; }, 5.0);
    ASSERT_EQ(count("sound", "crack_egg.mp3"), 1);
    const int toHint = framesUntil([&] { return step->handPointer[1]->isVisible(); }, 1.0);
    EXPECT_EQ(toHint, framesOf(0.4));
}

TEST_F(EggDipEggs, AStrayStrokeAfterADropDoesNotCrackTheSameEggAgain) {
    dropEgg(1);
    framesUntil([&] { return step->subCount == 1 && inputOn(); }, 6.0);
    ASSERT_TRUE(inputOn());
    // A stroke over the bowl with nothing picked up.
    press(step->m(200, 900));
    frames(1);
    move(zoneCentre());
    frames(1);
    release(zoneCentre());
    wait(4.0);
    EXPECT_EQ(step->subCount, 1);
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 1);
    expectNear(step->eggProxy->getPosition(), step->s(5222, 6950), "proxy stays parked");
    EXPECT_EQ(step->toolIndex, Turn::kEggTurn);
}

TEST_F(EggDipEggs, TheSecondCrackEndsTheTurnWithABurstAndBringsTheWhisk) {
    eggdip::Playbook book = playbook();
    ASSERT_TRUE(book.crackEgg(1)) << book.failure();
    ASSERT_TRUE(book.crackEgg(2)) << book.failure();
    EXPECT_EQ(step->selectedEgg, 2);
    EXPECT_TRUE(step->rimEgg[2]->isVisible());
    framesUntil([&] { return step->toolIndex == Turn::kWhiskTurn; }, 5.0);
    ASSERT_EQ(step->toolIndex, Turn::kWhiskTurn);
    EXPECT_EQ(count("sound", "crack_egg.mp3"), 2);
    ASSERT_EQ(particlesNamed(step->bowlFront, "successBurst"), 1);
    Node* burst = step->bowlFront->getChildByName("successBurst");
    expectNear(burst->getPosition(), RecipeStep::centreOf(step->bowlFront), "burst in the bowl");
    EXPECT_FLOAT_EQ(burst->getGlobalZOrder(), 1.f);
    EXPECT_EQ(step->subCount, 0);
    EXPECT_FALSE(inputOn());
    // The plate leaves while the whisk comes in and down.
    wait(0.5);
    expectNear(step->eggPlate->getPosition(), step->m(1423, 518), "egg plate out");
    wait(0.7);
    expectNear(step->whisk->getPosition(), step->m(455, 579), "whisk in");
    wait(0.7 + 1.0 / 60);
    expectNear(step->whisk->getPosition(), step->m(455, 479), "whisk down");
    EXPECT_EQ(step->whisk->getTag(), recipetest::armedTag);
    expectNear(step->handPointer[1]->getPosition(), step->m(428, 572), "hint at the whisk", 10.5f);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
}

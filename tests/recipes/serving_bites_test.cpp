// Bites out of the frozen dish: the copy's real pixels before and after each
// stamp, what counts as a bite, and the end of a meal.
#include <gtest/gtest.h>

#include "serving_fixture.h"

using namespace eng;

namespace {

class ServingBites : public ServingFixture {
protected:
    void SetUp() override {
        ServingFixture::SetUp();
        start(kDishPizza);
    }
};

TEST_F(ServingBites, TheCopyShowsTheSnapshotOnThePlateAndCutsOutTheCrop) {
    choose(kEatMode);
    ASSERT_TRUE(scene->revealTexture->isVisible());
    EXPECT_FALSE(scene->dish->isVisible());
    // The dish on its plate, at its place, as the last step saved it.
    EXPECT_EQ(scene->dish->getPosition(), Vec2(384.f + 5.f, 330.f + 10.f));
    EXPECT_EQ(copyAt(dishCentre()), kRed);
    EXPECT_EQ(copyAt(dishEdge()), kRed);
    // The backdrop around it is frozen too, opaque.
    EXPECT_EQ(alphaOf(copyAt({20.f, 20.f})), 255);
    // Where the crop picture lies, the live scene shows: nothing is left.
    EXPECT_EQ(copyAt(worldCenter(scene->topCrop)), 0u);
}

TEST_F(ServingBites, EachBiteErasesColourAndAlphaUnderTheStampOnly) {
    choose(kEatMode);
    clearTrace();
    bite(dishCentre());
    EXPECT_EQ(scene->biteCount, 1);
    EXPECT_EQ(count("sound", "eat_sound_effect.mp3"), 1);
    // Transparent black where the mouthful was taken; the rest of the dish
    // is untouched.
    EXPECT_EQ(copyAt(dishCentre()), 0u);
    EXPECT_EQ(copyAt(dishEdge()), kRed);
    Node* crumbs = scene->getChildByName("biteParticles");
    ASSERT_NE(crumbs, nullptr);
    EXPECT_EQ(crumbs->getLocalZOrder(), 14);
    EXPECT_EQ(crumbs->getPosition(), dishCentre());
    // The eraser stays where it bit; it is drawn only through its stamps.
    EXPECT_EQ(scene->eraserSprite->getPosition(), dishCentre());
    EXPECT_EQ(scene->eraserSprite->getBlendFunc(), (BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}));
}

TEST_F(ServingBites, OnlyTapsOnTheDishCountAsBites) {
    choose(kEatMode);
    clearTrace();
    const Rect box = scene->dish->getBoundingBox();
    struct Case {
        const char* where;
        Vec2 at;
        int bites;
    };
    const Case cases[] = {
        {"below the dish", {box.midX(), box.minY() - 4.f}, 0},
        {"right of the dish", {box.maxX() + 4.f, box.midY()}, 0},
        {"on the backdrop", {60.f, 700.f}, 0},
        {"on the dish's left edge", {box.minX() + 1.f, box.midY()}, 1},
        {"on the dish's top", {box.midX(), box.maxY() - 1.f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        bite(c.at);
        EXPECT_EQ(scene->biteCount, c.bites);
        EXPECT_EQ(count("sound", "eat_sound_effect.mp3"), c.bites);
    }
}

TEST_F(ServingBites, TapsWhileTheCustomerArrivesTakeNoBite) {
    answerChoice(kEatMode);
    // The dish slides in, is frozen at 2 s and the customer walks on.
    wait(2.5);
    ASSERT_FALSE(inputOn());
    bite(dishCentre());
    EXPECT_EQ(scene->biteCount, 0);
    EXPECT_EQ(count("sound", "eat_sound_effect.mp3"), 0);
    EXPECT_EQ(copyAt(dishCentre()), kRed);
}

TEST_F(ServingBites, TheNinthBiteNotTheEighthEndsTheMeal) {
    choose(kEatMode);
    bites(8);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(scene->nextButton->isEnabled());
    bite(dishEdge());
    EXPECT_EQ(scene->biteCount, 9);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(scene->nextButton->isEnabled());
    EXPECT_FALSE(scene->nextButton->isVisible());
}

TEST_F(ServingBites, TheCheerThenAgainAndNextComeUpInTurn) {
    choose(kEatMode);
    bites(8);
    clearTrace();
    bite(dishCentre());
    const double ninth = now();
    ASSERT_GE(framesUntil([this] { return count("sound", "cheer.mp3") == 1; }, 1.0), 0);
    EXPECT_NEAR(now() - ninth, 0.25, 0.05);
    EXPECT_EQ(scene->customerSkeleton->currentAnimation(), "Boy1_happy");
    EXPECT_FALSE(scene->customerSkeleton->isLooping());

    ASSERT_GE(framesUntil([this] { return scene->againButton->isVisible(); }, 6.0), 0);
    EXPECT_NEAR(now() - ninth, 4.25, 0.05);
    EXPECT_TRUE(scene->nextButton->isVisible());
    EXPECT_FALSE(inputOn());

    ASSERT_GE(framesUntil([this] { return inputOn(); }, 3.0), 0);
    EXPECT_NEAR(now() - ninth, 5.25, 0.05);
    EXPECT_EQ(scene->againButton->getPosition(), Vec2(384.f, 355.f));
    // Then it bobs around its rest point without end.
    wait(0.5);
    EXPECT_NEAR(scene->againButton->getPositionY(), 340.f, 0.5f);
    wait(0.5);
    EXPECT_NEAR(scene->againButton->getPositionY(), 355.f, 0.5f);
    EXPECT_EQ(scene->againButton->getNumberOfRunningActions(), 1u);
}

TEST_F(ServingBites, OnceNextShowsTheDishTakesNoMoreBites) {
    choose(kEatMode);
    finishMeal();
    clearTrace();
    bite(dishEdge());
    EXPECT_EQ(scene->biteCount, 9);
    EXPECT_EQ(count("sound", "eat_sound_effect.mp3"), 0);
    EXPECT_EQ(copyAt(dishEdge()), kRed);
}

}  // namespace

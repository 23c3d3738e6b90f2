// The cocoa dusting step as built: its stage on a screen where the three
// position systems differ, the build step's host calls, globals and card,
// the switch that builds it, and the entry of plate, cake and shaker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "tiramisu_level6_fixture.h"
#include "test_helpers.h"

namespace {

// 1024 x 1536: ratioX 4/3, ratioY 1.5, ratioMin 4/3, so s(), m() and t()
// all differ.
class DustingTallBuild : public DustingFixture {
protected:
    // Against the fixture's default 768 x 1024, 1024 / 768 gives 4/3 and 1536 / 1024 gives 1.5. On
    // the default screen the ratios would coincide, and a position or scale built with the wrong
    // one would still pass.
    DustingTallBuild() : DustingFixture({1024, 1536}) {}
};

TEST_F(DustingTallBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 4.f / 3.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1.5f);
    EXPECT_FLOAT_EQ(step->ratioMin, 4.f / 3.f);
    // Here (1.5 - 4/3) * 315 comes to 52.5. The term is zero when ratioY equals ratioMin, so only
    // a screen like this one exercises it.
    EXPECT_NEAR(step->tableOffset, (1.5f - 4.f / 3.f) * 315.f, 1e-3f);
}

TEST_F(DustingTallBuild, StageTable) {
    const Tiramisu_Level6* l = step;
    const float rx = l->ratioX, ry = l->ratioY, rm = l->ratioMin;
    struct Row {
        const char* name;
        const char* parent;
        const char* picture;
        eng::Vec2 at;
        float scaleX, scaleY;
        int z;
        bool visible;
        int opacity;
        float rotation;
    };
    // Values before the card closes: plate and cake wait together at x -700 and the shaker at x
    // 1000, ready for their slides. The cocoaLayer and powder rows are relative to their parent
    // node, hence scale 1 where the others carry a ratio. For dropZone the scales work out to 1.5
    // * 4/3 = 2 and 2 * 1.5 = 3.
    const Row rows[] = {
        {"background", "Tiramisu_Level6", "bg.png", l->s(384, 512), rx, ry, 0, true, 255, 0},
        {"table", "Tiramisu_Level6", "bg_table.png", l->s(384, 322), rx, ry, 0, true, 255, 0},
        {"plateSprite", "Tiramisu_Level6", "tiramisu6_plate.png", l->t(-700, 355), rm, rm, 0, true, 255, 0},
        {"cakeSprite", "Tiramisu_Level6", "tiramisu6_cake.png", l->t(-700, 355), rm, rm, 0, true, 255, 0},
        {"cocoaLayer", "cakeSprite", "tiramisu6_cocoa.png", RecipeStep::centreOf(l->cakeSprite), 1, 1, 0, true, 0,
         0},
        {"dropZone", "Tiramisu_Level6", "detect_hotizontal.png", l->t(380, 620), 1.5f * rx, 2 * ry, 11, false, 50, 0},
        {"tipProbe", "Tiramisu_Level6", "detectSpr_img.png", l->s(502, 394), 1.2f * rm, 1.2f * rm, 11, false, 50, 0},
        {"cocoaShaker", "Tiramisu_Level6", "tiramisu6_cocoa2.png", l->t(1000, 635), rm, rm, 2, true, 255, 0},
        {"powder", "cocoaShaker", nullptr, {70, 240}, 1, 1, 0, false, 255, -180},
        {"handPointer1", "Tiramisu_Level6", "Indication_Hand.png", {0, 0}, 0.7f * rm, 0.7f * rm, 16, false, 255, 0},
        {"handPointer6", "Tiramisu_Level6", "Indication_Hand.png", {0, 0}, rm, rm, 16, false, 255, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        eng::Node* node = find(row.name);
        // Fatal on purpose, like the parent check after it: the lines below dereference both
        // pointers.
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        // A null picture marks the powder, which is no sprite; its type is checked by the cast
        // after the loop.
        if (row.picture) {
            EXPECT_EQ(picture(node), row.picture);
        }
        // rfind with start 0 matches only at the beginning of the name, so this is a prefix test.
        // The {0, 0} of the hand rows is filler and is never compared.
        if (std::string(row.name).rfind("handPointer", 0) != 0) expectAt(node, row.at);
        EXPECT_FLOAT_EQ(node->getScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.scaleY);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
        EXPECT_FLOAT_EQ(node->getRotation(), row.rotation);
    }
    EXPECT_NE(dynamic_cast<eng::ParticleSystem*>(l->powder), nullptr);
    // The cake is drawn over the plate: both at z 0, the cake added later.
    const auto& children = step->getChildren();
    // Both searches run over the same children container, so the iterators it returns can be
    // ordered with each other.
    const auto indexOf = [&](const eng::Node* n) { return std::find(children.begin(), children.end(), n); };
    EXPECT_LT(indexOf(l->plateSprite), indexOf(l->cakeSprite));
    EXPECT_NE(l->cocoaShaker->getTag(), recipetest::armedTag) << "nothing is armed before the card closes";
}

// Uses the default 768 x 1024 screen, where ratioX, ratioY and ratioMin are all 1.
class DustingBuild : public DustingFixture {};

TEST_F(DustingBuild, BuildStepShowsTheBannerAndOpensCardSix) {
    // The trace has not been cleared yet, so it still holds what the build itself called.
    EXPECT_EQ(traced("host"), std::vector<std::string>{"showAd"});
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(LevelNumber, 6);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    eng::Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr) << "advertising strip";
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_FALSE(step->ingredientsBoard->isVisible()) << "no board presentation";
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_tiramisu.png");
    // The back key does nothing while the card is up.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    // Longer than the whole entry, which takes 1 + 0.75 + 0.3 = 2.05 s, so an entry started too
    // early would have moved the plate by now.
    wait(3);
    EXPECT_EQ(step->toolIndex, 0) << "no turn before the card closes";
    expectAt(step->plateSprite, step->t(-700, 355));
}

TEST_F(DustingBuild, FirstCloseBringsPlateCakeAndShakerThenArmsTheShaker) {
    const float rm = step->ratioMin;
    // Cleared before the close, so the zero count at 0.9 s also shows that closing the card does
    // not play pop_up_close.mp3.
    clearTrace();
    closeCard();
    // The hand-over runs one frame after the close.
    EXPECT_EQ(step->toolIndex, 0);
    frames(1);
    EXPECT_EQ(step->toolIndex, kShakerTurn);
    EXPECT_EQ(step->subCount, 0);
    EXPECT_FALSE(inputOn());

    wait(0.9);
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 0) << "the plate is still on its way";
    wait(0.1);
    expectAt(step->plateSprite, step->plateSpot());
    // The cake starts on the plate's own spot but ends 46 right of it and 72 above, scaled by
    // ratioMin, so the two slides cover different distances.
    expectAt(step->cakeSprite, step->t(344, 355) + eng::Vec2{46.f * rm, 72.f * rm});
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 1) << "the plate arrives";
    EXPECT_NE(step->cocoaShaker->getTag(), recipetest::armedTag);
    EXPECT_FALSE(inputOn());

    // The shaker leaves at 1 s and is in place 0.75 s later.
    wait(0.75);
    expectAt(step->cocoaShaker, step->t(665, 635));
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::armedTag);
    eng::Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_NEAR(hand->getPositionX(), step->t(650, 850).x, 0.01f);
    // Only y gets the wide tolerance: the hand swings up to 10 units vertically while x stays
    // fixed, and 0.01 is left for rounding.
    EXPECT_NEAR(hand->getPositionY(), step->t(650, 850).y, 10.01f) << "bobbing around its point";
    for (int i = 0; i < 7; ++i) {
        // Hand 1 is the one just checked as visible; the other six must stay hidden.
        if (i != 1) {
            EXPECT_FALSE(step->handPointer[std::size_t(i)]->isVisible()) << i;
        }
    }
    EXPECT_FALSE(inputOn());
    // Input comes back once, 0.3 s after the hint.
    wait(0.28);
    EXPECT_FALSE(inputOn());
    wait(0.04);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa2.png");
    // Still one after the shaker has arrived too, so the sound belongs to the plate alone.
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 1);
}

TEST_F(DustingBuild, SwitchBuildsTheStepThroughAFade) {
    // The switch replaces the scene the fixture built, which can free that step, so the pointer is
    // dropped first and the checks below go through globals and running().
    step = nullptr;
    clearTrace();
    ScreenManager::onTiramisu_Level6();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level6"});
    EXPECT_EQ(indexScene, kOtherScene);
    // The switch writes 1; the build step, which runs inside it, its own page.
    EXPECT_EQ(LevelNumber, 6);
    // Looking the destination up must yield the very function called above, so both ways in build
    // the same step.
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel6), &ScreenManager::onTiramisu_Level6);
    // Lets the fade run out before the running scene is read.
    frames(framesOf(0.6));
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level6");
}

}  // namespace

// The seasoning and mixing step as built, on a screen taller than the design
// canvas (so table, screen and plain ratio positions all differ): the stage,
// the frame settings it takes, its recipe card and the way in through its
// switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "arancini_level2_fixture.h"
#include "engine/particles.h"
#include "step_switch_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::hostCalls;

class MixingBuild : public MixingFixture {
protected:
    MixingBuild() : MixingFixture({800, 1280}) {}

};

using recipetest::expectNear;

}  // namespace

TEST_F(MixingBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 800.f / 768.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1280.f / 1024.f);
    EXPECT_FLOAT_EQ(step->ratioMin, step->ratioX);
    EXPECT_NEAR(step->tableOffset, (step->ratioY - step->ratioMin) * 394.f, 1e-3f);
    EXPECT_GT(step->tableOffset, 1.f);
}

TEST_F(MixingBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    const Size plate = step->mixingPlate->getContentSize();
    const Vec2 onRice{plate.width * 0.5f, plate.height * 0.5f + 5.f};
    const Vec2 plateCentre = RecipeStep::centreOf(step->cheesePlate);
    const char* layer = "Arancini_Level2";
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
        float rotation;
        const char* picture;  // "" for particle systems
    };
    const Row rows[] = {
        {"dropZone", layer, step->t(380, 620), 1.5f * rx, 2 * ry, 11, false, 50, 0, "detect_hotizontal.png"},
        {"tipProbe", layer, step->s(502, 394), 1.2f * rm, 1.2f * rm, 11, false, 50, 0, "detectSpr_img.png"},
        {"mixingPlate", layer, step->t(384, 410), rm, rm, 0, true, 255, 0, "AR_screen2_mix_plate.png"},
        {"riceLayer", "mixingPlate", onRice, 1, 1, 0, true, 255, 0, "AR_screen2_mix_plate_rice.png"},
        {"saltLayer", "mixingPlate", onRice, 1, 1, 0, true, 0, 0, "AR_screen2_mix_plate_salt.png"},
        {"pepperLayer", "mixingPlate", onRice, 1, 1, 0, true, 0, 0, "AR_screen2_mix_plate_papper.png"},
        {"cheeseLayer", "mixingPlate", onRice, 1, 1, 0, false, 255, 0, "AR_screen2_mix_plate_cheese.png"},
        {"basilLayer", "mixingPlate", onRice, 1, 1, 0, true, 0, 0, "AR_screen2_mix_plate_basil.png"},
        {"mixtureSprite", "mixingPlate", onRice, 1, 1, 0, true, 0, 0, "AR_screen2_mix_plate_ani1.png"},
        {"saltShaker", layer, step->t(1000, 675), rm, rm, 2, true, 255, 0, "pizza_salt2.png"},
        {"saltStream", "saltShaker", {70, 240}, 1, 1, 0, false, 255, -180, ""},
        {"pepperShaker", layer, step->t(1000, 675), rm, rm, 2, true, 255, 0, "AR_screen2__pepper2.png"},
        {"pepperStream", "pepperShaker", {70, 240}, 1, 1, 0, false, 255, -180, ""},
        {"cheesePlate", layer, step->t(1000, 640), rm, rm, 2, true, 255, 0, "AR_screen2_plate.png"},
        {"plateTopping", "cheesePlate", plateCentre, 1, 1, 0, true, 255, 0, "AR_screen2_plate_cheese.png"},
        {"basilParticle", "cheesePlate", {125, 110}, 1, 1, 0, false, 255, 0, ""},
        {"basilDot", layer, {-100, -100}, 0.2f * rm, 0.2f * rm, -10, true, 255, 0, "AR_screen2_basil_dot.png"},
        {"stirSpoon", layer, step->s(1328, 615), rm, rm, 3, true, 255, 0, "spoon1.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = find(row.name, step);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        expectNear(node->getPosition(), row.at, "position");
        EXPECT_FLOAT_EQ(node->getScaleX(), row.sx);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.sy);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
        EXPECT_FLOAT_EQ(node->getRotation(), row.rotation);
        if (*row.picture) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pictureName(), row.picture);
        } else {
            EXPECT_NE(dynamic_cast<ParticleSystem*>(node), nullptr);
        }
    }
    // The ingredient layers lie over the rice in this order, the mixture on
    // top of them all.
    const std::vector<Node*> onPlate{step->riceLayer,   step->saltLayer,  step->pepperLayer,
                                     step->cheeseLayer, step->basilLayer, step->mixtureSprite};
    EXPECT_EQ(step->mixingPlate->getChildren(), onPlate);
    // The turn counter starts untagged; no tool is armed before its turn.
    EXPECT_EQ(step->riceLayer->getTag(), eng::kNoTag);
    for (Node* tool : std::vector<Node*>{step->saltShaker, step->pepperShaker, step->cheesePlate, step->stirSpoon}) {
        EXPECT_NE(tool->getTag(), recipetest::armedTag) << tool->getName();
    }
    // The basil flakes are drawn with the texture of the off-screen dot.
    EXPECT_EQ(step->basilParticle->getTexture(), step->basilDot->getTexture());
}

TEST_F(MixingBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(hostCalls("showAd"), 1);
    EXPECT_EQ(hostCalls("hideAd"), 0);
    EXPECT_EQ(hostCalls("loadAdmob"), 0);
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleX(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleY(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[6]->getScaleY(), step->ratioMin);
    for (Sprite* hand : step->handPointer) {
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getLocalZOrder(), 16);
    }
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_arancini.png");
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
}

TEST_F(MixingBuild, TheBuildOpensThePageTwoCardWithoutTheBoard) {
    // The card is up as soon as the scene is; the board never came.
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(step->ingredientsSheet->getNumberOfRunningActions(), 0u);
    // Nothing comes on stage until the card closes.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 0);
    expectNear(step->saltShaker->getPosition(), step->t(1000, 675), "salt waits off the table");
    // No second card at the board's usual time.
    wait(3.0);
    int cards = 0;
    for (Node* child : step->getChildren()) cards += child->getLocalZOrder() == recipetest::kCardZ;
    EXPECT_LE(cards, 1);
}

TEST_F(MixingBuild, TheCardClosingItselfStartsTheSalt) {
    // The overlay closes on its own 6.25 s after it came.
    framesUntil([&] { return dialogAt(recipetest::kCardZ) == nullptr; }, 7.0);
    ASSERT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    frames(2);
    EXPECT_EQ(step->toolIndex, Turn::kSaltTurn);
    EXPECT_TRUE(step->toolsStarted);
}

// The first step's Next (or the loading screen) builds the step through a
// 0.5 s fade.
class MixingSwitch : public recipetest::StepSwitchFixture {};

TEST_F(MixingSwitch, OnArancini_Level2BuildsTheStep) {
    // The switch writes 2 and the build's card writes its page, 2 as well.
    expectSwitchBuilds<Arancini_Level2>(&ScreenManager::onArancini_Level2, "onArancini_Level2", "Arancini_Level2",
                                        kDestAranciniLevel2, 2, 9);
}

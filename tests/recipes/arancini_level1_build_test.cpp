// The rice boiling step as built, on a screen taller than the design canvas
// (so table, screen and plain ratio positions all differ): the stage, the
// frame settings it takes, and the way in from the dish chooser's switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "arancini_level1_fixture.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "step_switch_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class RiceBuild : public RiceFixture {
protected:
    RiceBuild() : RiceFixture({800, 1280}) {}
};

using recipetest::expectNear;

}  // namespace

TEST_F(RiceBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 800.f / 768.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1280.f / 1024.f);
    EXPECT_FLOAT_EQ(step->ratioMin, step->ratioX);
    EXPECT_NEAR(step->tableOffset, (step->ratioY - step->ratioMin) * 394.f, 1e-3f);
    EXPECT_GT(step->tableOffset, 1.f);
}

TEST_F(RiceBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
        const char* picture;  // "" for particle systems and the gauge fill
    };
    const Row rows[] = {
        // Its loop has already shown the tap picture: the test below follows it.
        {"tapHand", "Arancini_Level1", step->t(444, 202), rm, rm, 16, false, 255, ""},
        {"jugProbe", "Arancini_Level1", step->s(899, 118), 2 * rx, 2 * ry, 11, false, 50, "detectDiff.png"},
        {"dropZone", "Arancini_Level1", step->t(380, 650), 1.5f * rx, 1.5f * ry, 11, false, 50,
         "detect_hotizontal.png"},
        {"bowlProbe", "Arancini_Level1", step->s(502, 394), rx, ry, 11, false, 50, "detectSpr_img.png"},
        {"stove", "Arancini_Level1", step->t(387, 394), rm, rm, 0, true, 255, "AR_screen1_stove.png"},
        {"stoveKnob", "stove", {174, 45}, 1, 1, 0, true, 255, "AR_screen1_stove2.png"},
        {"stoveWire", "stove", {44, 378}, 1, 1, -1, true, 255, "mixer_wire.png"},
        {"stoveFlame", "stove", RecipeStep::centreOf(step->stove), 1, 1, 0, true, 0, "AR_screen1_stove1.png"},
        {"ricePan", "stove", {200, 239}, 1, 1, 0, true, 255, "AR_screen1_pan.png"},
        {"panRice", "ricePan", {137, 174}, 0, 0, 0, true, 255, "AR_screen1_pan_rice.png"},
        {"panWater", "ricePan", {140, 184}, 1, 1, 0, true, 0, "AR_screen1_pan_water.png"},
        {"waterJug", "Arancini_Level1", step->t(1377, 763), 0.85f * rm, 0.85f * rm, 5, true, 255,
         "pizza_water_jug.png"},
        {"jugStream", "waterJug", {3, 275}, 1, 1, 0, false, 255, ""},
        {"riceBowl", "Arancini_Level1", step->m(1461, 869), rm, rm, 5, true, 255, "AR_screen1_rice_bowl_back.png"},
        {"bowlRice", "riceBowl", RecipeStep::centreOf(step->riceBowl), 1, 1, 0, true, 255,
         "AR_screen1_bowl_rice.png"},
        {"bowlFront", "riceBowl", RecipeStep::centreOf(step->riceBowl), 1, 1, 0, true, 255,
         "AR_screen1_rice_bowl_frant.png"},
        {"riceParticle", "bowlFront", {110, 85}, 1, 1, 10, false, 255, ""},
        {"riceDot", "Arancini_Level1", {-100, -100}, 0.2f * rm, 0.2f * rm, -10, true, 255, "rice_dot.png"},
        {"progressFrame", "Arancini_Level1", step->m(-100, 512), rm, rm, 5, false, 255, "progress_bar.png"},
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
        if (*row.picture) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pictureName(), row.picture);
        }
    }
    // No tool or target is armed before its turn.
    for (Node* target : std::vector<Node*>{step->waterJug, step->stoveKnob, step->riceBowl}) {
        EXPECT_NE(target->getTag(), recipetest::armedTag) << target->getName();
    }
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(step->jugStream->getRotation(), 60.f);
    EXPECT_EQ(step->stoveWire->getAnchorPoint(), Vec2(1.f, 0.5f));
    // The bowl's rim is drawn over its rice.
    const auto& bowlChildren = step->riceBowl->getChildren();
    ASSERT_EQ(bowlChildren.size(), 2u);
    EXPECT_EQ(bowlChildren[0], step->bowlRice);
    EXPECT_EQ(bowlChildren[1], step->bowlFront);
    // The grains are drawn with the texture of the off-screen dot.
    EXPECT_EQ(step->riceParticle->getTexture(), step->riceDot->getTexture());
    // The gauge fill fills from the bottom and starts empty.
    ProgressTimer* bar = step->progressBar.fill();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), step->progressBar.frame());
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(0, 1));
    EXPECT_EQ(bar->getMidpoint(), Vec2(1, 0));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.f);
    // The boiled rice only comes while boiling.
    EXPECT_EQ(step->boiledRice, nullptr);
    EXPECT_EQ(find("boiledRice", step), nullptr);
}

TEST_F(RiceBuild, TheLayerTapHandTapsUnseenFromTheBuildOn) {
    auto* hand = dynamic_cast<Sprite*>(step->tapHand.hand);
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
    // The tap picture first, then the rest picture, 0.2 s each.
    wait(0.1);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_2.png");
    wait(0.2);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_1.png");
    wait(0.2);
    EXPECT_EQ(hand->pictureName(), "Indication_Hand_Anim_2.png");
}

TEST_F(RiceBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(hostCount("showAd"), 1);
    EXPECT_EQ(hostCount("hideAd"), 0);
    EXPECT_EQ(hostCount("loadAdmob"), 0);
    // Hands scaled by ratioMin.
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleX(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleY(), 0.7f * step->ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[6]->getScaleY(), step->ratioMin);
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_arancini.png");
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(step->ingredientsBoard->isVisible());
}

TEST_F(RiceBuild, TheRecipeCardOpensOnlyAfterTheBoardWithPageOne) {
    LevelNumber = 7;
    wait(5.5);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 7);
    wait(0.2);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 1);
    EXPECT_FALSE(inputOn());
}

// The dish chooser's switch builds the step through a 0.5 s fade.
class RiceSwitch : public recipetest::StepSwitchFixture {};

TEST_F(RiceSwitch, OnArancini_Level1BuildsTheStep) {
    expectSwitchBuilds<Arancini_Level1>(&ScreenManager::onArancini_Level1, "onArancini_Level1", "Arancini_Level1",
                                        kDestAranciniLevel1, 1);
}

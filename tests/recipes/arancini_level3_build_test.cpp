// The ball shaping step as built, on a screen whose axes scale differently
// (so screen and ratioMin positions, and axis and ratioMin scales, all
// differ): the stage, the frame settings it takes (banner hidden, an
// interstitial asked for), its recipe card and the way in through its switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "arancini_level3_fixture.h"
#include "engine/progress.h"
#include "step_switch_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::hostCalls;

class ShapingBuild : public ShapingFixture {
protected:
    ShapingBuild() : ShapingFixture({800, 1280}) {}

};

using recipetest::expectNear;

}  // namespace

TEST_F(ShapingBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    ASSERT_NE(ry, rm);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    const char* layer = "Arancini_Level3";
    const Vec2 onPlate = RecipeStep::centreOf(step->ricePlate) + Vec2{0, 18};
    const Vec2 bowlCentre = RecipeStep::centreOf(step->cheeseBowl);
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
        const char* picture;
    };
    const Row rows[] = {
        {"background", layer, step->s(384, 512), rx, ry, 0, true, 255, "bg.png"},
        {"table", layer, step->m(384, 324), rm, rm, 0, true, 255, "bg_table.png"},
        {"tapHand", layer, step->m(444, 202), rm, rm, 16, false, 255, "Indication_Hand_Anim_1.png"},
        {"tipProbe", layer, step->s(502, 394), rm, rm, 11, false, 50, "detectSpr_img.png"},
        {"ricePlate", layer, step->m(-250, 475), rm, rm, 2, true, 255, "AR_screen3_plate.png"},
        {"riceHeap", "ricePlate", onPlate, 1, 1, 0, true, 255, "AR_screen3_plate_rice_1.png"},
        {"cheeseBowl", layer, step->m(-250, 287), rm, rm, 2, true, 255, "AR_screen3_cheese_bowl_back.png"},
        {"bowlCheese", "cheeseBowl", {112, 96}, 1, 1, 0, true, 255, "AR_screen3_bowl_cheese.png"},
        {"bowlFront", "cheeseBowl", bowlCentre, 1, 1, 0, true, 255, "AR_screen3_cheese_bowl_frant.png"},
        {"servingPlate", layer, step->m(1000, 501), 0.77f * rm, 0.77f * rm, 2, true, 255, "AR_screen3_plate.png"},
        {"plateBall0", "servingPlate", {115, 194}, 1.23f, 1.23f, 0, true, 0, "AR_screen3_hand_ani_4.png"},
        {"plateBall1", "servingPlate", {258, 193}, 1.23f, 1.23f, 0, true, 0, "AR_screen3_hand_ani_4.png"},
        {"plateBall2", "servingPlate", {176, 150}, 1.23f, 1.23f, 0, true, 0, "AR_screen3_hand_ani_4.png"},
        {"palmHand", layer, step->s(486, -600), rm, rm, 2, true, 255, "AR_screen3_hand_back.png"},
        {"firstScoop", "palmHand", {343, 657}, 1, 1, 0, false, 255, "AR_screen3_hand_ani_1.png"},
        {"cheeseCube", "palmHand", {346, 660}, 1, 1, 0, false, 255, "AR_screen3_cheese_cube_2.png"},
        {"riceBall", "palmHand", {112, 116}, 1, 1, 0, false, 255, "AR_screen3_hand_ani_1_1.png"},
        {"rollingHand", layer, step->s(497, -600), rm, rm, 2, true, 255, "AR_screen3_hand_frant.png"},
        {"rollHint", "rollingHand", {210, 620}, 1, 1, 0, false, 255, "AR_screen3_hand_indication.png"},
        {"progressFrame", layer, step->s(900, 512), rm, rm, 5, false, 255, "progress_bar.png"},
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
        EXPECT_EQ(picture(node), row.picture);
    }
    expectNear(step->palmHand->getAnchorPoint(), {0.631868f, 0.712568f}, "palm hand anchor");
    expectNear(step->rollingHand->getAnchorPoint(), {0.373626f, 0.675241f}, "rolling hand anchor");
    // The ball's stage lives in its tag; nothing is armed before its turn.
    EXPECT_EQ(step->riceBall->getTag(), 1);
    for (Node* source : std::vector<Node*>{step->riceHeap, step->cheeseBowl, step->rollingHand}) {
        EXPECT_NE(source->getTag(), recipetest::armedTag) << source->getName();
    }
    // The tap hand does not tap until a hint runs.
    EXPECT_EQ(step->tapHand.hand->getNumberOfRunningActions(), 0u);
    // The rim of the bowl is drawn over its cheese, the balls in their spots.
    EXPECT_EQ(step->cheeseBowl->getChildren(), (std::vector<Node*>{step->bowlCheese, step->bowlFront}));
    // The gauge fills from the bottom and starts empty.
    ProgressTimer* bar = step->progressBar.fill();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), step->progressBar.frame());
    expectNear(bar->getBarChangeRate(), {0, 1}, "change rate");
    expectNear(bar->getMidpoint(), {1, 0}, "midpoint");
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.f);
    // The palm: around m(490, 326).
    expectNear(step->palmTarget.centre, step->m(490, 326), "palm centre");
}

TEST_F(ShapingBuild, FrameSettingsOfTheStep) {
    // The banner stays hidden on this screen, and an interstitial is asked
    // for; no banner is asked for.
    EXPECT_TRUE(AdManage);
    EXPECT_EQ(hostCalls("hideAd"), 1);
    EXPECT_EQ(hostCalls("loadAdmob"), 1);
    EXPECT_EQ(hostCalls("showAd"), 0);
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        Sprite* hand = step->handPointer[i];
        const float scale = i < 6 ? 0.7f * step->ratioMin : step->ratioMin;
        EXPECT_FLOAT_EQ(hand->getScaleX(), scale);
        EXPECT_FLOAT_EQ(hand->getScaleY(), scale);
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getLocalZOrder(), 16);
    }
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_arancini.png");
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
}

TEST_F(ShapingBuild, TheBuildOpensThePageThreeCardWithoutTheBoard) {
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 3);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    // Nothing comes on stage until the card closes.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 0);
    expectNear(step->ricePlate->getPosition(), step->m(-250, 475), "rice plate waits off screen");
}

TEST_F(ShapingBuild, TheMenuIgnoresHomeMoreGamesAndNextWhileTheBoardShows) {
    // Open the board from the notes icon once the first hint is up.
    throughCard();
    frames(1);  // the hand-over, which takes input until the first hint
    framesUntil([&] { return inputOn(); }, 5.0);
    ASSERT_TRUE(inputOn());
    tapNode(step->notesIcon);
    wait(0.5);
    ASSERT_TRUE(step->boardShowing());
    step->nextButton->setVisible(true);
    step->nextButton->setEnabled(true);
    step->stepMenu->setEnabled(true);
    clearTrace();
    step->onHome(step->homeButton);
    step->onMoreGame(step->moreGamesButton);
    step->onNextLevel(step->nextButton);
    frames(30);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(traced("url").empty());
    EXPECT_TRUE(traced("sound").empty());
}

// The seasoning step's Next (or the loading screen) builds the step through
// a 0.5 s fade.
class ShapingSwitch : public recipetest::StepSwitchFixture {};

TEST_F(ShapingSwitch, OnArancini_Level3BuildsTheStep) {
    expectSwitchBuilds<Arancini_Level3>(&ScreenManager::onArancini_Level3, "onArancini_Level3", "Arancini_Level3",
                                        kDestAranciniLevel3, 3, 9);
}

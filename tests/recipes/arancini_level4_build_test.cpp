// The egg dip step as built, on a screen whose axes scale differently (so
// screen and ratioMin positions, and axis and ratioMin scales, all differ):
// the stage, the frame settings it takes, its recipe card, the egg plate
// coming in once the card closes, the menu while the ingredients board
// shows, and the way in through its switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "arancini_level4_fixture.h"
#include "step_switch_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::hostCalls;

class EggDipBuild : public EggDipFixture {
protected:
    EggDipBuild() : EggDipFixture({800, 1280}) {}

};

}  // namespace

TEST_F(EggDipBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    ASSERT_NE(ry, rm);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    const char* layer = "Arancini_Level4";
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        const char* picture;
    };
    const float p6 = 0.6f * rm;
    const Row rows[] = {
        {"background", layer, step->s(384, 512), rx, ry, 0, true, "bg1.png"},
        {"table", layer, step->m(384, 324), rx, ry, 0, true, "bg_table.png"},
        {"dropZone", layer, step->m(362, 520), rm, rm, -10, true, "web_close.png"},
        {"dipBowl", layer, step->m(378, 340), rm, rm, 1, true, "AR_screen4_bowl_back.png"},
        {"bowlFront", layer, step->m(378, 340), rm, rm, 5, true, "AR_screen4_bowl_frant.png"},
        {"mixtureGrid", "dipBowl", {0, 0}, 1, 1, 0, true, ""},
        {"mixtureSprite", "mixtureGrid", {181, 171}, 1, 1, 0, false, "AR_screen4_egg_ani_1.png"},
        {"dippingBall", "dipBowl", {178, 277}, 1, 1, 0, false, "AR_screen4_rice_ball.png"},
        {"whiskedEgg", "dipBowl", {181, 171}, 1, 1, 0, false, "AR_screen4_egg_ani_5_1.png"},
        {"rimEgg1", "dipBowl", {190, 297}, 0.9f, 0.9f, 0, false, "AR_screen4_egg_ani1.png"},
        {"rimEgg2", "dipBowl", {190, 297}, 0.9f, 0.9f, 0, false, "AR_screen4_egg_ani1.png"},
        {"eggPlate", layer, step->m(1423, 518), p6, p6, 0, true, "AR_screen7_plate.png"},
        {"plateEgg1", "eggPlate", {159, 249}, 1.4f, 1.4f, 0, true, "AR_screen4_egg_plate.png"},
        {"plateEgg2", "eggPlate", {277, 167}, 1.4f, 1.4f, 0, true, "AR_screen4_egg_plate.png"},
        {"eggProxy", layer, step->m(3730, 338), rm, rm, 5, true, "AR_screen4_egg_plate.png"},
        {"whisk", layer, step->m(1255, 579), rm, rm, 4, true, "tiramisu4_spoon1.png"},
        {"leftPlate", layer, step->m(-561, 529), p6, p6, 0, true, "AR_screen7_plate.png"},
        {"rightPlate", layer, step->m(1423, 518), p6, p6, 0, true, "AR_screen7_plate.png"},
        {"dipBall1", layer, step->m(95, 584) - Vec2{700 * rx, 0}, rm, rm, 1, true, "AR_screen4_rice_ball.png"},
        {"dipBall2", layer, step->m(197, 584) - Vec2{700 * rx, 0}, rm, rm, 2, true, "AR_screen4_rice_ball.png"},
        {"dipBall3", layer, step->m(122, 528) - Vec2{700 * rx, 0}, rm, rm, 3, true, "AR_screen4_rice_ball.png"},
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
        EXPECT_EQ(int(node->getOpacity()), 255);
        EXPECT_EQ(picture(node), row.picture);
    }
    EXPECT_NE(dynamic_cast<GridNode*>(step->mixtureGrid), nullptr);
    // Drawn in this order inside the bowl: the ripple under the ball, the
    // beaten egg and the rim eggs.
    EXPECT_EQ(step->dipBowl->getChildren(),
              (std::vector<Node*>{step->mixtureGrid, step->dippingBall, step->whiskedEgg, step->rimEgg[1],
                                  step->rimEgg[2]}));
    // The place tables.
    const Vec2 slots[] = {step->m(95, 584),  step->m(197, 584), step->m(122, 528),
                          step->m(572, 574), step->m(675, 574), step->m(620, 527)};
    for (int i = 0; i < 6; ++i) expectNear(step->ballSlotTable[i], slots[i], "slot " + std::to_string(i));
    expectNear(step->crackSpot[1], {225, 207}, "crack spot 1");
    expectNear(step->crackSpot[2], {120, 220}, "crack spot 2");
    // Nothing is armed before its turn.
    for (Node* target : std::vector<Node*>{step->eggPlate, step->whisk, step->leftPlate}) {
        EXPECT_NE(target->getTag(), recipetest::armedTag) << target->getName();
    }
}

TEST_F(EggDipBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(hostCalls("showAd"), 1);
    EXPECT_EQ(hostCalls("hideAd"), 0);
    EXPECT_EQ(hostCalls("loadAdmob"), 0);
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

TEST_F(EggDipBuild, TheCardOpensInTheBuildAndTheEggPlateComesInOnceItCloses) {
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 4);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    // Nothing comes on stage until the card closes.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 0);
    // The close gives input back; the hand-over takes it while the plate
    // comes in.
    closeCard();
    clearTrace();
    EXPECT_TRUE(inputOn());
    frames(1);
    EXPECT_EQ(step->toolIndex, Turn::kEggTurn);
    EXPECT_FALSE(inputOn());
    wait(0.7);
    expectNear(step->eggPlate->getPosition(), step->m(623, 518), "egg plate in");
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    expectNear(hand->getPosition(), step->m(613, 697), "hint over the plate", 10.5f);
    EXPECT_EQ(step->eggPlate->getTag(), recipetest::armedTag);
    EXPECT_FALSE(inputOn());
    wait(0.3 + 1.0 / 60);
    EXPECT_TRUE(inputOn());
    // No voice prompt comes with the plate.
    EXPECT_EQ(traced("sound"), std::vector<std::string>{});
}

TEST_F(EggDipBuild, NoMenuButtonActsWhileTheBoardShows) {
    reachTurn(Turn::kEggTurn);
    tapNode(step->notesIcon);
    wait(0.5);
    ASSERT_TRUE(step->boardShowing());
    EXPECT_FALSE(inputOn());
    clearTrace();
    for (const Node* button : std::vector<const Node*>{step->menuButton, step->moreGamesButton, step->notesIcon}) {
        tapNode(button);
    }
    frames(30);
    EXPECT_TRUE(traced("url").empty());
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(hostCalls("showMoreApps"), 0);
    EXPECT_FALSE(step->menuOpen);
    // Input returns with the board's end.
    framesUntil([&] { return !step->boardShowing(); }, 10.0);
    frames(1);
    EXPECT_TRUE(inputOn());
    // More games does not look at the board itself.
    step->ingredientsBoard->setVisible(true);
    clearTrace();
    step->onMoreGame(step->moreGamesButton);
    EXPECT_EQ(hostCalls("showMoreApps"), 1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
}

// The shaping step's Next (or the loading screen) builds the step through a
// 0.5 s fade.
class EggDipSwitch : public recipetest::StepSwitchFixture {};

TEST_F(EggDipSwitch, OnArancini_Level4BuildsTheStep) {
    // The switch wrote 3; the step's own card then wrote its page.
    expectSwitchBuilds<Arancini_Level4>(&ScreenManager::onArancini_Level4, "onArancini_Level4", "Arancini_Level4",
                                        kDestAranciniLevel4, 4, 9);
}

// The freezer step as built: its stage on a screen where the three position
// systems differ, the build step's host calls, globals and card, the switch
// that builds it, and the first turn's arming.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "tiramisu_level5_fixture.h"
#include "test_helpers.h"

namespace {

// 1024 x 1536: ratioX 4/3, ratioY 1.5, ratioMin 4/3, so s() and m() differ
// and a table offset would show.
class FreezerTallBuild : public FreezerFixture {
protected:
    FreezerTallBuild() : FreezerFixture({1024, 1536}) {}
};

// The expected ratios follow from a 768 x 1024 design size: 1024 / 768 is 4/3 and 1536 / 1024 is
// 1.5. The smaller of the two is ratioMin.
TEST_F(FreezerTallBuild, RatiosWithoutTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 4.f / 3.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1.5f);
    EXPECT_FLOAT_EQ(step->ratioMin, 4.f / 3.f);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
}

// Checks the scene graph as the build leaves it, with the card still up. Expected positions go
// through the step's own s() and m(), so the table pins which of the two each node uses, not the
// formulas behind them.
TEST_F(FreezerTallBuild, StageTable) {
    const Tiramisu_Level5* l = step;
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
    };
    // Nodes pinned to the middle of their parent are compared with a centre computed at run time,
    // so those rows do not depend on the size of the art.
    const eng::Vec2 freezerCentre = RecipeStep::centreOf(l->freezer);
    const eng::Vec2 trayCentre = RecipeStep::centreOf(l->tray);
    const eng::Vec2 innerCentre = RecipeStep::centreOf(l->innerTray);
    // Top-level rows carry the screen ratios in both position and scale. Rows with another parent
    // are in that parent's space and stay free of ratios, since the parent's scale already applies
    // them: the freezer is scaled by 0.95 * 4/3 here, and its power light still sits at a plain
    // (100, 505).
    const Row rows[] = {
        {"background", "Tiramisu_Level5", "bg.png", l->s(384, 512), rx, ry, 0, true, 255},
        {"table", "Tiramisu_Level5", "bg_table.png", l->s(384, 322), rx, ry, 0, true, 255},
        {"freezer", "Tiramisu_Level5", "tiramisu5_freeze_1.png", l->m(380, 662), 0.95f * rm, 0.95f * rm, 0, true, 255},
        {"innerTray", "freezer", "tiramisu5_tray.png", {285, 235}, 0.8f, 0.55f, 2, false, 255},
        {"innerTrayBase", "innerTray", "tiramisu5_tray1.png", innerCentre, 1, 1, 1, true, 255},
        {"innerTrayTop", "innerTray", "tiramisu5_tray3.png", innerCentre, 1, 1, 2, true, 255},
        {"freezerInside", "freezer", "tiramisu5_freeze_5.png", freezerCentre, 1, 1, 1, true, 0},
        {"freezerDoor", "freezer", "tiramisu5_freeze_2.png", freezerCentre, 1, 1, 3, true, 255},
        {"doorFrost", "freezerDoor", "tiramisu5_freeze_3.png", RecipeStep::centreOf(l->freezerDoor), 1, 1, 3, true, 0},
        {"powerLight", "freezer", "red_light.png", {100, 505}, 1, 1, 0, true, 255},
        {"powerSwitch", "freezer", "scene2_off_btn.png", {457, 511}, 1, 1, 0, true, 255},
        {"closeTapArea", "freezer", "tiramisu5_freeze_5_dummy.png", {336, 96}, 1, 1, 8, true, 0},
        {"openTapArea", "freezer", "tiramisu5_freeze_2 _Dummy.png", {339, 323}, 1, 1, 8, true, 0},
        // The hands' pictures alternate from the build on.
        {"openTapHand", "openTapArea", nullptr, RecipeStep::centreOf(l->openTapArea.area), 1, 1,
         0, true, 0},
        {"closeTapHand", "closeTapArea", nullptr, RecipeStep::centreOf(l->closeTapArea.area), 1,
         1, 0, true, 0},
        {"tray", "Tiramisu_Level5", "tiramisu5_tray.png", l->m(-500, 358), rm, rm, 0, true, 255},
        {"trayBase", "tray", "tiramisu5_tray1.png", trayCentre, 1, 1, 0, true, 255},
        {"trayTop", "tray", "tiramisu5_tray3.png", trayCentre, 1, 1, 0, true, 255},
        {"dropZone", "Tiramisu_Level5", "web_close.png", l->m(381, 720), 2 * rm, 2 * rm, -100, true, 255},
        {"handPointer1", "Tiramisu_Level5", "Indication_Hand.png", {0, 0}, 0.7f * rm, 0.7f * rm, 16, false, 255},
        {"handPointer6", "Tiramisu_Level5", "Indication_Hand.png", {0, 0}, rm, rm, 16, false, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        eng::Node* node = find(row.name);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        // The two door hands have no picture in their rows because it changes while they tap, so a
        // fixed name would depend on the frame.
        if (row.picture) {
            EXPECT_EQ(picture(node), row.picture);
        }
        // The {0, 0} in the pointing hands' rows is only a filler: their position is not compared,
        // while scale, z, visibility and opacity still are. rfind with position 0 is a starts-with
        // test.
        if (std::string(row.name).rfind("handPointer", 0) != 0) expectAt(node, row.at);
        EXPECT_FLOAT_EQ(node->getScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.scaleY);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        // Visibility and opacity are separate here: the tap areas, the frost and the freezer's
        // inside are visible nodes with opacity 0, whereas innerTray and the pointing hands are
        // hidden through the visible flag. Swapping one mechanism for the other fails this table.
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
    }
    // The tray is drawn over the freezer: both at z 0, the tray added later.
    const auto& children = step->getChildren();
    // Both searches run over the same child list, so comparing the iterators compares the places
    // of the nodes in it.
    const auto indexOf = [&](const eng::Node* n) { return std::find(children.begin(), children.end(), n); };
    EXPECT_LT(indexOf(l->freezer), indexOf(l->tray));
    // Nothing is armed before the card closes.
    const eng::Sprite* targets[] = {l->openTapArea.area, l->closeTapArea.area, l->powerSwitch, l->tray};
    for (const eng::Sprite* target : targets) EXPECT_NE(target->getTag(), recipetest::armedTag) << target->getName();
}

class FreezerBuild : public FreezerFixture {};

TEST_F(FreezerBuild, BuildStepAsksForBannerThenInterstitialAndOpensTheCard) {
    // Comparing the whole list fixes the order of the two requests and also fails on an additional
    // host call.
    EXPECT_EQ(traced("host"), (std::vector<std::string>{"showAd", "loadAdmob"}));
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(LevelNumber, 5);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    eng::Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr) << "advertising strip";
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_FALSE(step->ingredientsBoard->isVisible()) << "no board presentation";
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_tiramisu.png");
    // Both door hands tap unseen from the build on.
    for (const eng::Sprite* hand : {step->openTapArea.hand.hand, step->closeTapArea.hand.hand}) {
        EXPECT_EQ(int(hand->getOpacity()), 0) << hand->getName();
        // Opacity 0 does not stop the loop, so a hand is already moving when its turn makes it
        // opaque.
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u) << hand->getName();
    }
    // Three seconds without a gesture show that no timer starts the first turn. The turns are
    // numbered from 1, so 0 means that none has begun.
    wait(3);
    EXPECT_EQ(step->toolIndex, 0) << "no turn before the card closes";
    EXPECT_NE(step->getTag(), recipetest::firstUseDoneTag);
}

TEST_F(FreezerBuild, FirstCloseArmsTheDoorWithItsOwnHand) {
    clearTrace();
    closeCard();
    frames(1);
    EXPECT_EQ(step->toolIndex, Turn::kOpenTurn);
    EXPECT_EQ(step->openTapArea.area->getTag(), recipetest::armedTag);
    EXPECT_EQ(int(step->openTapArea.hand.hand->getOpacity()), 255);
    // The area itself stays invisible and the hand keeps its one loop.
    EXPECT_EQ(int(step->openTapArea.area->getOpacity()), 0);
    // Still exactly one action: arming may only raise the hand's opacity. Starting the loop again
    // would leave two of them moving the same hand.
    EXPECT_EQ(step->openTapArea.hand.hand->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(int(step->closeTapArea.hand.hand->getOpacity()), 0);
    // The door brings its own hand, so none of the shared pointing hands may show in this turn.
    for (const eng::Sprite* hand : step->handPointer) EXPECT_FALSE(hand->isVisible()) << hand->getName();
    // Nothing comes on stage here, so input, back since the close, stays on.
    EXPECT_TRUE(inputOn());
    // After turns that slide something in, the tests give input about this long to come back. Here
    // it must be on before the wait as well as after it.
    wait(0.32);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(traced("sound").empty()) << "no voice prompt";
}

TEST_F(FreezerBuild, SwitchBuildsTheStepThroughAFade) {
    // The switch replaces the scene that the fixture's step belongs to, so the pointer is dropped
    // first and the rest of the test reads only globals and the running scene.
    step = nullptr;
    clearTrace();
    ScreenManager::onTiramisu_Level5();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level5"});
    EXPECT_EQ(indexScene, kOtherScene);
    // The switch writes 1; the build step, which runs inside it, its own page.
    EXPECT_EQ(LevelNumber, 5);
    // The lookup by destination must give the same function that was called directly above.
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel5), &ScreenManager::onTiramisu_Level5);
    // The new step becomes the running scene only through the fade, so its name is read after 0.6
    // s of frames.
    frames(framesOf(0.6));
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level5");
}

}  // namespace

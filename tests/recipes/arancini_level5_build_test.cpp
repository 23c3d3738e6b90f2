// The bread crumb step as built, on a screen whose axes scale differently (so
// screen and ratioMin positions, and axis and ratioMin scales, all differ):
// the stage, the frame settings it takes (the interstitial request among
// them), its menu row, its recipe card, the first plate coming in once the
// card closes, and the way in through its switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "arancini_level5_fixture.h"
#include "step_switch_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::hostCalls;

// Each test here starts from the freshly built step with its recipe card still open; a test that
// needs input calls reachBalls() first, or closeCard() when the entrance itself is under test.
class CrumbBuild : public CrumbFixture {
protected:
    // ratioX about 1.042, ratioY 1.25, ratioMin about 1.042. A height scaled by the wrong ratio is
    // therefore caught, but across the screen ratioX and ratioMin are equal and a mix-up there
    // would pass.
    CrumbBuild() : CrumbFixture({800, 1280}) {}

    // Gives an empty string for a node that is no Sprite, so a row of the wrong kind fails its
    // picture check instead of crashing.
    static std::string picture(const Node* node) {
        auto* sprite = dynamic_cast<const Sprite*>(node);
        return sprite ? sprite->pictureName() : std::string();
    }
};

}  // namespace

TEST_F(CrumbBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    // With equal ratios s() and m() would give the same places, and the rows below could no longer
    // tell one from the other.
    ASSERT_NE(ry, rm);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    const char* layer = "Arancini_Level5";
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
    const float p65 = 0.65f * rm;
    const char* ball = "AR_screen4_rice_ball.png";
    const char* coat = "AR_screen5_bread_deep_ball.png";
    // Read from ball 1 and used for all three coats, since the three balls share one picture.
    const Vec2 ballCentre = RecipeStep::centreOf(step->riceBall[1]);
    // Positions and scales are relative to the parent, so children of a plate, ball or bowl carry
    // no screen ratio. The copies are parked 400 to the right of the ball places (115 + 400 = 515)
    // and hidden until their ball is delivered. The coats are visible but at opacity 0, because
    // rolling fades them in. Both plates wait off screen: 1000 across lands near 1042 on a screen
    // 800 wide.
    const Row rows[] = {
        {"background", layer, step->s(384, 512), rx, ry, 0, true, 255, "bg.png"},
        {"table", layer, step->m(384, 324), rm, rm, 0, true, 255, "bg_table.png"},
        {"tipProbe", layer, step->s(502, 394), rm, rm, 11, false, 50, "detectSpr_img.png"},
        {"crumbBowl", layer, step->m(377, 329), rm, rm, 0, true, 255, "AR_screen5_bread_bowl_back.png"},
        {"crumbs", "crumbBowl", RecipeStep::centreOf(step->crumbBowl), 1, 1, 0, true, 255,
         "AR_screen5_bread_crmbs.png"},
        {"crumbsTop", layer, step->m(377, 329), rm, rm, 1, true, 255, "AR_screen5_bread_crmbs1.png"},
        {"bowlFront", layer, step->m(377, 329), rm, rm, 1, true, 255, "AR_screen5_bread_bowl_frant.png"},
        {"servingPlate", layer, step->m(1000, 500), p65, p65, 0, true, 255, "AR_screen3_plate.png"},
        {"dippedPlate", layer, step->m(-300, 500), p65, p65, 2, true, 255, "AR_screen3_plate.png"},
        {"riceBall1", "dippedPlate", {115, 194}, 1.23f, 1.23f, 8, true, 255, ball},
        {"riceBall2", "dippedPlate", {258, 193}, 1.23f, 1.23f, 8, true, 255, ball},
        {"riceBall3", "dippedPlate", {176, 150}, 1.23f, 1.23f, 8, true, 255, ball},
        {"crumbCoat1", "riceBall1", ballCentre, 1, 1, 0, true, 0, coat},
        {"crumbCoat2", "riceBall2", ballCentre, 1, 1, 0, true, 0, coat},
        {"crumbCoat3", "riceBall3", ballCentre, 1, 1, 0, true, 0, coat},
        {"coatedCopy1", "servingPlate", {515, 194}, 1.23f, 1.23f, 0, false, 255, coat},
        {"coatedCopy2", "servingPlate", {658, 193}, 1.23f, 1.23f, 0, false, 255, coat},
        {"coatedCopy3", "servingPlate", {576, 150}, 1.23f, 1.23f, 0, false, 255, coat},
        {"dropZone", layer, step->m(375, 352), rm, rm, -10, true, 50, "web_close.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = find(row.name, step);
        // Fatal, because the lines after it dereference the node and its parent; a missing name
        // ends the whole test at that row.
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
    // The ball places serve both plates.
    expectNear(step->homeSpot(1), {115, 194}, "home 1");
    expectNear(step->homeSpot(2), {258, 193}, "home 2");
    expectNear(step->homeSpot(3), {176, 150}, "home 3");
    // Nothing can be picked before the plate has come in.
    EXPECT_NE(step->dippedPlate->getTag(), recipetest::armedTag);
    EXPECT_NE(step->getTag(), 10);
}

TEST_F(CrumbBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(hostCalls("showAd"), 1);
    EXPECT_EQ(hostCalls("hideAd"), 0);
    EXPECT_EQ(hostCalls("loadAdmob"), 1);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        Sprite* hand = step->handPointer[i];
        // The first six pointers are drawn at 0.7 and the last at full size, each axis by its own
        // ratio: 0.7 * 1.25 = 0.875 high but only about 0.73 wide.
        const float f = i < 6 ? 0.7f : 1.f;
        EXPECT_FLOAT_EQ(hand->getScaleX(), f * step->ratioX);
        EXPECT_FLOAT_EQ(hand->getScaleY(), f * step->ratioY);
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getLocalZOrder(), 16);
    }
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_arancini.png");
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
}

// Home and sound start stacked on the menu button and slide out in steps of 110 design units: 68,
// 178, 288.
TEST_F(CrumbBuild, MenuRowSitsHigherAndHomeAndSoundSlideAlongIt) {
    struct Row {
        const Node* button;
        Vec2 at;
    };
    // The notes icon mixes two ratios in its height: 950 * 1.25 - 130 * 1.042 gives about 1052,
    // where a single ratio would put it elsewhere.
    const Row rows[] = {
        {step->menuButton, step->s(68, 960)},       {step->homeButton, step->s(68, 960)},
        {step->soundButton, step->s(68, 960)},      {step->moreGamesButton, step->s(700, 960)},
        {step->nextButton, step->s(700, 840)},
        {step->notesIcon, {68.f * step->ratioX, 950.f * step->ratioY - 130.f * step->ratioMin}},
    };
    for (const Row& row : rows) expectNear(row.button->getPosition(), row.at, row.button->getName());

    // The card keeps input off, so it has to be out of the way before the menu button is tapped.
    reachBalls();
    tapNode(step->menuButton);
    wait(0.3);
    expectNear(step->homeButton->getPosition(), step->s(178, 960), "home out");
    expectNear(step->soundButton->getPosition(), step->s(288, 960), "sound out");
    tapNode(step->menuButton);
    wait(0.3);
    expectNear(step->homeButton->getPosition(), step->s(68, 960), "home back");
    expectNear(step->soundButton->getPosition(), step->s(68, 960), "sound back");
    EXPECT_FALSE(step->homeButton->isVisible());
}

TEST_F(CrumbBuild, TheCardOpensInTheBuildAndThePlateComesInOnceItCloses) {
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(LevelNumber, 5);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    // Time alone must not start the turn; only closing the card does.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 0);
    // A leftover count, so that the 0 expected below proves the turn resets it.
    step->subCount = 2;
    closeCard();
    EXPECT_FALSE(inputOn());
    // The turn begins on the frame after the card closes, not within closeCard().
    frames(1);
    EXPECT_EQ(step->toolIndex, kBallTurn);
    EXPECT_EQ(step->subCount, 0);
    EXPECT_EQ(step->dippedPlate->getTag(), recipetest::armedTag);
    expectNear(step->dropZone->getPosition(), step->m(382, 381), "zone over the bowl");
    EXPECT_FALSE(inputOn());
    wait(0.7);
    expectNear(step->dippedPlate->getPosition(), step->m(177, 500), "plate in");
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    // About 221.9 across (177 * 1.042 + 30 * 1.25) and 656.3 up. The tolerance is wide because the
    // hint keeps moving around this point.
    expectNear(hand->getPosition(), {177.f * step->ratioX + 30.f * step->ratioY, 630.f * step->ratioMin},
               "hint over the plate", 10.5f);
    EXPECT_FALSE(inputOn());
    // Input comes back 0.3 s after the plate has arrived; the extra 1/60 s is one frame of slack.
    wait(0.3 + 1.0 / 60);
    EXPECT_TRUE(inputOn());
    // The turn is handed over once only.
    step->ToolEntry();
    // A full second, longer than the 0.7 s entrance, so a plate set moving by the second call
    // would have had time to show it.
    frames(60);
    expectNear(step->dippedPlate->getPosition(), step->m(177, 500), "plate stays");
}

TEST_F(CrumbBuild, MoreGamesAndHomeActWhileTheBoardShows) {
    reachBalls();
    step->ingredientsBoard->setVisible(true);
    clearTrace();
    // The handlers are called directly rather than tapped, so this covers what they do under the
    // visible board, not whether a touch reaches them.
    step->onMoreGame(step->moreGamesButton);
    EXPECT_EQ(hostCalls("showMoreApps"), 1);
    step->onHome(step->homeButton);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

TEST_F(CrumbBuild, NextActsWhileTheBoardShowsAndWritesNoGlobal) {
    reachBalls();
    step->ingredientsBoard->setVisible(true);
    // Next is built disabled and is normally shown after the third ball; enabling it by hand
    // spares playing the step.
    step->nextButton->setEnabled(true);
    // Both globals get known values first, so that any write by the handler shows in the checks at
    // the end.
    adTypeIndex = kNoInterstitialCheck;
    loadingScreenTag = 0;
    clearTrace();
    step->onNextLevel(step->nextButton);
    // Next is pulsed, not disabled.
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // The pulse (0.2 s each way) runs first.
    wait(0.3);
    // The pulse lasts 0.4 s in all: at 0.3 s no switch may have happened, at 0.5 s it must have.
    EXPECT_TRUE(traced("switch").empty());
    wait(0.2);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level6"});
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, 0);
    // Only number 1 leaves.
    clearTrace();
    step->Next_Wait(2);
    EXPECT_TRUE(traced("switch").empty());
}

// The egg dip step's Next (or the loading screen) builds the step through a
// 0.5 s fade.
class CrumbSwitch : public recipetest::StepSwitchFixture {};

// Goes in through ScreenManager instead of CrumbFixture, so the route into the step is covered as
// well as the step itself.
TEST_F(CrumbSwitch, OnArancini_Level5BuildsTheStep) {
    expectSwitchBuilds<Arancini_Level5>(&ScreenManager::onArancini_Level5, "onArancini_Level5", "Arancini_Level5",
                                        kDestAranciniLevel5, 5, 9);
}

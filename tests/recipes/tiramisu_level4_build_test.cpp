// The tray layering step as built: its stage on a tall screen (so the table
// offset shows), the build step's globals and card, the switch that builds
// it, and the first turn's entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/MyAds.h"
#include "app/ScreenManager.h"
#include "tiramisu_level4_fixture.h"
#include "test_helpers.h"

namespace {

// Checks what the layering scene holds right after it is built and how it leaves the opening card.
// The tall-screen tests compare the ratios and a table of nodes with the step's own position
// helpers, so a moved, restacked or reparented node fails under its own name. The tests on the
// fixture's default 768 by 1024 screen then follow control: the build leaves input off and the
// turn counter at 0, closing the card starts turn 1, and input returns only after the slide-in and
// the hint. The last test enters through ScreenManager and therefore looks at the running scene,
// not at the fixture's step.
class LayeringTallBuild : public LayeringFixture {
protected:
    LayeringTallBuild() : LayeringFixture({768, 1280}) {}
};

// The height is 1280 / 1024 = 1.25 times the fixture's default while the width stays 768, so the
// smaller ratio stays 1. The expected offset is 0.25 * 370 = 92.5, with 0.25 the gap between those
// two ratios.
TEST_F(LayeringTallBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioY, 1.25f);
    EXPECT_FLOAT_EQ(step->ratioMin, 1.f);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.25f * 370.f);
}

// The z values inside the tray are the dish's layers from the bottom up: first cream at 1 and 2,
// biscuits 0 to 3 at 3, second cream at 4 and 5, biscuits 4 to 7 at 6, third cream at 7 and 8.
// Changing one number alone can put a biscuit over cream that should cover it. Cream waits visible
// at opacity 0 so it can fade in, while tray biscuits wait at full opacity with their visible flag
// off.
TEST_F(LayeringTallBuild, StageTable) {
    const Tiramisu_Level4* l = step;
    const float rx = l->ratioX, ry = l->ratioY, rm = l->ratioMin;
    struct Row {
        const char* name;
        const char* parent;
        eng::Vec2 at;
        float scaleX, scaleY;
        int z;
        bool visible;
        int opacity;
        float rotation;
    };
    const eng::Vec2 trayCentre = RecipeStep::centreOf(l->tray);
    // Bowl, spoon and plate start 768 design units away from where their turns bring them: the
    // bowl at -618 goes to 150, the spoon at -533 to 235, and the plate at 1403 to 635. Moving a
    // start position therefore also changes how far the piece slides.
    const Row rows[] = {
        {"stirZone", "Tiramisu_Level4", l->t(402, 380), 4.5f * rx, 4.f * ry, 11, false, 70, 0},
        {"dropZone", "Tiramisu_Level4", l->t(405, 500), 2.f * rx, 1.5f * ry, 11, false, 50, 0},
        {"tipProbe", "Tiramisu_Level4", l->s(502, 394), rx, ry, 11, false, 50, 0},
        {"tray", "Tiramisu_Level4", l->t(405, 370), rm, rm, 2, true, 255, 0},
        {"creamBlobGrid1", "tray", {0, 0}, 1, 1, 1, true, 255, 0},
        {"spreadLayerGrid1", "tray", {0, 0}, 1, 1, 2, true, 255, 0},
        {"creamBlobGrid2", "tray", {0, 0}, 1, 1, 4, true, 255, 0},
        {"spreadLayerGrid2", "tray", {0, 0}, 1, 1, 5, true, 255, 0},
        {"creamBlobGrid3", "tray", {0, 0}, 1, 1, 7, true, 255, 0},
        {"spreadLayerGrid3", "tray", {0, 0}, 1, 1, 8, true, 255, 0},
        {"creamBlob1", "creamBlobGrid1", trayCentre, 1, 1, 0, true, 0, 0},
        {"spreadLayer3", "spreadLayerGrid3", trayCentre, 1, 1, 0, true, 0, 0},
        {"trayBiscuits0", "tray", {190, 280}, 1, 1, 3, false, 255, 0},
        {"trayBiscuits1", "tray", {190, 227}, 1, 1, 3, false, 255, 0},
        {"trayBiscuits2", "tray", {190, 174}, 1, 1, 3, false, 255, 0},
        {"trayBiscuits3", "tray", {190, 118}, 1, 1, 3, false, 255, 0},
        {"trayBiscuits4", "tray", {115, 190}, 1, 1, 6, false, 255, 90},
        {"trayBiscuits5", "tray", {160, 190}, 1, 1, 6, false, 255, 90},
        {"trayBiscuits6", "tray", {210, 190}, 1, 1, 6, false, 255, 90},
        {"trayBiscuits7", "tray", {255, 190}, 1, 1, 6, false, 255, 90},
        {"creamBowl", "Tiramisu_Level4", l->t(-618, 690), rm, rm, 1, true, 255, 0},
        {"bowlCream", "creamBowl", RecipeStep::centreOf(l->creamBowl), 1, 1, 1, true, 255, 0},
        {"creamSpoon", "Tiramisu_Level4", l->t(-533, 747), rm, rm, 7, true, 255, 0},
        {"spoonLoad", "creamSpoon", RecipeStep::centreOf(l->creamSpoon), 1, 1, 7, true, 0, 0},
        {"biscuitPlate", "Tiramisu_Level4", l->t(1403, 695), rm, rm, 2, true, 255, 0},
        {"plateBiscuits0", "biscuitPlate", {70, 145}, 1, 1, 3, true, 255, 90},
        {"plateBiscuits1", "biscuitPlate", {120, 145}, 1, 1, 3, true, 255, 90},
        {"plateBiscuits2", "biscuitPlate", {165, 145}, 1, 1, 3, true, 255, 90},
        {"plateBiscuits3", "biscuitPlate", {210, 145}, 1, 1, 3, true, 255, 90},
        {"plateBiscuits4", "biscuitPlate", {140, 211}, 1, 1, 3, true, 255, 0},
        {"plateBiscuits5", "biscuitPlate", {140, 158}, 1, 1, 3, true, 255, 0},
        {"plateBiscuits6", "biscuitPlate", {140, 105}, 1, 1, 3, true, 255, 0},
        {"plateBiscuits7", "biscuitPlate", {140, 56}, 1, 1, 3, true, 255, 0},
        {"handPointer1", "Tiramisu_Level4", {0, 0}, 0.7f * rx, 0.7f * ry, 16, false, 255, 0},
        {"handPointer6", "Tiramisu_Level4", {0, 0}, rx, ry, 16, false, 255, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        eng::Node* node = find(row.name);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        // The prefix test leaves the hand pointers out of the position check, so the {0, 0} in
        // their rows is only a filler. Their scale, z, visibility and the rest are still compared.
        if (std::string(row.name).rfind("handPointer", 0) != 0) expectAt(node, row.at);
        EXPECT_FLOAT_EQ(node->getScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.scaleY);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
        EXPECT_FLOAT_EQ(node->getRotation(), row.rotation);
    }
    // The cream layers each have their own pictures, alone in their grids.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(find("creamBlobGrid" + std::to_string(i))->getChildrenCount(), 1u);
        EXPECT_EQ(find("spreadLayerGrid" + std::to_string(i))->getChildrenCount(), 1u);
    }
    // Nothing is armed before its turn.
    for (int i = 0; i < 8; ++i) EXPECT_NE(l->plateBiscuits[i]->getTag(), recipetest::armedTag) << i;
    EXPECT_NE(l->creamSpoon->getTag(), recipetest::armedTag);
}

class LayeringBuild : public LayeringFixture {};

// While the card is up the step is inert: input is off, and the next button and the ingredients
// board are hidden.
TEST_F(LayeringBuild, BuildStepOpensTheCardAndWritesItsGlobals) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(LevelNumber, 4);
    EXPECT_EQ(count("host", "showAd"), 1);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_NE(step->getChildByTag(500), nullptr) << "advertising strip";
    EXPECT_EQ(step->getChildByTag(500)->getLocalZOrder(), 105);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->ingredientsBoard->isVisible()) << "no board presentation at the start";
    EXPECT_EQ(step->toolIndex, 0);
    // Three seconds with the card still open show that no timer starts the first turn; closing the
    // card does.
    wait(3);
    EXPECT_EQ(step->toolIndex, 0) << "no turn before the card closes";
}

TEST_F(LayeringBuild, FirstTurnBringsBowlAndSpoonThenPointsAtTheSpoon) {
    // Clearing before the card closes makes the final sound check cover the whole entry of the
    // turn and nothing from the build.
    clearTrace();
    closeCard();
    frames(1);
    EXPECT_EQ(step->toolIndex, 1);
    EXPECT_FALSE(inputOn());
    wait(0.75);
    expectAt(step->creamBowl, step->t(150, 690));
    expectAt(step->creamSpoon, step->t(235, 747));
    eng::Sprite* hand = step->hintHand();
    ASSERT_TRUE(hand->isVisible());
    // Ties the hint in use to handPointer[1], so a hint shown with another of the hand sprites
    // would fail here.
    EXPECT_EQ(step->handPointer[1], hand);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_NEAR(hand->getPosition().x, step->t(235, 850).x, 0.5f);
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::armedTag);
    EXPECT_FALSE(inputOn()) << "input returns 0.3 s after the hint";
    wait(0.32);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(traced("sound").empty()) << "no voice prompt";
}

TEST_F(LayeringBuild, SwitchBuildsTheStepThroughAFade) {
    // The fixture's pointer is dropped because the switch builds a step of its own; from here on
    // the test reads only globals, the trace and the running scene.
    step = nullptr;
    clearTrace();
    ScreenManager::onTiramisu_Level4();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level4"});
    EXPECT_EQ(indexScene, kOtherScene);
    // The switch writes 1; the build step, which runs inside it, its own page.
    EXPECT_EQ(LevelNumber, 4);
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel4), &ScreenManager::onTiramisu_Level4);
    // The new scene is looked up by name only after 0.6 s, which gives the fade time to finish and
    // the scene time to become the running one.
    frames(framesOf(0.6));
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level4");
}

}  // namespace

// What the rolling step shows when it is built, at two screen shapes, and
// how it starts: the recipe card at once, input off, no ingredients board.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "rolling_fixture.h"
#include "test_helpers.h"

using namespace eng;

using recipetest::Placed;

namespace {

// Design values times the ratios of each screen: r = (ratioX, ratioY, ratioMin).
std::vector<Placed> expectedStage(float rx, float ry, float rm) {
    const auto s = [&](float x, float y) { return Vec2{x * rx, y * ry}; };
    return {
        {"background", "bg1.png", "", s(384, 512), rx, ry, 0, true, 255},
        {"table", "bg1_table.png", "", s(384, 445), rx, ry, 0, true, 255},
        {"tipProbe", "detectSpr_img.png", "", s(502, 394), rx, ry, 11, false, 255},
        {"tableFlour", "pizza_table_flour.png", "", s(375, 490), rm, rm, 0, true, 0},
        {"flourBag", "pizza_flour1.png", "", s(998, 792), rm, rm, 0, true, 255},
        {"bowl", "pizza_bowl.png", "", {-544 * rx, 656 * rm}, 0.6f * rm, 0.6f * rm, 2, true, 255},
        {"bowlDough", "pizza_dough.png", "bowl", {}, 1, 1, 0, true, 255},
        {"stageOneDough", "pizza_dough.png", "stageOneGrid", s(405, 450), 0.6f * rm, 0.6f * rm, 0, false, 255},
        {"rollingPin", "roller_pin.png", "", s(384, -500), rm, rm, 5, true, 255},
        {"plate", "pizza_dough_plate.png", "", s(-363, 430), 0.75f * rm, 0.75f * rm, 0, true, 255},
        {"plateDough", "pizza_dough1.png", "plateGrid", {}, 1, 1, 2, false, 255},
        {"rolledDough", "pizza_dough1.png", "rolledGrid", s(405, 450), 0.7f * rm, 0.7f * rm, 2, false, 255},
        {"dropZone", "web_close.png", "", s(270, 550), rm, rm, -10, true, 255},
    };
}

struct Screen {
    Size visible;
    float rx, ry, rm;
};

void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.visible.width << " x " << screen.visible.height;
}

class RollingBuild : public RollingFixture, public ::testing::WithParamInterface<Screen> {
protected:
    RollingBuild() : RollingFixture(GetParam().visible) {}
};

TEST_P(RollingBuild, StageAsBuilt) {
    const Screen& screen = GetParam();
    EXPECT_FLOAT_EQ(step->ratioMin, screen.rm);
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);
    for (const Placed& want : expectedStage(screen.rx, screen.ry, screen.rm)) {
        SCOPED_TRACE(want.name);
        auto* sprite = dynamic_cast<Sprite*>(find(want.name));
        ASSERT_NE(sprite, nullptr);
        Vec2 at = want.at;
        if (std::string(want.name) == "bowlDough") at = RecipeStep::centreOf(step->bowl);
        if (std::string(want.name) == "plateDough") at = RecipeStep::centreOf(step->plate);
        recipetest::expectPlaced(sprite, want, at, "Pizza_Level2");
        // Grid children sit alone in their grid; the grid carries the z-order.
        const Node* placed = *want.parent && std::string(want.parent).find("Grid") != std::string::npos
                                 ? sprite->getParent()
                                 : sprite;
        if (placed != sprite) {
            EXPECT_EQ(placed->getChildrenCount(), 1u);
        }
        EXPECT_EQ(placed->getLocalZOrder(), want.z);
    }
    EXPECT_EQ(step->stageOneGrid->getParent(), step);
    EXPECT_EQ(step->rolledGrid->getLocalZOrder(), 2);
    EXPECT_EQ(step->plateGrid->getParent(), step->plate);
    EXPECT_EQ(step->plateGrid->getLocalZOrder(), 2);

    ASSERT_EQ(step->flourStream->getParent(), step->flourBag);
    EXPECT_EQ(step->flourStream->getPosition(), Vec2(31, 312));
    EXPECT_FLOAT_EQ(step->flourStream->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(step->flourStream->getRotation(), 60.f);
    EXPECT_FALSE(step->flourStream->isVisible());

    for (int i = 0; i < 7; ++i) {
        const float f = i < 6 ? 0.7f * screen.rm : screen.rm;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleX(), f) << i;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleY(), f) << i;
        EXPECT_EQ(step->handPointer[i]->getLocalZOrder(), 16);
        EXPECT_FALSE(step->handPointer[i]->isVisible());
    }
}

// Equal z-orders draw in the order they were added: the carried dough
// (z 2) passes over the plate (z 0), the flour lies under the dough.
TEST_P(RollingBuild, DrawingOrderOfEqualZOrders) {
    const std::vector<const Node*> zeroes = {step->background, step->table, step->tableFlour, step->flourBag,
                                             step->stageOneGrid, step->plate};
    for (std::size_t i = 1; i < zeroes.size(); ++i) {
        EXPECT_LT(zeroes[i - 1]->orderOfArrival(), zeroes[i]->orderOfArrival()) << zeroes[i]->getName();
    }
    EXPECT_LT(step->bowl->orderOfArrival(), step->rolledGrid->orderOfArrival());
}

INSTANTIATE_TEST_SUITE_P(Screens, RollingBuild,
                         ::testing::Values(Screen{{768, 1024}, 1.f, 1.f, 1.f},
                                           Screen{{1080, 1920}, 1.40625f, 1.875f, 1.40625f}),
                         [](const auto& info) { return std::to_string(int(info.param.visible.width)); });

using RollingStart = RollingFixture;

TEST_F(RollingStart, TheCardOpensAtOnceWithInputOff) {
    EXPECT_STREQ(running()->getName().c_str(), "Pizza_Level2");
    RingAlertExtra* card = dialogAt(recipetest::kCardZ);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(step->ingredientsBoard->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_EQ(step->toolIndex, 0);
    const auto calls = traced("host");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showAd"), calls.end());
    EXPECT_FALSE(AdManage);

    // The board shows only when the notes icon is asked for.
    wait(3.0);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    // The key does nothing while the card is open.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

// With isDebug the Next button is there from the start; it is a developer's
// shortcut into the tiramisu's freezer step.
class RollingDebug : public RollingFixture {
protected:
    void beforeBuild() override { isDebug = true; }
};

TEST_F(RollingDebug, NextJumpsToTheFreezerStepThroughTheAdCheck) {
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    closeCard();
    wait(0.1);
    // The dusting has locked input; unlock as the card's close would.
    step->TouchStatus(true);
    clearTrace();
    tapNode(step->nextButton);
    EXPECT_FALSE(inputOn());
    wait(0.5);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level5"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel5);
}

}  // namespace

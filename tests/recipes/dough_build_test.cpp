// What the dough step shows when it is built, at two screen shapes (the
// second lifts the table-top positions): every sprite's picture, parent,
// place, scale, z-order, visibility and opacity, and the pour streams on
// their tools.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dough_fixture.h"
#include "engine/particles.h"
#include "test_helpers.h"

using namespace eng;

using recipetest::Placed;

namespace {

// Holds the ratios each screen must give as written-out numbers, so the test checks the step's own
// arithmetic instead of repeating it. The ratios are against a 768 x 1024 design: for 1080 x 1920,
// rx = 1080 / 768 = 1.40625, ry = 1920 / 1024 = 1.875, and rm is the smaller of the two.
struct Screen {
    Size visible;
    float rx, ry, rm, tableOffset;
};

// GoogleTest finds this by argument-dependent lookup when it prints a test parameter, so it has to
// stay in the same namespace as Screen. Without it a failure would show the parameter as raw
// bytes.
void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.visible.width << " x " << screen.visible.height;
}

// Design values times the ratios of the screen.
std::vector<Placed> expectedStage(const Screen& r) {
    // Plain placement, each axis by its own ratio: (384, 512) becomes (540, 960) on the 1080 x
    // 1920 screen, still its middle.
    const auto s = [&](float x, float y) { return Vec2{x * r.rx, y * r.ry}; };
    // Table-top placement: y grows by the smaller ratio and is then lifted by the offset. The
    // bowl's 410 becomes 410 * 1.40625 + 192.1875 = 768.75, the same as 410 * 1.875, so the bowl
    // keeps its relative height and the tools keep their undistorted distances from it.
    const auto t = [&](float x, float y) { return Vec2{x * r.rx, y * r.rm + r.tableOffset}; };
    const float rm = r.rm;
    // An empty parent name marks a sprite that is not inside another listed one. A closing true
    // sets centred, and the {} position of such a row is then replaced in the test. The bowl's
    // layers are visible but at opacity 0, so they can't be seen yet although isVisible() holds.
    return {
        {"background", "bg1.png", "", s(384, 512), r.rx, r.ry, 0, true, 255},
        {"table", "bg1_table.png", "", s(384, 425), r.rx, r.ry, 0, true, 255},
        {"flourProbe", "detectDiff.png", "", s(899, 118), 2 * r.rx, 2 * r.ry, 11, false, 255},
        {"dropZone", "detect_hotizontal.png", "", t(380, 650), 1.5f * r.rx, 1.5f * r.ry, 11, false, 50},
        {"spoonProbe", "detectSpr_img.png", "", s(502, 394), r.rx, r.ry, 11, false, 50},
        {"mixingBowl", "pizza_bowl.png", "", t(384, 410), rm, rm, 2, true, 255},
        {"flourLayer", "pizza_bowl_flour.png", "mixingBowl", {}, 1, 1, 0, true, 0, 0, true},
        {"yeastLayer", "pizza_bowl_yeast.png", "flourLayer", {}, 1, 1, 0, true, 0, 0, true},
        {"saltLayer", "pizza_bowl_salt.png", "flourLayer", {}, 1, 1, 0, true, 0, 0, true},
        {"sugarLayer", "pizza_bowl_sugar.png", "flourLayer", {}, 1, 1, 0, true, 0, 0, true},
        {"crackedEgg1", "pizza_egg_ani1.png", "flourLayer", {155, 273}, 1, 1, 0, false, 255},
        {"crackedEgg2", "pizza_egg_ani1.png", "flourLayer", {296, 341}, 1, 1, 0, false, 255},
        {"waterLayer", "pizza_bowl_water.png", "flourLayer", {}, 1, 1, 0, true, 0, 0, true},
        // In the grid, at the bowl's centre (the grid sits at the bowl's origin).
        {"mixPicture", "pizza_bowl_ani1.png", "mixGrid", {}, 1, 1, 0, true, 0, 0, true},
        {"flourBag", "pizza_flour.png", "", t(1388, 802), rm, rm, 7, true, 255},
        {"yeastBowl", "pizza_yeast_bowl.png", "", t(1376, 767), rm, rm, 7, true, 255},
        {"saltShaker", "pizza_salt2.png", "", t(1393, 763), 0.9f * rm, 0.9f * rm, 7, true, 255},
        {"sugarBowl", "pizza_sugar_bowl.png", "", t(1423, 745), rm, rm, 7, true, 255},
        {"measuringSpoon", "pizza_spoon.png", "", t(1458, 800), rm, rm, 7, true, 255},
        {"sugarLoad", "pizza_spoon_sugar.png", "measuringSpoon", {}, 1, 1, 7, true, 0, 0, true},
        {"yeastLoad", "pizza_spoon_yeast.png", "measuringSpoon", {}, 1, 1, 7, true, 0, 0, true},
        {"yeastDot", "pizza_yeast_dot.png", "", {}, rm, rm, -10, true, 255},
        {"eggBowl", "pizza_small_bowl.png", "", t(1378, 768), rm, rm, 7, true, 255},
        {"bowlEgg1", "pizza_egg_bowl.png", "eggBowl", {70, 95}, 0.8f, 0.8f, 7, true, 255, 20.f},
        {"bowlEgg2", "pizza_egg_bowl.png", "eggBowl", {150, 95}, 0.8f, 0.8f, 7, true, 255, 20.f},
        {"eggBowlFront", "pizza_small_bowl1.png", "eggBowl", {}, 1, 1, 10, true, 255, 0, true},
        {"eggProxy", "pizza_egg_bowl.png", "", s(3730, 338), rm, rm, 7, true, 255},
        {"waterJug", "pizza_water_jug.png", "", t(1377, 763), 0.85f * rm, 0.85f * rm, 7, true, 255},
        {"stirSpoon", "spoon1.png", "", t(1377, 492), rm, rm, 7, true, 255},
        {"stirZone", "detectDiff.png", "", t(380, 435), 4.5f * rm, 4.f * rm, 10, false, 70},
    };
}

// Position, scale and rotation are relative to the parent tool, which carries the screen's scale
// itself. That is why no ratio appears here and one table serves both screens.
struct Stream {
    const char* name;
    const char* parent;
    Vec2 at;
    float scaleX, scaleY, rotation, globalZ;
};

// Yeast and sugar both leave the measuring spoon at the same point, so only name, scale and
// rotation tell those two rows apart.
const Stream kStreams[] = {
    {"flourStream", "flourBag", {5, 300}, 1, 1, 50, 1},
    {"saltStream", "saltShaker", {70, 240}, 0.9f, 0.9f, -180, 0},
    {"yeastStream", "measuringSpoon", {20, 5}, 1, 0.6f, 30, 1},
    {"sugarStream", "measuringSpoon", {20, 5}, 1, 1, -15, 1},
    {"waterStream", "waterJug", {3, 275}, 1, 1, 60, 0},
};

class DoughBuild : public DoughFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is valid here.
    // The size has to be handed over now because SetUp builds the scene from it.
    DoughBuild() : DoughFixture(GetParam().visible) {}
};

TEST_P(DoughBuild, StageAsBuilt) {
    const Screen& screen = GetParam();
    // The ratios are checked first: if these fail, the position failures below most likely follow
    // from them.
    EXPECT_FLOAT_EQ(step->ratioMin, screen.rm);
    EXPECT_NEAR(step->tableOffset, screen.tableOffset, 1e-3);
    for (const Placed& want : expectedStage(screen)) {
        SCOPED_TRACE(want.name);
        // The cast gives null both for a missing node and for one that is not a Sprite. The ASSERT
        // then ends the whole test, so later rows go unchecked until this one is right.
        auto* sprite = dynamic_cast<Sprite*>(find(want.name));
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->getParent(), nullptr);
        Vec2 at = want.at;
        // A centred row depends on its parent's size, which is why the parent was asserted
        // non-null above.
        if (want.centred) {
            // The grid has no size of its own: the mixture sits at the bowl's centre.
            at = RecipeStep::centreOf(std::string(want.parent) == "mixGrid" ? step->mixingBowl : sprite->getParent());
        }
        recipetest::expectPlaced(sprite, want, at, "Pizza_Level1");
        EXPECT_EQ(sprite->getLocalZOrder(), want.z);
    }
    // The mixture's grid rides in the bowl above the ingredient layers.
    EXPECT_EQ(step->mixGrid->getParent(), step->mixingBowl);
    EXPECT_EQ(step->mixGrid->getLocalZOrder(), 8);
    // Equal z-orders draw in the order they were added: the table over the
    // background, the yeast layer under the salt and the sugar ones.
    EXPECT_LT(step->yeastLayer->orderOfArrival(), step->saltLayer->orderOfArrival());
    // Arrival order decides only between siblings of equal z; these three layers share flourLayer
    // as parent and z 0.
    EXPECT_LT(step->saltLayer->orderOfArrival(), step->sugarLayer->orderOfArrival());
    EXPECT_LT(step->background->orderOfArrival(), step->table->orderOfArrival());

    for (int i = 0; i < 7; ++i) {
        // The first six hands are drawn at 0.7 and the last at full size, stretched per axis: on
        // the tall screen 0.7 * 1.40625 = 0.984375 wide and 0.7 * 1.875 = 1.3125 high.
        const float f = i < 6 ? 0.7f : 1.f;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleX(), f * screen.rx) << i;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleY(), f * screen.ry) << i;
        EXPECT_EQ(step->handPointer[i]->getLocalZOrder(), 16);
        EXPECT_FALSE(step->handPointer[i]->isVisible());
    }
}

// Looks up each stream by name and compares it with its row; being hidden is expected of all five,
// so the table has no column for it.
TEST_P(DoughBuild, PourStreamsWaitHiddenOnTheirTools) {
    for (const Stream& want : kStreams) {
        SCOPED_TRACE(want.name);
        auto* stream = dynamic_cast<ParticleSystem*>(find(want.name));
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(stream->getParent(), nullptr);
        EXPECT_EQ(stream->getParent()->getName(), want.parent);
        EXPECT_EQ(stream->getPosition(), want.at);
        EXPECT_FLOAT_EQ(stream->getScaleX(), want.scaleX);
        EXPECT_FLOAT_EQ(stream->getScaleY(), want.scaleY);
        EXPECT_FLOAT_EQ(stream->getRotation(), want.rotation);
        EXPECT_FLOAT_EQ(stream->getGlobalZOrder(), want.globalZ);
        EXPECT_FALSE(stream->isVisible());
    }
    // The yeast falls as the dots of its own picture.
    EXPECT_EQ(step->yeastStream->getTexture(), step->yeastDot->getTexture());
}

// The width alone names each case, giving suffixes 768 and 1080, so a further screen needs a width
// not used yet. The int conversion matters: std::to_string on a float would add a decimal point,
// which GoogleTest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(Screens, DoughBuild,
                         ::testing::Values(Screen{{768, 1024}, 1.f, 1.f, 1.f, 0.f},
                                           // tableOffset = (1.875 - 1.40625) * 410
                                           Screen{{1080, 1920}, 1.40625f, 1.875f, 1.40625f, 192.1875f}),
                         [](const auto& info) { return std::to_string(int(info.param.visible.width)); });

}  // namespace

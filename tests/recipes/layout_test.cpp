// The design-canvas arithmetic of a recipe step on a portrait phone, a tall
// phone and a landscape tablet: ratios, the table offset, and where the
// dough step puts what.
#include <gtest/gtest.h>

#include "dough_fixture.h"

using namespace eng;

namespace {

// One screen and the numbers expected on it. In the places below, s scales each axis by its own
// ratio, while t scales y by ratioMin and then adds the table offset: on 1080 x 1920, t(380, 650)
// is x 380 * 1.40625 = 534.375 and y 650 * 1.40625 + 192.1875 = 1106.25.
struct Screen {
    Size size;
    float ratioX, ratioY, ratioMin, ratioAvg, tableOffset;
    // Hand-worked places: s(384, 512), t(380, 650), t(384, 410),
    // (68 rx, 950 ry - 130 rmin), t(652, 750).
    Vec2 background, dropZone, mixingBowl, notesIcon, flourReady;
};

// 1080 x 1920: rx 1.40625 < ry 1.875, so rmin = rx and the table rises by
// (1.875 - 1.40625) * 410 = 192.1875. 2048 x 1536: rmin = ry = 1.5, no rise.
const Screen kScreens[] = {
    {{768, 1024}, 1.f, 1.f, 1.f, 1.f, 0.f, {384, 512}, {380, 650}, {384, 410}, {68, 820}, {652, 750}},
    {{1080, 1920},
     1.40625f,
     1.875f,
     1.40625f,
     1.640625f,
     192.1875f,
     {540, 960},
     {534.375f, 1106.25f},
     {540, 768.75f},
     {95.625f, 1598.4375f},
     {916.875f, 1246.875f}},
    {{2048, 1536},
     2048.f / 768.f,
     1.5f,
     1.5f,
     (2048.f / 768.f + 1.5f) * 0.5f,
     0.f,
     {1024, 768},
     {1013.3333f, 975.f},
     {1024, 615.f},
     {181.3333f, 1230.f},
     {1738.6667f, 1125.f}},
};

// The absolute tolerance leaves room for expected values cut to four decimals, such as 1013.3333.
// Both axes are checked even when the first one is off.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

class StepLayout : public DoughFixture, public ::testing::WithParamInterface<Screen> {
protected:
    // The size has to reach the base constructor, because SetUp builds the step and its layout
    // from it before the test body runs.
    StepLayout() : DoughFixture(GetParam().size) {}
};

TEST_P(StepLayout, RatiosAndPlaces) {
    const Screen& screen = GetParam();
    EXPECT_FLOAT_EQ(step->ratioX, screen.ratioX);
    EXPECT_FLOAT_EQ(step->ratioY, screen.ratioY);
    EXPECT_FLOAT_EQ(step->ratioMin, screen.ratioMin);
    EXPECT_FLOAT_EQ(step->ratioAvg, screen.ratioAvg);
    // Compared with an absolute tolerance because two of the rows expect exactly 0, where a
    // relative one would forgive no rounding residue.
    EXPECT_NEAR(step->tableOffset, screen.tableOffset, 1e-4);

    expectNear(step->background->getPosition(), screen.background, "background");
    EXPECT_FLOAT_EQ(step->background->getScaleX(), screen.ratioX);
    EXPECT_FLOAT_EQ(step->background->getScaleY(), screen.ratioY);
    expectNear(step->dropZone->getPosition(), screen.dropZone, "dropZone");
    // The zone's place follows the table, yet its size stretches per axis: 2.109375 by 2.8125 on
    // 1080 x 1920. The bowl and the stir zone scale by ratioMin instead.
    EXPECT_FLOAT_EQ(step->dropZone->getScaleX(), 1.5f * screen.ratioX);
    EXPECT_FLOAT_EQ(step->dropZone->getScaleY(), 1.5f * screen.ratioY);
    expectNear(step->mixingBowl->getPosition(), screen.mixingBowl, "mixingBowl");
    EXPECT_FLOAT_EQ(step->mixingBowl->getScale(), screen.ratioMin);
    expectNear(step->notesIcon->getPosition(), screen.notesIcon, "notesIcon");
    EXPECT_FLOAT_EQ(step->stirZone->getScaleX(), 4.5f * screen.ratioMin);
    EXPECT_FLOAT_EQ(step->stirZone->getScaleY(), 4.f * screen.ratioMin);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleX(), 0.7f * screen.ratioX);
    EXPECT_FLOAT_EQ(step->handPointer[1]->getScaleY(), 0.7f * screen.ratioY);
    EXPECT_FLOAT_EQ(step->handPointer[6]->getScaleY(), screen.ratioY);
    expectNear(step->eggProxy->getPosition(), {3730 * screen.ratioX, 338 * screen.ratioY}, "eggProxy");
    expectNear(step->flourTool.readySpot, screen.flourReady, "flour ready spot");
    // This is a distance from the spoon and not a place, so no table offset enters it; on 2048 x
    // 1536 it is (-360, -172.5).
    expectNear(step->stir.probeOffset, {-135 * screen.ratioX, -115 * screen.ratioMin}, "stir probe offset");

    // Every tool starts off the right edge of the screen.
    for (Node* tool : {static_cast<Node*>(step->flourBag), static_cast<Node*>(step->measuringSpoon),
                       static_cast<Node*>(step->saltShaker), static_cast<Node*>(step->eggBowl),
                       static_cast<Node*>(step->waterJug), static_cast<Node*>(step->stirSpoon)}) {
        // The left edge of the bounding box is tested, so the whole picture must be outside, not
        // just its position.
        EXPECT_GT(tool->getBoundingBox().minX(), screen.size.width) << tool->getName();
    }
}

TEST_P(StepLayout, TheWholeStepPlaysOnThisScreen) {
    // The playbook has no gesture for the recipe card, so the card is closed before the first
    // turn.
    throughCard();
    dough::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    // Comparing the whole list also fails on a repeated switch or one to another scene.
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level2"});
}

INSTANTIATE_TEST_SUITE_P(Screens, StepLayout, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // The casts drop the decimals, since a test name may not contain a
                             // dot: 1080 x 1920 gives "1080x1920".
                             return std::to_string(int(info.param.size.width)) + "x" +
                                    std::to_string(int(info.param.size.height));
                         });

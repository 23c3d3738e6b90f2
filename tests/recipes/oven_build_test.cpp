// The oven step as built: its stage on several screens, the recipe card it
// opens itself, and the snapshot pictures it reads from the writable
// directory (their current content, or nothing when they are missing).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MyAds.h"
#include "oven_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Takes only a screen size as parameter. The ratios come from the step, so the test has to check
// them against that size before it uses them as factors.
class OvenLayout : public OvenFixture, public ::testing::WithParamInterface<Size> {
protected:
    OvenLayout() : OvenFixture(GetParam()) {}
};

// Unlike the dough test's table, position and scale are treated differently here: the position is
// a design value still to be multiplied by rx and ry, the scale is the final value as the node
// must report it.
struct Placed {
    const char* name;
    // Design position and whether x, y scale by (ratioX, ratioY) or are fixed.
    Vec2 design;
    Vec2 scale;  // filled from the ratios per row
    int z;
    bool visible;
    std::uint8_t opacity;
};

}  // namespace

TEST_P(OvenLayout, StageNodesStandWhereTheStepPutsThem) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    const Size v = GetParam();
    EXPECT_FLOAT_EQ(rx, v.width / 768.f);
    EXPECT_FLOAT_EQ(ry, v.height / 1024.f);
    // On 768 x 1536 rx is 1 and ry is 1.5, so rm is 1; on 1536 x 2048 all three are 2.
    EXPECT_FLOAT_EQ(rm, std::min(rx, ry));
    // No table lift is expected on any of the four screens, even the tall ones, so the rows below
    // need no offset.
    EXPECT_FLOAT_EQ(step->tableOffset, 0.f);

    // Note which scales follow the screen. On 1080 x 1920 the plate and the carried pizza share
    // one place, (287 * 1.40625, 319 * 1.875), about (403.6, 598.1). The plate is scaled to 0.8 *
    // 1.40625 = 1.125 by 0.703125, but the pizza stays at 0.8 by 0.5. The oven pizzas have fixed
    // scales too. The peel's x of 1100 lies beyond the 768 wide design, so it starts off to the
    // right.
    const Placed rows[] = {
        {"background", {384, 512}, {rx, ry}, 0, true, 255},
        {"ovenFlameA", {518, 757}, {rx, ry}, 0, true, 255},
        {"ovenFlameB", {276, 761}, {rx, ry}, 0, true, 255},
        {"ovenFront", {384, 512}, {rx, ry}, 0, true, 255},
        {"doorTapArea", {194, 580}, {2 * rx, 2.5f * ry}, 11, false, 50},
        {"tipProbe", {502, 394}, {rx, ry}, 11, false, 255},
        {"ovenPizzaRaw", {273, 525}, {0.5f, 0.3f}, 0, false, 0},
        {"ovenPizzaBaked", {273, 525}, {0.5f, 0.3f}, 0, true, 0},
        {"ovenDoor", {384, 512}, {rx, ry}, 0, true, 255},
        {"doughPlate", {287, 319}, {0.8f * rm, 0.5f * rm}, 0, true, 255},
        {"peel", {1100, 225}, {rm, rm}, 0, true, 255},
        {"carriedPizza", {287, 319}, {0.8f, 0.5f}, 0, true, 255},
    };
    for (const Placed& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = step->getChildByName(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_NEAR(node->getPositionX(), row.design.x * rx, 1e-3);
        EXPECT_NEAR(node->getPositionY(), row.design.y * ry, 1e-3);
        EXPECT_FLOAT_EQ(node->getScaleX(), row.scale.x);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.scale.y);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(node->getOpacity(), row.opacity);
        // No tool may be armed at build time, since the recipe card still has to be closed first.
        EXPECT_NE(node->getTag(), recipetest::armedTag);
    }

    // z-0 drawing order: the flames under the oven front, the oven pizzas
    // under the door, the pizza over the peel, the gauge over everything.
    std::vector<std::string> zeroOrder;
    // Children of equal z are drawn in the order they were added, so this list of names is the
    // drawing order.
    for (Node* child : step->getChildren()) {
        if (child->getLocalZOrder() == 0) zeroOrder.push_back(child->getName());
    }
    const std::vector<std::string> expected = {"background", "ovenFlameA",   "ovenFlameB", "ovenFront",
                                               "ovenPizzaRaw", "ovenPizzaBaked", "ovenDoor", "doughPlate",
                                               "peel",       "carriedPizza", "progressFrame"};
    // The whole list must match, so a new z-0 child has to be entered here at its place in the
    // drawing order.
    EXPECT_EQ(zeroOrder, expected);

    // The gauge waits hidden and empty at its start point.
    EXPECT_FALSE(step->progressBar.frame()->isVisible());
    EXPECT_NEAR(step->progressBar.frame()->getPositionX(), -100.f * rx, 1e-3);
    // The gauge's height goes by the smaller ratio, unlike the stage nodes: on 1080 x 1920 it is
    // 512 * 1.40625 = 720, not 960. Its x is negative, left of the screen.
    EXPECT_NEAR(step->progressBar.frame()->getPositionY(), 512.f * rm, 1e-3);
    EXPECT_FLOAT_EQ(step->progressBar.frame()->getScaleX(), rm);
    EXPECT_FLOAT_EQ(step->progressBar.fillPercent(), 0.f);

    // The oven mouth circle.
    EXPECT_NEAR(step->ovenMouth.centre.x, 462.f * rx, 1e-3);
    // The centre moves with both ratios but the radius takes only the smaller one, so the mouth
    // stays a circle: on 1080 x 1920 its centre is at (649.6875, 890.625) and its radius is
    // 70.3125.
    EXPECT_NEAR(step->ovenMouth.centre.y, 475.f * ry, 1e-3);
    EXPECT_FLOAT_EQ(step->ovenMouth.radius, 50.f * rm);

    // Hands: 0-5 at 0.7 ratioMin, 6 at ratioMin, z 16, hidden.
    for (int i = 0; i < 7; ++i) {
        Node* hand = step->handPointer[i];
        // Both axes use ratioMin here, whereas the dough step stretches its hands by the separate
        // x and y ratios.
        EXPECT_FLOAT_EQ(hand->getScaleX(), (i < 6 ? 0.7f : 1.f) * rm) << i;
        EXPECT_FLOAT_EQ(hand->getScaleY(), (i < 6 ? 0.7f : 1.f) * rm) << i;
        EXPECT_EQ(hand->getLocalZOrder(), 16);
        EXPECT_FALSE(hand->isVisible());
    }
}

TEST_P(OvenLayout, TheFlamesLoopTheirFourPictures) {
    auto* flame = dynamic_cast<Sprite*>(step->ovenFlameB);
    ASSERT_NE(flame, nullptr);
    std::vector<std::string> seen;
    // 120 frames are 2 seconds at 60 frames a second. At 12 frames a picture that makes about ten
    // pictures; asking for nine below leaves room for a change that falls on the edge.
    for (int i = 0; i < 12 * 10; ++i) {
        // Only changes are recorded, so a picture held for many frames gives one entry.
        if (seen.empty() || seen.back() != flame->pictureName()) seen.push_back(flame->pictureName());
        frames(1);
    }
    // 0.2 s a picture, round and round.
    ASSERT_GE(seen.size(), 9u);
    const std::vector<std::string> cycle = {"pizza_fire1.png", "pizza_fire2.png", "pizza_fire3.png",
                                            "pizza_fire4.png"};
    // This also fixes the starting picture: entry 0 must be pizza_fire1.png, and entry 5 is
    // pizza_fire2.png since 5 % 4 = 1.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cycle[i % 4]) << i;
}

INSTANTIATE_TEST_SUITE_P(Screens, OvenLayout,
                         ::testing::Values(Size{768, 1024}, Size{1536, 2048}, Size{1080, 1920}, Size{768, 1536}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // Both dimensions go into the name because the width 768 occurs
                             // twice, and GoogleTest needs unique names.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

class OvenBuild : public OvenFixture {};

// Checks what building the scene does without any touch: the card is open, the step's input and
// its ingredients board are off, and the ad call is among those the host received.
TEST_F(OvenBuild, OpensTheRecipeCardItselfWithInputOff) {
    EXPECT_EQ(LevelNumber, 4);
    RingAlertExtra* card = dialogAt(recipetest::kCardZ);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    const auto calls = traced("host");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showAd"), calls.end());
    EXPECT_FALSE(AdManage);
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    // The back key does nothing while the card is up.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
}

// Raw and baked pictures are told apart by size and colour, so a sprite that loaded the wrong file
// is caught. The carried pizza must show the raw one.
TEST_F(OvenBuild, SnapshotSpritesShowTheFilesPictures) {
    struct Row {
        Sprite* sprite;
        int w, h;
    };
    const Row rows[] = {
        {step->ovenPizzaRaw, kRawW, kRawH},
        {step->carriedPizza, kRawW, kRawH},
        {step->ovenPizzaBaked, kBakedW, kBakedH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sprite->getName());
        ASSERT_NE(row.sprite->getTexture(), nullptr);
        EXPECT_EQ(row.sprite->getTexture()->pixelsWide(), row.w);
        EXPECT_EQ(row.sprite->getTexture()->pixelsHigh(), row.h);
        EXPECT_FALSE(row.sprite->getTexture()->isPlaceholder());
    }
    // Red raw, blue baked.
    Image* raw = step->ovenPizzaRaw->getTexture()->newImage();
    Image* baked = step->ovenPizzaBaked->getTexture()->newImage();
    EXPECT_EQ(raw->rgbaAt(3, 3), kRawColour);
    EXPECT_EQ(baked->rgbaAt(3, 3), kBakedColour);
}

// Writes new pictures under the same file names and builds a second scene. A texture kept from the
// first scene under its file name would still show the old size and colour.
TEST_F(OvenBuild, ASecondPizzaShowsItsOwnPictureNotTheFirst) {
    // The next pizza's files replace these; its oven step reads them afresh.
    writeSnapshot(recipetest::kRawSnapshotFile, 24, 12, 0x00ff00ffu);
    writeSnapshot(recipetest::kBakedSnapshotFile, 18, 16, 0xffff00ffu);
    runScene(Pizza_Level5::createScene());
    // The fixture's step was set for the first scene, so the new layer is looked up afresh.
    auto* second = dynamic_cast<Pizza_Level5*>(running()->getChildByName("Pizza_Level5"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->carriedPizza->getTexture()->pixelsWide(), 24);
    EXPECT_EQ(second->ovenPizzaRaw->getTexture()->pixelsHigh(), 12);
    EXPECT_EQ(second->ovenPizzaBaked->getTexture()->pixelsWide(), 18);
    EXPECT_EQ(second->ovenPizzaBaked->getTexture()->newImage()->rgbaAt(1, 1), 0xffff00ffu);
}

class OvenWithoutSnapshots : public OvenFixture {
protected:
    // Cleared in the constructor because that runs before SetUp, where the scene is built.
    OvenWithoutSnapshots() { writeSnapshots = false; }
};

TEST_F(OvenWithoutSnapshots, BuildsAndPlaysThroughShowingNoPizza) {
    // With no file to read, the sprites still exist but are empty, so code that moves or fades
    // them needs no null check.
    for (Sprite* sprite : {step->ovenPizzaRaw, step->ovenPizzaBaked, step->carriedPizza}) {
        EXPECT_EQ(sprite->getContentSize().width, 0.f) << sprite->getName();
    }
    closeDialog(dialogAt(recipetest::kCardZ));
    oven::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    // The missing pictures must not hold up the step: it still asks for the next scene, and just
    // once.
    EXPECT_EQ(count("switch", "onPizza_Eat_Serve"), 1);
}

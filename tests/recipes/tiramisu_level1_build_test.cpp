// The eggs and sugar step's life up to its first tool: the stage it builds
// (on a screen whose axes scale differently, so table, screen and margin
// positions come apart), the build step's globals and locked input, the
// ingredients board, the recipe card and the egg turn's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/MyAds.h"
#include "tiramisu_level1_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Positions are given in one of the notations of the layout: table, screen,
// margin, local (unscaled, in the parent), or the parent's centre plus a
// local offset.
enum class At { Table, Screen, Margin, Local, Centre };
// Scales: by ratioMin, by the axes (ratioX, ratioY), or as given.
enum class By { Min, Axes, Fixed };

// One node of the finished stage. The meaning of where and scale depends on the notation beside
// them, so the numbers of two rows compare only when their notations match.
struct StageRow {
    const char* name;
    const char* picture;  // "" for nodes without a picture
    // Looked up by name like the node itself, and compared with the node's direct parent, not with
    // some ancestor.
    const char* parent;   // "" for the scene layer
    At at;
    Vec2 where;
    By by;
    // Read for Axes and Fixed only; with Min the node takes ratioMin on both axes and this value
    // is ignored.
    Vec2 scale;
    int z;
    bool visible;
    int opacity;
};

// Tools that enter later start beyond the table's 768 width: the egg bowl at x 1378, the separator
// at -403. Zero scales are expected values as well: the heaps of white and sugar begin at nothing
// and grow.
const StageRow kStage[] = {
    {"background", "bg1.png", "", At::Screen, {384, 512}, By::Axes, {1, 1}, 0, true, 255},
    {"table", "bg1_table.png", "", At::Screen, {384, 425}, By::Axes, {1, 1}, 0, true, 255},
    {"stirProbe", "detectDiff.png", "", At::Screen, {899, 118}, By::Axes, {2, 2}, 11, false, 255},
    {"dropZone", "detect_hotizontal.png", "", At::Table, {380, 650}, By::Axes, {1.5f, 1.5f}, 11, false, 50},
    {"spoonProbe", "detectSpr_img.png", "", At::Screen, {502, 394}, By::Axes, {1, 1}, 11, false, 50},
    {"mixingBowl", "pizza_bowl.png", "", At::Table, {384, 410}, By::Min, {1, 1}, 2, true, 255},
    {"eggWhiteHeap", "tiramisu1_egg_white3.png", "mixingBowl", At::Centre, {0, 0}, By::Fixed, {0, 0}, 0, true, 255},
    {"sugarHeap", "tiramisu1_sugar.png", "eggWhiteHeap", At::Centre, {0, 0}, By::Fixed, {0, 0}, 1, true, 255},
    {"eggBowl", "tiramisu1_bowl_small.png", "", At::Table, {1378, 768}, By::Min, {1, 1}, 7, true, 255},
    {"eggSeparator", "tiramisu1_egg_devider.png", "", At::Table, {-403, 640}, By::Min, {1, 1}, 3, true, 255},
    {"separatorFront", "tiramisu1_egg_devider1.png", "eggSeparator", At::Centre, {0, 0}, By::Fixed, {1, 1}, 2, true,
     255},
    {"separatorWhite", "tiramisu1_egg_white1.png", "eggSeparator", At::Centre, {0, 0}, By::Fixed, {1, 1}, -1, false,
     255},
    {"bowlEgg1", "tiramisu1_egg1.png", "eggBowl", At::Local, {82, 75}, By::Fixed, {1, 1}, 1, true, 255},
    {"bowlEgg2", "tiramisu1_egg1.png", "eggBowl", At::Local, {117, 138}, By::Fixed, {1, 1}, 2, true, 255},
    {"bowlEgg3", "tiramisu1_egg1.png", "eggBowl", At::Local, {141, 93}, By::Fixed, {1, 1}, 3, true, 255},
    {"yolkSprite1", "tiramisu1_egg_yolk1.png", "eggSeparator", At::Centre, {0, 0}, By::Fixed, {1, 1}, 1, false, 255},
    {"yolkSprite2", "tiramisu1_egg_yolk2.png", "eggSeparator", At::Centre, {0, 0}, By::Fixed, {1, 1}, 1, false, 255},
    {"yolkSprite3", "tiramisu1_egg_yolk3.png", "eggSeparator", At::Centre, {0, 0}, By::Fixed, {1, 1}, 1, false, 255},
    {"crackSprite1", "tiramisu1_egg_ani1.png", "eggSeparator", At::Centre, {-20, 120}, By::Fixed, {1, 1}, 1, false,
     255},
    {"crackSprite2", "tiramisu1_egg_ani1.png", "eggSeparator", At::Centre, {-20, 120}, By::Fixed, {1, 1}, 1, false,
     255},
    {"crackSprite3", "tiramisu1_egg_ani1.png", "eggSeparator", At::Centre, {-20, 120}, By::Fixed, {1, 1}, 1, false,
     255},
    {"mixtureGrid", "", "mixingBowl", At::Local, {0, 0}, By::Fixed, {1, 1}, 8, true, 255},
    // The mixture sits in the grid at the bowl's centre.
    {"mixtureSprite", "tiramisu1_bowl_ani2.png", "mixtureGrid", At::Centre, {0, 0}, By::Fixed, {1, 1}, 0, true, 0},
    {"sugarBowl", "pizza_sugar_bowl.png", "", At::Table, {1423, 745}, By::Min, {1, 1}, 7, true, 255},
    {"sugarSpoon", "pizza_spoon.png", "", At::Table, {1458, 800}, By::Min, {1, 1}, 7, true, 255},
    {"spoonLoad", "pizza_spoon_sugar.png", "sugarSpoon", At::Centre, {0, 0}, By::Fixed, {1, 1}, 7, true, 0},
    {"sugarStream", "", "sugarSpoon", At::Local, {20, 5}, By::Fixed, {1, 1}, 0, false, 255},
    {"eggProxy", "tiramisu1_egg1.png", "", At::Screen, {3730, 338}, By::Min, {1, 1}, 7, true, 255},
    {"stirSpoon", "spoon1.png", "", At::Table, {1377, 492}, By::Min, {1, 1}, 7, true, 255},
    {"stirZone", "detectDiff.png", "", At::Table, {380, 435}, By::Fixed, {0, 0}, 10, false, 70},
};

// Builds the step on the screen given as the parameter and computes the expected layout separately
// from the step's own helpers, so an error in those helpers cannot hide itself.
class TiramisuEggsStage : public TiramisuEggsFixture, public ::testing::WithParamInterface<Size> {
protected:
    TiramisuEggsStage() : TiramisuEggsFixture(GetParam()) {}

    // The layout's scaling, worked out here from the screen size.
    float rx() const { return GetParam().width / 768.f; }
    float ry() const { return GetParam().height / 1024.f; }
    float rm() const { return std::min(rx(), ry()); }
    // Table heights scale by ratioMin, and this shift makes up the difference at height 410. On
    // 640x1136 it is (1.109 - 0.833) * 410, about 113.2; on 768x1024 it is 0.
    float tableOffset() const { return (ry() - rm()) * 410.f; }

    // The parent is used only for Centre rows, where it must not be null.
    Vec2 expectedPosition(const StageRow& row, const Node* parent) const {
        const Vec2 w = row.where;
        switch (row.at) {
            // At 640x1136 the mixing bowl's (384, 410) gives x 320 and y 341.7 + 113.2 = 454.8,
            // the same as in screen notation, because 410 is the height at which the two agree.
            // Above or below it they drift apart.
            case At::Table: return {w.x * rx(), w.y * rm() + tableOffset()};
            case At::Screen: return {w.x * rx(), w.y * ry()};
            // Like the table notation but without the offset: at 640x1136 a height of 640 gives
            // 533.3 here and 646.5 on the table.
            case At::Margin: return {w.x * rx(), w.y * rm()};
            case At::Local: return w;
            case At::Centre: {
                // The mixture is centred by the bowl, the grid's parent.
                const Node* sized = std::string(row.parent) == "mixtureGrid" ? parent->getParent() : parent;
                // The content size is unscaled, as are a child's coordinates, so no ratio enters
                // here even when the parent itself is scaled. The crack sprites therefore sit 20
                // left of and 120 above the separator's centre on every screen.
                const Size size = sized->getContentSize();
                return Vec2{size.width * 0.5f, size.height * 0.5f} + w;
            }
        }
        return {};
    }
    Vec2 expectedScale(const StageRow& row) const {
        // The stir zone is scaled by ratioMin times a different factor on each axis, which none of
        // the three notations can express. Its row holds zeros that are never compared; on
        // 640x1136 the result is 3.75 by 3.33.
        if (std::string(row.name) == "stirZone") return {4.5f * rm(), 4.f * rm()};
        switch (row.by) {
            case By::Min: return {rm(), rm()};
            // The drop zone's 1.5 becomes 1.25 across and 1.66 up on 640x1136, so nodes scaled
            // this way stretch with the screen.
            case By::Axes: return {row.scale.x * rx(), row.scale.y * ry()};
            case By::Fixed: return row.scale;
        }
        return {};
    }
};

// Takes the stage as the fixture leaves it, before the test itself runs any frame, so the
// positions are the starting ones and not those of a later turn.
TEST_P(TiramisuEggsStage, BuildsEveryStageNodeWhereTheLayoutPutsIt) {
    for (const StageRow& row : kStage) {
        SCOPED_TRACE(row.name);
        Node* node = find(row.name, step);
        ASSERT_NE(node, nullptr);
        // A row without a parent name belongs directly to the step's layer.
        Node* parent = std::string(row.parent).empty() ? static_cast<Node*>(step) : find(row.parent, step);
        // Ends the test on a mismatch, since a position worked out from the wrong parent would
        // only add misleading failures.
        ASSERT_EQ(node->getParent(), parent);
        // Tests the first character, so an empty name skips the sprite check; the mixture grid and
        // the sugar stream have no picture to compare.
        if (*row.picture) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pictureName(), row.picture);
        }
        const Vec2 at = expectedPosition(row, parent);
        EXPECT_NEAR(node->getPositionX(), at.x, 0.01f);
        EXPECT_NEAR(node->getPositionY(), at.y, 0.01f);
        const Vec2 scale = expectedScale(row);
        EXPECT_NEAR(node->getScaleX(), scale.x, 1e-4f);
        EXPECT_NEAR(node->getScaleY(), scale.y, 1e-4f);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
    }
    // Later tests place their expectations with the step's own t(), so its offset has to match the
    // one computed here.
    EXPECT_FLOAT_EQ(step->tableOffset, tableOffset());
}

TEST_P(TiramisuEggsStage, EggsYolksAndCracksAreBuiltInTurnSoEqualDepthsDrawInThatOrder) {
    std::vector<std::string> order;
    // This is the order of adding, not of depth: separatorFront at z 2 is expected ahead of
    // separatorWhite at z -1. It matters for the yolks and cracks, which all share z 1, so that a
    // later one covers an earlier one.
    for (Node* child : step->eggSeparator->getChildren()) order.push_back(child->getName());
    const std::vector<std::string> expected = {"separatorFront", "separatorWhite", "yolkSprite1", "crackSprite1",
                                               "yolkSprite2",    "crackSprite2",   "yolkSprite3", "crackSprite3"};
    EXPECT_EQ(order, expected);
    // The stream keeps drawing over everything while the spoon pours.
    EXPECT_FLOAT_EQ(step->sugarStream->getGlobalZOrder(), 1.f);
    EXPECT_FLOAT_EQ(step->sugarStream->getRotation(), -15.f);
}

// On 768x1024 every ratio is 1 and the table offset 0, so all notations agree and the raw numbers
// are checked. On 640x1136 the ratios are 0.833 and 1.109, and a node placed in the wrong notation
// shows up.
INSTANTIATE_TEST_SUITE_P(Screens, TiramisuEggsStage, ::testing::Values(Size{768, 1024}, Size{640, 1136}),
                         [](const auto& info) {
                             // Gives names such as W640H1136. The sizes are cast to int because a
                             // decimal point is not allowed in a test name.
                             char name[32];
                             std::snprintf(name, sizeof name, "W%dH%d", int(info.param.width),
                                           int(info.param.height));
                             return std::string(name);
                         });

using TiramisuEggsLife = TiramisuEggsFixture;

// Checks the state right after the build, before time has moved on: the board is up, no tool turn
// has begun and no hand points anywhere.
TEST_F(TiramisuEggsLife, TheBuildShowsTheBannerLocksInputAndPresentsTheBoard) {
    EXPECT_EQ(count("host", "showAd"), 1);
    EXPECT_EQ(count("host", "hideAd"), 0);
    EXPECT_FALSE(AdManage);
    Node* strip = step->getChildByTag(500);
    // The cast of a null pointer is null, so this fails both for a missing strip and for a node of
    // another type, and protects the call below.
    ASSERT_NE(dynamic_cast<MyAds*>(strip), nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);

    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_tiramisu.png");
    EXPECT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(step->toolIndex, 0);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(step->handPointer[i]->isVisible()) << i;
}

TEST_F(TiramisuEggsLife, TheCardFollowsTheBoardAndItsCloseBringsTheEggsIn) {
    // Set to a value the step does not use, so the 1 found once the card is up must have been
    // written in between.
    LevelNumber = 0;
    wait(5.5);
    // With the search that follows, this pins the card from both sides: not yet there after 5.5
    // seconds, there by about 5.6.
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    framesUntil([&] { return dialogAt(recipetest::kCardZ) != nullptr; }, 1.0);
    // The search also ends when its time runs out, so the result has to be checked before going
    // on.
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_NEAR(now(), 5.6, 0.05);
    EXPECT_EQ(LevelNumber, 1);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    // The card stays up as long as it likes: nothing moves meanwhile.
    wait(3.0);
    EXPECT_EQ(step->toolIndex, 0);

    // Empties the trace so the wait for the egg voice below cannot be met by an earlier sound.
    clearTrace();
    closeCard();
    EXPECT_EQ(step->toolIndex, 0) << "the hand-over runs on the frame after the close";
    frames(1);
    EXPECT_EQ(step->toolIndex, kEggTurn);
    EXPECT_FALSE(inputOn());
    // The entry is timed from the hand-over: the voice at 0.2 seconds, the separator armed at 0.7,
    // input back at 1.0. Arming comes first, so the first touch let through already finds a
    // separator that accepts eggs.
    const double entered = now();

    framesUntil([&] { return count("sound", "add egg.mp3") > 0; }, 1.0);
    EXPECT_NEAR(now() - entered, 0.2, 0.03);
    framesUntil([&] { return step->eggSeparator->getTag() == recipetest::armedTag; }, 2.0);
    EXPECT_NEAR(now() - entered, 0.7, 0.03);
    EXPECT_FALSE(inputOn());
    framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_NEAR(now() - entered, 1.0, 0.03);
    wait(0.1);
    // Both have come in from opposite sides, the bowl from x 1378 and the separator from -403, and
    // must stand exactly on their table places.
    EXPECT_EQ(step->eggBowl->getPosition(), step->t(650, 740));
    EXPECT_EQ(step->eggSeparator->getPosition(), step->t(397, 640));

    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_NEAR(hand->getPositionX(), step->t(630, 910).x, 0.01f);
    // The tolerance is the height of the bob plus the usual 0.01, since the frame in which the
    // hand is read may catch it anywhere in its movement.
    EXPECT_NEAR(hand->getPositionY(), step->t(630, 910).y, 10.01f);  // it bobs 10 up and down
    // Exactly one hand may point, the egg turn's own at index 1.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(step->handPointer[i]->isVisible(), i == 1) << i;
    }
    // The other tools wait off the table.
    EXPECT_NE(step->sugarSpoon->getTag(), recipetest::armedTag);
    EXPECT_NE(step->stirSpoon->getTag(), recipetest::armedTag);
}

// The egg turn gives input back once: an egg picked the moment input comes
// and let go at once stays locked while it flies home, and a prompt opened
// then stays alone until it closes.
TEST_F(TiramisuEggsLife, TheEggTurnUnlocksOnceSoNothingComesOnUnderTheFirstRelease) {
    // The limit leaves room for the card, which comes up after about 5.6 seconds.
    framesUntil([&] { return dialogAt(recipetest::kCardZ) != nullptr; }, 7.0);
    closeCard();
    frames(1);  // the hand-over, which takes input until the eggs are armed
    framesUntil([&] { return inputOn(); }, 2.0);
    ASSERT_TRUE(inputOn());

    // Pressed in the very frame in which input came back, when a second unlock left over from the
    // turn's entry would still lie ahead.
    press(worldCenter(step->bowlEgg[2]));
    frames(1);
    // Without a carried egg the release below would not start a flight home, and the lock being
    // tested would never be set.
    ASSERT_EQ(step->dragging, 1);
    release(step->s(150, 150));
    frames(1);
    ASSERT_FALSE(inputOn());
    const double released = now();
    // Well inside the 0.8 seconds the flight keeps input locked, so input found on here could only
    // come from something other than the egg's return.
    wait(0.3);
    EXPECT_FALSE(inputOn()) << "no second unlock under the egg's flight home";
    framesUntil([&] { return inputOn(); }, 1.0);
    // Measured from the release, so the unlock seen here is the one that ends the egg's return.
    EXPECT_NEAR(now() - released, 0.8, 0.04);

    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    // Gives a late unlock time to appear beneath the open prompt, which must keep input to itself.
    wait(0.5);
    EXPECT_FALSE(inputOn());
    closeDialog(prompt);
    // Input is back by the frame after the close, just as the card's hand-over runs one frame
    // after it closes.
    frames(1);
    EXPECT_TRUE(inputOn());
}

}  // namespace

// The biscuit soaking step as built, on a screen taller than the design
// canvas (so table, screen and plain ratio positions all differ): the stage,
// the biscuit places, the frame settings it takes, the recipe card of its own
// build step, the biscuits coming in, and the way in through its switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "engine/grid.h"
#include "engine/texture.h"
#include "tiramisu_level3_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Builds the soaking step once per test at 800x1280 and reads back its nodes, slots, frame
// settings and globals without picking up a biscuit. The tests in the first half look at the step
// as the fixture leaves it, with the recipe card open. The later ones let the card time out or
// close it, then follow the entry of plate and biscuits by waits whose order matters. The last one
// leaves the fixture's step behind and builds another through the ScreenManager switch.
class SoakingBuild : public SoakingFixture {
protected:
    SoakingBuild() : SoakingFixture({800, 1280}) {}
};

}  // namespace

TEST_F(SoakingBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 800.f / 768.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1280.f / 1024.f);
    EXPECT_FLOAT_EQ(step->ratioMin, step->ratioX);
    // Here the ratios are 1.0417 and 1.25, so the offset is 0.2083 * 363, about 75.6. On a
    // 768x1024 screen both ratios are 1 and the offset is 0, which would hide a mix-up of t() and
    // s() positions.
    EXPECT_NEAR(step->tableOffset, (step->ratioY - step->ratioMin) * 363.f, 1e-3f);
    EXPECT_GT(step->tableOffset, 1.f);
}

TEST_F(SoakingBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
        const char* picture;  // "" for the grid nodes
    };
    // The z column puts the plates (2) between the two coffee copies (1 and 3). The drop zone and
    // the probe are hidden yet keep a picture and a scale.
    const Row rows[] = {
        {"background", "Tiramisu_Level3", step->s(384, 512), rx, ry, 0, true, 255, "bg1.png"},
        {"table", "Tiramisu_Level3", step->s(384, 425), rx, ry, 0, true, 255, "bg1_table.png"},
        {"coffeeBowl", "Tiramisu_Level3", step->t(405, 363), rm, rm, 0, true, 255, "tiramisu3_bowl.png"},
        {"coffeeBack", "Tiramisu_Level3", {0, 0}, 1, 1, 1, true, 255, ""},
        {"coffeeBackSprite", "coffeeBack", step->t(405, 363), rm, rm, 0, true, 255, "tiramisu3_coffee1.png"},
        {"coffeeFront", "Tiramisu_Level3", {0, 0}, 1, 1, 3, true, 255, ""},
        {"coffeeFrontSprite", "coffeeFront", step->t(405, 363), rm, rm, 0, true, 255, "tiramisu3_coffee1.png"},
        {"leftPlate", "Tiramisu_Level3", step->t(-545, 685), rm, rm, 2, true, 255, "tiramisu3_plate.png"},
        {"rightPlate", "Tiramisu_Level3", step->t(1391, 685), rm, rm, 2, true, 255, "tiramisu3_plate.png"},
        {"dropZone", "Tiramisu_Level3", step->t(405, 475), 2 * rx, 1.5f * ry, 11, false, 50, "detect_hotizontal.png"},
        {"tipProbe", "Tiramisu_Level3", step->s(502, 394), rx, ry, 11, false, 50, "detectSpr_img.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = find(row.name);
        // A failed ASSERT leaves the whole test, so a missing node also ends the checks of the
        // rows after it.
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        expectNear(node->getPosition(), row.at, "position");
        EXPECT_FLOAT_EQ(node->getScaleX(), row.sx);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.sy);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
        if (*row.picture) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pictureName(), row.picture);
        } else {
            // A row without a picture must be a GridNode, so a plain Node of the right name and
            // place still fails.
            EXPECT_NE(dynamic_cast<GridNode*>(node), nullptr);
        }
    }
}

TEST_F(SoakingBuild, BiscuitPlacesAndTheBiscuitsWaitingBesideTheLeftPlate) {
    // The places in table design units, slot by slot.
    const float slots[16][2] = {
        {220, 765}, {220, 712}, {220, 656}, {220, 605}, {160, 685}, {213, 685}, {260, 685}, {308, 685},
        {620, 765}, {620, 712}, {620, 656}, {620, 605}, {560, 685}, {611, 685}, {659, 685}, {706, 685},
    };
    // Slots 0-7 are the left plate and 8-15 the right one. The right half is not the left shifted
    // by a constant: slot 4 to 12 is 400 units, slot 5 to 13 is 398. Each place is therefore
    // listed by itself.
    for (int n = 0; n < 16; ++n) {
        expectNear(step->biscuitSlotTable[n], step->t(slots[n][0], slots[n][1]), "slot " + std::to_string(n));
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Sprite* b = biscuit(i);
        ASSERT_EQ(find("biscuit" + std::to_string(i)), b);
        EXPECT_EQ(b->getParent(), step);
        EXPECT_EQ(b->pictureName(), "tiramisu3_biscuit1.png");
        // Each biscuit starts 768 * 1.0417 = 800 pixels, one full screen width, left of its own
        // slot, so the group keeps its layout while it slides in.
        expectNear(b->getPosition(), step->biscuitSlotTable[i] - Vec2(768.f * step->ratioX, 0), "off the left");
        EXPECT_FLOAT_EQ(b->getScaleX(), step->ratioMin);
        EXPECT_FLOAT_EQ(b->getScaleY(), step->ratioMin);
        EXPECT_EQ(b->getLocalZOrder(), 3);
        // Biscuits 4-7 form the layer that goes first: turned by 90 degrees and armed. 0-3 carry
        // no tag yet.
        const bool firstLayer = i >= 4;
        EXPECT_FLOAT_EQ(b->getRotation(), firstLayer ? 90.f : 0.f);
        EXPECT_EQ(b->getTag(), firstLayer ? recipetest::armedTag : kNoTag);
    }
    // At equal z-order the later children are drawn above: 4-7 across 0-3,
    // and every biscuit above the front coffee copy.
    const auto& children = step->getChildren();
    // Gives the index in the child list. A node that is not there yields the list's size, not an
    // error.
    auto at = [&](const Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    for (int i = 1; i < 8; ++i) EXPECT_LT(at(biscuit(i - 1)), at(biscuit(i)));
    EXPECT_LT(at(step->coffeeFront), at(biscuit(0)));
    EXPECT_EQ(step->soakedFlag, 0);
    EXPECT_EQ(step->secondLayerOpen, 0);
    EXPECT_EQ(step->laidCount, 0);
}

TEST_F(SoakingBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    // The trace is not cleared first, so the counts cover everything since the fixture began
    // building the step.
    EXPECT_EQ(count("host", "showAd"), 1);
    EXPECT_EQ(count("host", "hideAd"), 0);
    EXPECT_EQ(count("host", "loadAdmob"), 0);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Hands 0-5 are drawn at 0.7 of the screen ratios, here 0.729 by 0.875; hand 6 is at full
        // ratio.
        const float f = i < 6 ? 0.7f : 1.f;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleX(), f * step->ratioX);
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleY(), f * step->ratioY);
        EXPECT_EQ(step->handPointer[i]->getLocalZOrder(), 16);
        EXPECT_FALSE(step->handPointer[i]->isVisible());
    }
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_tiramisu.png");
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
}

TEST_F(SoakingBuild, TheBuildStepOpensTheCardOfPageThreeWithoutTheBoard) {
    EXPECT_EQ(LevelNumber, 3);
    EXPECT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "popup_open.mp3"), 0);
    // Brackets the card's own timeout: still open after 6.0 s with toolIndex 0, gone by 6.5 s with
    // the biscuit turn begun.
    wait(6.0);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(step->toolIndex, 0);
    EXPECT_FALSE(inputOn());
    // Its own close brings the biscuits in.
    wait(0.5);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(step->toolIndex, kBiscuitTurn);
}

TEST_F(SoakingBuild, TheClosedCardBringsPlateAndBiscuitsThenTheSwayHint) {
    // Clearing before the card closes makes the sound check further down cover the closing, the
    // entry and the sway.
    clearTrace();
    closeCard();
    frames(1);
    ASSERT_EQ(step->toolIndex, kBiscuitTurn);
    EXPECT_FALSE(inputOn());
    wait(0.75);
    // The plate has moved 768 design units, from x -545 to 223, in the same time as the biscuits,
    // so they arrive together.
    expectNear(step->leftPlate->getPosition(), step->t(223, 685), "left plate");
    for (int i = 0; i < 8; ++i) {
        expectNear(biscuit(i)->getPosition(), step->biscuitSlotTable[i], "biscuit " + std::to_string(i));
    }
    // The hint over the left plate, input 0.3 s later; no voice prompt.
    const Vec2 at = step->t(220, 900);
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_FLOAT_EQ(hand()->getRotation(), 210.f);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
    // Only the furthest left point is kept over the 80 frames, with y fixed throughout. The sway
    // reaches 60 * 1.0417 = 62.5 pixels; the half pixel of tolerance is there because the hand is
    // sampled once a frame.
    float leftmost = at.x;
    for (int i = 0; i < 80; ++i) {
        frames(1);
        EXPECT_NEAR(hand()->getPosition().y, at.y, 1e-3f);
        leftmost = std::min(leftmost, hand()->getPosition().x);
    }
    EXPECT_NEAR(leftmost, at.x - 60.f * step->ratioX, 0.5f);
    for (int i = 0; i < 7; ++i) {
        // Hand 1 is the one hand() returns; the other six must stay hidden during the hint.
        if (i != 1) {
            EXPECT_FALSE(step->handPointer[i]->isVisible()) << i;
        }
    }
    EXPECT_TRUE(traced("sound").empty());
    // A later hand-over does nothing: the step has one turn.
    const Vec2 plate = step->leftPlate->getPosition();
    // Called directly, as if a turn had ended. Neither the plate nor the input state may change,
    // even a second later.
    step->ToolEntry();
    wait(1.0);
    expectNear(step->leftPlate->getPosition(), plate, "left plate stays");
    EXPECT_TRUE(inputOn());
}

TEST_F(SoakingBuild, TheSwitchBuildsTheStepWithPageThree) {
    clearTrace();
    // Set to another value first, so that kOtherScene below can only come from the switch.
    indexScene = kTitleScene;
    // A picture planted in the cache shows whether the switch empties it of what earlier scenes
    // loaded.
    TextureCache::instance().get("stale_picture.png");
    ScreenManager::onTiramisu_Level3();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level3"});
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 3);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(TextureCache::instance().contains("stale_picture.png"));
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel3), &ScreenManager::onTiramisu_Level3);
    // The running scene is read only once the transition is over, with at most 2 s allowed for it.
    framesUntil([] { return !director().isInTransition(); }, 2.0);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level3");
}

// The frying step as built: globals, host calls, the recipe card, the stage
// on a screen whose axes scale differently (so every m()/s()/local mix-up
// shows), and the first hand-over.
#include <cmath>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level6_fixture.h"
#include "test_helpers.h"

namespace {

// Pins down the frying step from its construction to the moment its first tool can be used. The
// first three tests leave the card open and read what the build alone produced: globals, host
// calls, the node tree and the glow's running animation. The last one closes the card and follows
// the hand-over frame by frame until input opens. Expected numbers are written out in the tests
// instead of being read from the step, so an error in the step's own ratios can't cancel itself
// out.
class FryingBuild : public FryingFixture {
protected:
    // ratioX 1.25, ratioY 1.5, ratioMin 1.25.
    FryingBuild() : FryingFixture({960, 1536}) {}
};

TEST_F(FryingBuild, OpensItsCardWithInputLockedAndTheBannerShown) {
    EXPECT_EQ(LevelNumber, 6);
    EXPECT_FALSE(AdManage);
    EXPECT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->toolIndex, 0);
    EXPECT_EQ(hostCount("showAd"), 1);
    EXPECT_EQ(hostCount("hideAd"), 0);
    EXPECT_EQ(hostCount("loadAdmob"), 0);
    eng::Node* strip = step->getChildByTag(500);
    // Fatal, because the next line dereferences the strip.
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
    // No board presentation at build: the card opens at once.
    EXPECT_FALSE(step->boardShowing());
}

TEST_F(FryingBuild, StageTable) {
    // The y values tell the scalings apart. The table's 324 * rm is 405, while 324 * ry would be
    // 486, far outside the 0.05 tolerance used below.
    const float rx = 1.25f, ry = 1.5f, rm = 1.25f;
    struct Row {
        const char* name;
        const char* parent;
        eng::Vec2 at;
        float scaleX, scaleY;
        int z;
        bool visible;
        int opacity;
    };
    // Positions, scales and z orders are relative to the parent. Children of the stove, the pan
    // and the plates therefore carry no ratio: the parent's scale already applies to them. The two
    // plates share the design point 1000, 455 but scale y differently, giving 682.5 for
    // breadedPlate and 568.75 for servingPlate. An x of 1000 * rx is 1250, beyond the 960 wide
    // screen, so both wait off stage. stoveGlow and panOil are visible with opacity 0, so they are
    // hidden by opacity and not by the visible flag.
    const Row rows[] = {
        {"background", "Arancini_Level6", {384 * rx, 512 * ry}, rx, ry, 0, true, 255},
        {"table", "Arancini_Level6", {384 * rx, 324 * rm}, rm, rm, 0, true, 255},
        {"handPointer1", "Arancini_Level6", {0, 0}, 0.7f * rx, 0.7f * ry, 16, false, 255},
        {"handPointer6", "Arancini_Level6", {0, 0}, rx, ry, 16, false, 255},
        {"tapHand", "Arancini_Level6", {444 * rx, 202 * rm}, rm, rm, 16, false, 255},
        {"plateDropZone", "Arancini_Level6", {604 * rx, 475 * rm}, rm, rm, 11, false, 50},
        {"panDropZone", "Arancini_Level6", {237 * rx, 607 * rm}, rx, ry, 11, false, 50},
        {"tipProbe", "Arancini_Level6", {502 * rx, 394 * ry}, 1.2f * rx, 1.2f * ry, 11, false, 100},
        {"stove", "Arancini_Level6", {235 * rx, 379 * rm}, rm, rm, 0, true, 255},
        {"stoveKnob", "stove", {211, 76}, 1, 1, 0, true, 255},
        {"stoveWire", "stove", {78, 190}, 1, 1, -1, true, 255},
        {"stoveGlow", "stove", {230, 210}, 1, 1, 0, true, 0},
        {"fryingPan", "stove", {-350, 254}, 1, 1, 0, true, 255},
        {"panOil", "fryingPan", {32, 32}, 1, 1, 0, true, 0},
        {"panFront", "fryingPan", {32, 32}, 1, 1, 0, true, 255},
        {"fryingBall0", "Arancini_Level6", {178 * rx, 531 * rm}, 0.55f * rm, 0.55f * rm, 1, false, 255},
        {"fryingBall1", "Arancini_Level6", {294 * rx, 535 * rm}, 0.55f * rm, 0.55f * rm, 1, false, 255},
        {"fryingBall2", "Arancini_Level6", {236 * rx, 489 * rm}, 0.55f * rm, 0.55f * rm, 1, false, 255},
        {"fryOilParticle", "fryingPan", {32, 32}, 0.45f, 0.45f, 0, false, 255},
        {"oilBottle", "Arancini_Level6", {1543 * rx, 686 * rm}, rm, rm, 7, true, 255},
        {"breadedPlate", "Arancini_Level6", {1000 * rx, 455 * ry}, 0.77f * rm, 0.77f * rm, 7, true, 255},
        {"breadedBall0", "breadedPlate", {115, 194}, 1.2f, 1.2f, 0, true, 255},
        {"breadedBall1", "breadedPlate", {258, 193}, 1.2f, 1.2f, 0, true, 255},
        {"breadedBall2", "breadedPlate", {176, 150}, 1.2f, 1.2f, 0, true, 255},
        {"servingPlate", "Arancini_Level6", {1000 * rx, 455 * rm}, 0.77f * rm, 0.77f * rm, 0, true, 255},
        {"plateBall0", "servingPlate", {115, 194}, 0, 0, 0, false, 255},
        {"plateBall1", "servingPlate", {258, 193}, 0, 0, 0, false, 255},
        {"plateBall2", "servingPlate", {176, 150}, 0, 0, 0, false, 255},
        {"strainer", "Arancini_Level6", {1419 * rx, 432 * rm}, rm, rm, 2, true, 255},
        {"strainerBall", "strainer", {55, 52}, 0.8f, 0.8f, 0, false, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        eng::Node* n = find(row.name);
        // A missing node or parent ends the whole test, leaving later rows unchecked. A wrong
        // value further down only marks its own row and the loop goes on.
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->getParent(), nullptr);
        EXPECT_EQ(n->getParent()->getName(), row.parent);
        EXPECT_TRUE(near(n->getPosition(), row.at, 0.05f)) << n->getPosition().x << "," << n->getPosition().y;
        EXPECT_NEAR(n->getScaleX(), row.scaleX, 1e-4);
        EXPECT_NEAR(n->getScaleY(), row.scaleY, 1e-4);
        EXPECT_EQ(n->getLocalZOrder(), row.z);
        EXPECT_EQ(n->isVisible(), row.visible);
        EXPECT_EQ(int(n->getOpacity()), row.opacity);
    }
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), -90.f);
    // Anchored at the middle of its right edge, so the wire's position in the table is that of its
    // right end.
    EXPECT_EQ(find("stoveWire")->getAnchorPoint(), eng::Vec2(1.f, 0.5f));
    EXPECT_EQ(step->panOil->getTag(), 0);
    EXPECT_EQ(step->servingPlate->getTag(), 0);
    EXPECT_EQ(step->panOil->getOpacity(), 0);
    // The pan's front is drawn over its oil.
    const auto& panChildren = step->fryingPan->getChildren();
    // Both nodes have z order 0, so their places in the child list decide which is drawn first.
    // Comparing the iterators compares those places.
    const auto oil = std::find(panChildren.begin(), panChildren.end(), step->panOil);
    const auto front = std::find(panChildren.begin(), panChildren.end(), step->panFront);
    EXPECT_LT(oil, front);
    // The scoop spots, one per fried ball.
    const eng::Vec2 spots[] = {{290 * rx, 560 * rm}, {403 * rx, 568 * rm}, {354 * rx, 518 * rm}};
    // Index i pairs a spot with fryingBall i, but the spot is not the ball's own position: it lies
    // 109 to 118 design units to the right and about 30 above.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(step->scoopSpot[std::size_t(i)], spots[i], 0.05f)) << i;
}

TEST_F(FryingBuild, TheGlowFlickersUnseenFromTheStart) {
    std::vector<std::string> pictures;
    // Samples 120 frames, which is 2 s, and stores a picture only when it differs from the last
    // one stored. A picture lasts 12 frames and is sampled every 3, so none can be skipped.
    for (int i = 0; i < 40; ++i) {
        frames(3);
        const std::string now = step->stoveGlow->pictureName();
        if (pictures.empty() || pictures.back() != now) pictures.push_back(now);
    }
    // Fatal, since the fixed indexes below need the entries to exist.
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_EQ(pictures[0], "AR_screen6_stove1.png");
    EXPECT_EQ(pictures[1], "AR_screen6_stove2.png");
    EXPECT_EQ(pictures[2], "AR_screen6_stove3.png");
    EXPECT_EQ(step->stoveGlow->getOpacity(), 0);
    // A new picture every 0.2 s, to the frame.
    std::vector<int> changes;
    std::string shown = step->stoveGlow->pictureName();
    for (int f = 1; f <= framesOf(2.0); ++f) {
        frames(1);
        if (step->stoveGlow->pictureName() != shown) {
            shown = step->stoveGlow->pictureName();
            changes.push_back(f);
        }
    }
    // At one change per 12 frames, 120 frames hold ten; nine is the least accepted.
    ASSERT_GE(changes.size(), 9u);
    // Only the gaps are compared, so it doesn't matter how far into a picture the second count
    // began.
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], framesOf(0.2)) << i;
}

TEST_F(FryingBuild, ClosingTheCardBringsTheBottleArmedAtOnceWithInputLockedUntilItsHint) {
    closeCard();
    // The hand-over runs on the frame after the close signal.
    EXPECT_EQ(step->toolIndex, 0);
    frames(1);
    EXPECT_EQ(step->toolIndex, Turn::kOilTurn);
    EXPECT_EQ(step->oilBottle->getTag(), recipetest::armedTag);
    // Being armed and having input are separate conditions: the bottle already has its tag while
    // touches are still locked.
    EXPECT_FALSE(inputOn());
    // These 0.25 s are taken off the expected wait below.
    wait(0.25);
    EXPECT_EQ(count("sound", "add oil.mp3"), 1);
    // 0.7 s wait, 0.7 s move, then the hint and 0.3 s later input.
    const int untilInput = framesUntil([&] { return inputOn(); }, 5.0);
    // 1.4 + 0.3 - 0.25 is 1.45 s, or 87 frames, with two frames of slack either way. If input
    // never opened, the count would run to the 5 s limit and fail here.
    EXPECT_NEAR(untilInput, framesOf(1.4 + 0.3 - 0.25), 2);
    EXPECT_TRUE(near(step->oilBottle->getPosition(), {630 * 1.25f, 550 * 1.25f}));
    // In the stove's coordinates: the pan has slid in from x -350 by the time input opens.
    EXPECT_TRUE(near(step->fryingPan->getPosition(), {210, 254}));
    eng::Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
}

}  // namespace

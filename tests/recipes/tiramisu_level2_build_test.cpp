// The mascarpone cream step as built, on a screen taller than the design
// canvas (so table, screen and plain ratio positions all differ): the stage,
// the frame settings it takes, the recipe card of its own build step, the
// first turn, and the way in through its switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "engine/particles.h"
#include "engine/texture.h"
#include "tiramisu_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// The fixture's default 768 by 1024 screen would make both ratios 1 and the table offset 0, so a
// position using the wrong ratio would still pass. At 800 by 1280 the ratios are about 1.042 and
// 1.25, which tells them apart.
class CreamBuild : public CreamFixture {
protected:
    CreamBuild() : CreamFixture({800, 1280}) {}
};

using recipetest::expectNear;

}  // namespace

TEST_F(CreamBuild, RatiosAndTableOffset) {
    EXPECT_FLOAT_EQ(step->ratioX, 800.f / 768.f);
    EXPECT_FLOAT_EQ(step->ratioY, 1280.f / 1024.f);
    // The smaller ratio is the width's here, so anything scaled by ratioMin keeps its shape.
    EXPECT_FLOAT_EQ(step->ratioMin, step->ratioX);
    // With these numbers, (1.25 - 1.0417) * 410 gives about 85.4 units.
    EXPECT_NEAR(step->tableOffset, (step->ratioY - step->ratioMin) * 410.f, 1e-3f);
    // If the offset were near zero, the rows of the next test could not tell a table position from
    // a plain one.
    EXPECT_GT(step->tableOffset, 1.f);
}

TEST_F(CreamBuild, StageNodesSitWhereTheyBelong) {
    const float rx = step->ratioX, ry = step->ratioY, rm = step->ratioMin;
    // Children are placed in their parent's own unscaled space, so the expected centres are read
    // from the live parents instead of being written as design coordinates.
    const Vec2 bowlCentre = RecipeStep::centreOf(step->mixingBowl);
    const Vec2 contentsCentre = RecipeStep::centreOf(step->bowlContents);
    struct Row {
        const char* name;
        const char* parent;
        Vec2 at;
        float sx, sy;
        int z;
        bool visible;
        int opacity;
        const char* picture;  // "" for particle systems and the grid node
    };
    // Nodes wait unseen in three different ways, and the turns undo each in its own way: invisible
    // (probes, zones, streams), opacity 0 (spoon loads, mascarpone heap, mixture) or scale 0
    // (sugar heap, poured layer). The tools are visible but parked outside the 768-wide design
    // canvas, at x 1377 and beyond or at -598.
    const Row rows[] = {
        {"background", "Tiramisu_Level2", step->s(384, 512), rx, ry, 0, true, 255, "bg1.png"},
        {"table", "Tiramisu_Level2", step->s(384, 425), rx, ry, 0, true, 255, "bg1_table.png"},
        {"stirProbe", "Tiramisu_Level2", step->s(899, 118), 2 * rx, 2 * ry, 11, false, 255, "detectDiff.png"},
        {"dropZone", "Tiramisu_Level2", step->t(380, 650), 1.5f * rx, 1.5f * ry, 11, false, 50,
         "detect_hotizontal.png"},
        {"spoonProbe", "Tiramisu_Level2", step->s(502, 394), rx, ry, 11, false, 50, "detectSpr_img.png"},
        {"mixingBowl", "Tiramisu_Level2", step->t(384, 410), rm, rm, 2, true, 255, "tiramisu2_bowl.png"},
        {"bowlContents", "mixingBowl", bowlCentre, 1, 1, 0, true, 255, "tiramisu2_bowl1.png"},
        {"sugarHeap", "bowlContents", contentsCentre, 0, 0, 1, true, 255, "tiramisu1_sugar.png"},
        {"mascarponeHeap", "bowlContents", contentsCentre + Vec2(20, 40), 1, 1, 1, true, 0, "tiramisu2_cheeze.png"},
        {"mixtureGrid", "mixingBowl", {0, 0}, 1, 1, 8, true, 255, ""},
        {"mixtureSprite", "mixtureGrid", bowlCentre, 1, 1, 0, true, 0, "tiramisu2_bowl_ani1.png"},
        {"pouredLayer", "mixtureSprite", RecipeStep::centreOf(step->mixtureSprite), 0, 0, 1, true, 255,
         "tiramisu1_bowl_ani5.png"},
        {"sugarBowl", "Tiramisu_Level2", step->t(1423, 745), rm, rm, 7, true, 255, "pizza_sugar_bowl.png"},
        {"sugarSpoon", "Tiramisu_Level2", step->t(1458, 800), rm, rm, 7, true, 255, "pizza_spoon.png"},
        {"spoonLoad", "sugarSpoon", RecipeStep::centreOf(step->sugarSpoon), 1, 1, 7, true, 0, "pizza_spoon_sugar.png"},
        {"sugarStream", "sugarSpoon", {20, 5}, 1, 1, 0, false, 255, ""},
        {"mascarponeTub", "Tiramisu_Level2", step->t(1423, 745), rm, rm, 7, true, 255, "tiramisu2_cheeze1.png"},
        {"tubCream", "mascarponeTub", RecipeStep::centreOf(step->mascarponeTub), 1, 1, 0, true, 255,
         "tiramisu2_cheeze2.png"},
        {"tubOverlay", "mascarponeTub", RecipeStep::centreOf(step->mascarponeTub), 1, 1, 1, true, 255,
         "tiramisu2_cheeze3.png"},
        {"mascarponeSpoon", "Tiramisu_Level2", step->t(1458, 800), rm, rm, 7, true, 255, "tiramisu4_spoon1.png"},
        {"mascarponeLoad", "mascarponeSpoon", RecipeStep::centreOf(step->mascarponeSpoon), 1, 1, 7, true, 0,
         "tiramisu1_spoon3.png"},
        {"stirSpoon", "Tiramisu_Level2", step->t(1377, 492), rm, rm, 7, true, 255, "spoon1.png"},
        {"pourBowl", "Tiramisu_Level2", step->t(-598, 700), 0.45f * rm, 0.45f * rm, 7, true, 255, "pizza_bowl.png"},
        {"pourBowlContents", "pourBowl", RecipeStep::centreOf(step->pourBowl), 1, 1, 7, true, 255,
         "tiramisu1_bowl_ani5.png"},
        {"pourStream", "pourBowl", {553, 194}, 1.55f, 1.55f, 7, false, 255, ""},
        {"stirZone", "Tiramisu_Level2", step->t(380, 435), 4.5f * rm, 4.f * rm, 10, false, 70, "detectDiff.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = find(row.name, step);
        // These must be ASSERTs because the lines below dereference the node and its parent. A
        // missing node therefore ends the whole test, not just its row.
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_EQ(node->getParent()->getName(), row.parent);
        expectNear(node->getPosition(), row.at, "position");
        EXPECT_FLOAT_EQ(node->getScaleX(), row.sx);
        EXPECT_FLOAT_EQ(node->getScaleY(), row.sy);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(int(node->getOpacity()), row.opacity);
        // An empty picture name skips the sprite check; the particle and grid types are checked
        // after the loop instead.
        if (*row.picture) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->pictureName(), row.picture);
        }
    }
    // No tool is armed before its turn.
    for (Node* tool : std::vector<Node*>{step->sugarSpoon, step->mascarponeSpoon, step->stirSpoon, step->pourBowl}) {
        // The fixture and the playbook wait for this tag before they touch a tool, so one armed at
        // build could be pressed while still off stage.
        EXPECT_NE(tool->getTag(), recipetest::armedTag) << tool->getName();
    }
    EXPECT_FLOAT_EQ(step->sugarStream->getRotation(), -15.f);
    EXPECT_FLOAT_EQ(step->sugarStream->getGlobalZOrder(), 1.f);
    EXPECT_NE(dynamic_cast<ParticleSystem*>(step->sugarStream), nullptr);
    EXPECT_FLOAT_EQ(step->pourStream->getRotation(), -60.f);
    EXPECT_NE(dynamic_cast<GridNode*>(find("mixtureGrid", step)), nullptr);
}

TEST_F(CreamBuild, ThePourStreamAnimatesUnseenFromTheBuildOn) {
    Sprite* stream = step->pourStream;
    EXPECT_FALSE(stream->isVisible());
    // The picture swap already runs while the stream is hidden, so showing it later needs no new
    // action.
    EXPECT_EQ(stream->getNumberOfRunningActions(), 1u);
    wait(0.1);
    EXPECT_EQ(stream->pictureName(), "tiramisu2_ani1.png");
    // The two pictures take turns every 0.2 s, to the frame.
    std::vector<int> changes;
    std::string shown = stream->pictureName();
    // At 60 frames a second this watches 120 frames, and a swap every 12 frames gives about ten
    // changes. Only gaps between neighbouring changes are compared, as the watch may begin in the
    // middle of an interval.
    for (int f = 1; f <= framesOf(2.0); ++f) {
        frames(1);
        if (stream->pictureName() != shown) {
            shown = stream->pictureName();
            changes.push_back(f);
        }
    }
    // Without this minimum, a stream that never changed would leave the list empty and the loop
    // below would pass without checking anything.
    ASSERT_GE(changes.size(), 9u);
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], framesOf(0.2)) << i;
    wait(10.0);
    // Still exactly one action after many swaps: the animation neither runs out nor piles up
    // copies.
    EXPECT_EQ(stream->getNumberOfRunningActions(), 1u);
}

TEST_F(CreamBuild, FrameSettingsOfTheStep) {
    EXPECT_FALSE(AdManage);
    EXPECT_EQ(count("host", "showAd"), 1);
    EXPECT_EQ(count("host", "hideAd"), 0);
    EXPECT_EQ(count("host", "loadAdmob"), 0);
    // Hands scaled by the two axes; all hidden.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // The first six hands are drawn at 0.7 and the seventh at full size. On this screen 0.7
        // becomes about 0.729 across and 0.875 up.
        const float f = i < 6 ? 0.7f : 1.f;
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleX(), f * step->ratioX);
        EXPECT_FLOAT_EQ(step->handPointer[i]->getScaleY(), f * step->ratioY);
        EXPECT_EQ(step->handPointer[i]->getLocalZOrder(), 16);
        EXPECT_FALSE(step->handPointer[i]->isVisible());
    }
    EXPECT_EQ(step->boardDishPicture->pictureName(), "ingredients_tiramisu.png");
    EXPECT_FALSE(step->nextButton->isVisible());
    // Visibility and enabling are separate states: on completion the button is enabled first and
    // shown about half a second later, so both must start off.
    EXPECT_FALSE(step->nextButton->isEnabled());
    Node* strip = step->getChildByTag(500);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 105);
}

TEST_F(CreamBuild, TheBuildStepOpensTheCardOfPageTwoWithoutTheBoard) {
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_NE(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "popup_open.mp3"), 0);
    // Nothing comes on stage while the card is up (it closes itself after
    // 6.25 s).
    wait(6.0);
    ASSERT_NE(dialogAt(recipetest::kCardZ), nullptr);
    // Index 0 means that no turn has begun; the turns count from 1.
    EXPECT_EQ(step->toolIndex, 0);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    // Its own close starts the sugar turn.
    wait(0.5);
    // By now 6.5 s have been waited, past the card's 6.25 s, and nothing has tapped it.
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(step->toolIndex, Turn::kSugarTurn);
}

TEST_F(CreamBuild, TheClosedCardBringsTheSugarTurn) {
    clearTrace();
    throughCard();
    // This has to be read before the next frame. The helper returns in the frame that consumed the
    // close signal, and one frame later the sugar turn takes input away again.
    EXPECT_TRUE(inputOn()) << "the card's close gives input back";
    frames(1);
    EXPECT_EQ(step->toolIndex, Turn::kSugarTurn);
    EXPECT_FALSE(inputOn());
    // The voice prompt 0.2 s after the entry.
    wait(0.15);
    // About 0.17 s into the turn, just short of the prompt; the next wait passes 0.2 s.
    EXPECT_EQ(count("sound", "add sugar.mp3"), 0);
    wait(0.1);
    EXPECT_EQ(count("sound", "add sugar.mp3"), 1);
    // Bowl and spoon arrive together after 0.75 s; the spoon is armed then
    // and input returns 0.3 s later.
    wait(0.55);
    // The waits now add up to about 0.8 s, which lies between the arrival at 0.75 s and the return
    // of input at 1.05 s. That gap is why the spoon can be armed while input is still off.
    expectNear(step->sugarBowl->getPosition(), step->t(655, 745), "sugar bowl");
    expectNear(step->sugarSpoon->getPosition(), step->t(690, 800), "sugar spoon");
    EXPECT_EQ(step->sugarSpoon->getTag(), recipetest::armedTag);
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
    // The bob hint around t(650, 900); no other hand ever shows.
    const Vec2 at = step->t(650, 900);
    float lowest = at.y;
    // Forty frames, about 0.67 s, are enough to catch the low point of the bob. The hand moves
    // only vertically, so x must hold in every frame.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        EXPECT_NEAR(hand->getPosition().x, at.x, 1e-3f);
        lowest = std::min(lowest, hand->getPosition().y);
    }
    // The half unit of leeway is there because the height is sampled once a frame and the exact
    // low point may fall between two samples.
    EXPECT_NEAR(lowest, at.y - 10.f, 0.5f);
    for (int i = 0; i < 7; ++i) {
        if (i != 1) {
            EXPECT_FALSE(step->handPointer[i]->isVisible()) << i;
        }
    }
}

TEST_F(CreamBuild, TheNotesIconShowsTheBoardAndGivesInputBack) {
    // Reaching the first turn plays no gestures; it closes the card and waits for the armed spoon.
    // Clearing the trace afterwards keeps the sound counts below to the board alone.
    reachTurn(Turn::kSugarTurn);
    clearTrace();
    tapNode(step->notesIcon);
    EXPECT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    // More games is ignored while the board shows.
    step->onMoreGame(step->moreGamesButton);
    // The handler is called directly, so the refusal has to come from the handler itself and not
    // from input being off.
    EXPECT_TRUE(traced("url").empty());
    // No tap closes the board; it goes away by itself within this wait.
    wait(5.7);
    EXPECT_FALSE(step->ingredientsBoard->isVisible());
    EXPECT_TRUE(inputOn());
    // It ends in input, not in another recipe card.
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(count("sound", "popup_open.mp3"), 1);
    EXPECT_EQ(count("sound", "pop_up_close.mp3"), 1);
}

TEST_F(CreamBuild, TheSwitchBuildsTheStepWithPageTwo) {
    clearTrace();
    // Start from a different scene value, so that the check below proves the switch wrote it.
    indexScene = kTitleScene;
    // Loaded only to be thrown out: its absence after the switch shows that the texture cache was
    // emptied.
    TextureCache::instance().get("stale_picture.png");
    ScreenManager::onTiramisu_Level2();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level2"});
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 2);
    EXPECT_EQ(AlertIndexEx, kStoryIntro);
    EXPECT_FALSE(TextureCache::instance().contains("stale_picture.png"));
    frames(1);
    EXPECT_TRUE(director().isInTransition());
    // The name is read only after the transition ends, because until then the running scene need
    // not be the new step.
    framesUntil([] { return !director().isInTransition(); }, 2.0);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Tiramisu_Level2");
    // Looking up the destination number must give this same function, since other steps may ask
    // for this one by number.
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel2), &ScreenManager::onTiramisu_Level2);
}

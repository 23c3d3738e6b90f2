// The freezer step played through by the same gestures the runner's
// autopilot uses, from its recipe card to the request for the next step (on
// screens of other shapes and with the runner's stand-in art too), and the
// way it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/ref.h"
#include "tiramisu_level5_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class FreezerEndToEnd : public FreezerFixture {
protected:
    explicit FreezerEndToEnd(Size visible = {768, 1024}) : FreezerFixture(visible) {}

    void playThrough() {
        // The step outlives its scene while the next one fades in (whether
        // or not the next step is built yet), so it can be read after the
        // request.
        const RefPtr<Tiramisu_Level5> keep(step);
        closeCard();
        freezer::Playbook book = playbook();
        clearTrace();
        ASSERT_TRUE(book.play()) << book.failure();

        EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level6"});
        // Straight on, without globals and without a loading screen.
        EXPECT_EQ(adTypeIndex, 0);
        EXPECT_EQ(loadingScreenTag, 0);
        EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
        EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->nextButton->isEnabled());

        EXPECT_EQ(count("sound", "whoo_came.mp3"), 3);
        // Tray pick-up, switch on, switch off, Next.
        EXPECT_EQ(count("sound", "button.mp3"), 4);
        EXPECT_EQ(count("sound", "frozen_machine_finish.mp3"), 1);
        // The burst in the freezer, the sparkle and the stars.
        EXPECT_EQ(count("sound", "particle.mp3"), 3);
        EXPECT_EQ(step->toolIndex, Turn::kOpenAgainTurn);
        EXPECT_FALSE(step->doorClosed());
        EXPECT_EQ(int(step->doorFrost->getOpacity()), 0);
        EXPECT_EQ(picture(step->innerTrayBase), "tiramisu5_tray2.png");
        EXPECT_EQ(int(step->powerSwitch->getOpacity()), 254);
        EXPECT_EQ(picture(step->powerSwitch), "scene2_off_btn.png");
        EXPECT_FALSE(step->tray->isVisible());
        EXPECT_TRUE(step->innerTray->isVisible());
    }
};

TEST_F(FreezerEndToEnd, PlaysThroughToTheSixthTiramisuStep) { playThrough(); }

class FreezerEndToEndWide : public FreezerEndToEnd {
protected:
    FreezerEndToEndWide() : FreezerEndToEnd({1536, 1024}) {}
};

TEST_F(FreezerEndToEndWide, PlaysThroughOnAWideScreen) { playThrough(); }

class FreezerEndToEndTall : public FreezerEndToEnd {
protected:
    FreezerEndToEndTall() : FreezerEndToEnd({768, 1400}) {}
};

TEST_F(FreezerEndToEndTall, PlaysThroughOnATallScreen) { playThrough(); }

// The runner has no art: every picture is a 64 x 64 stand-in.
class FreezerEndToEndStandIns : public FreezerEndToEnd {
protected:
    void beforeBuild() override {}
};

TEST_F(FreezerEndToEndStandIns, PlaysThroughWithStandInArt) { playThrough(); }

TEST_F(FreezerEndToEnd, OnlyItsOwnNumberLeaves) {
    reachTurn(Turn::kOpenTurn);
    clearTrace();
    for (int n : {0, 2, 7, 15}) {
        SCOPED_TRACE(n);
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty());
    }
    step->Next_Wait(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level6"});
    EXPECT_EQ(adTypeIndex, 0);
    EXPECT_EQ(loadingScreenTag, 0);
}

TEST_F(FreezerEndToEnd, TheBackKeyOpensTheExitPromptOnlyWhileATargetTakesInput) {
    // The card is up: the menu is off and the key does nothing.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    reachTurn(Turn::kTrayTurn);
    clearTrace();
    key();
    ASSERT_NE(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(AlertIndexEx, kExitPrompt);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // Its close gives input back without starting a turn again.
    closeDialog(dialogAt(recipetest::kPromptZ));
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, Turn::kTrayTurn);
    EXPECT_EQ(step->tray->getTag(), recipetest::armedTag);
}

class FreezerDebug : public FreezerFixture {
protected:
    void beforeBuild() override {
        FreezerFixture::beforeBuild();
        isDebug = true;
    }
};

TEST_F(FreezerDebug, NextIsThereFromTheStartAndLeaves) {
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    closeCard();
    framesUntil([&] { return inputOn(); }, 2.0);
    clearTrace();
    tapOn(step->nextButton);
    frames(30);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level6"});
}

}  // namespace

// The cocoa dusting step played through by the same gestures the runner's
// autopilot uses, from its recipe card to the decorating step (on screens of
// other shapes and with the runner's stand-in art too), its debug exit and
// the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/ref.h"
#include "tiramisu_level6_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class DustingEndToEnd : public DustingFixture {
protected:
    explicit DustingEndToEnd(Size visible = {768, 1024}) : DustingFixture(visible) {}

    void playThrough() {
        // The step outlives its scene once the decorating step runs.
        const RefPtr<Tiramisu_Level6> keep(step);
        closeCard();
        dusting::Playbook book = playbook();
        clearTrace();
        ASSERT_TRUE(book.play()) << book.failure();
        frames(1);

        EXPECT_EQ(traced("switch"), std::vector<std::string>{"goToScene"});
        ASSERT_NE(running(), nullptr);
        EXPECT_EQ(running()->getName(), "Tiramisu_Level7");
        EXPECT_EQ(traced("scene"), std::vector<std::string>{"Tiramisu_Level7"});
        EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
        EXPECT_FALSE(inputOn());

        EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
        EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
        EXPECT_EQ(count("sound", "particle.mp3"), 1);
        EXPECT_EQ(step->toolIndex, kDecoratingTurn);
        EXPECT_EQ(int(step->cocoaLayer->getOpacity()), 255);
        EXPECT_FALSE(step->powder->isVisible());
        EXPECT_EQ(picture(step->cocoaShaker), "tiramisu6_cocoa2.png");
        EXPECT_FLOAT_EQ(step->cocoaShaker->getRotation(), 0.f);
    }
};

TEST_F(DustingEndToEnd, PlaysThroughToTheDecoratingStep) { playThrough(); }

class DustingEndToEndWide : public DustingEndToEnd {
protected:
    DustingEndToEndWide() : DustingEndToEnd({1536, 1024}) {}
};

TEST_F(DustingEndToEndWide, PlaysThroughOnAWideScreen) { playThrough(); }

class DustingEndToEndTall : public DustingEndToEnd {
protected:
    DustingEndToEndTall() : DustingEndToEnd({768, 1400}) {}
};

TEST_F(DustingEndToEndTall, PlaysThroughOnATallScreen) { playThrough(); }

// The runner has no art: every picture is a 64 x 64 stand-in.
class DustingEndToEndStandIns : public DustingEndToEnd {
protected:
    void beforeBuild() override {}
};

TEST_F(DustingEndToEndStandIns, PlaysThroughWithStandInArt) { playThrough(); }

TEST_F(DustingEndToEnd, OnlyItsOwnNumberLeavesAndItGoesToTheTable) {
    reachShaker();
    clearTrace();
    for (int n : {0, 2, 7, 15}) {
        SCOPED_TRACE(n);
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty());
    }
    step->Next_Wait(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});
    EXPECT_EQ(adTypeIndex, 0);
    EXPECT_EQ(loadingScreenTag, 0);
}

TEST_F(DustingEndToEnd, TheBackKeyOpensTheExitPromptOnlyWhileTheShakerTakesInput) {
    reachShaker();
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
    EXPECT_EQ(step->toolIndex, kShakerTurn);
    EXPECT_EQ(step->cocoaShaker->getTag(), recipetest::armedTag);

    // During the dusting the key does nothing.
    dropShaker();
    release(centre(step->dropZone));
    frames(1);
    clearTrace();
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_TRUE(traced("sound").empty());
}

// The stage gives input back once: a back key the moment it comes opens a
// prompt that keeps the step locked until it closes.
TEST_F(DustingEndToEnd, APromptOpenedAsInputComesKeepsTheStepLockedUntilItCloses) {
    closeCard();
    framesUntil([&] { return inputOn(); }, 5.0);
    ASSERT_TRUE(inputOn());
    key();
    RingAlertExtra* prompt = dialogAt(recipetest::kPromptZ);
    ASSERT_NE(prompt, nullptr);
    for (int i = 0; i < 6; ++i) {
        frames(framesOf(0.05));
        EXPECT_FALSE(inputOn()) << i;
    }
    pickShaker();
    EXPECT_EQ(step->dragging, 0) << "the shaker is not picked under the prompt";
    closeDialog(prompt);
    frames(1);
    EXPECT_TRUE(inputOn());
}

class DustingDebug : public DustingFixture {
protected:
    void beforeBuild() override {
        DustingFixture::beforeBuild();
        isDebug = true;
    }
};

TEST_F(DustingDebug, NextIsThereFromTheStartAndSkipsTheDecoratingStep) {
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->nextButton->isEnabled());
    reachShaker();
    clearTrace();
    tapOn(step->nextButton);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(step->nextButton->isEnabled()) << "Next is not disabled by its tap";
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    frames(30);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});
}

}  // namespace

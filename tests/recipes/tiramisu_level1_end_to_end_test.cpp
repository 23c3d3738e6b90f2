// Into the eggs and sugar step through its switch, with the real recipe card,
// played by the same gestures the autopilot uses, through the completion to
// the Next button's request for the second tiramisu step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "tiramisu_level1_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Matches greedily: each wanted name is searched for only after the previous match, so other
// entries may lie between but the order must hold. With expected {a, b}, the list {a, c, b}
// passes, while {b, a} finds a at the end, has nothing left for b and fails. The name that could
// not be placed goes to missing, which is written on failure only and must not be null.
bool inOrder(const std::vector<std::string>& expected, const std::vector<std::string>& actual, std::string* missing) {
    auto at = actual.begin();
    for (const std::string& want : expected) {
        at = std::find(at, actual.end(), want);
        if (at == actual.end()) {
            *missing = want;
            return false;
        }
        // Stepping past the match makes a repeated name need an entry of its own; without it, one
        // particle.mp3 would satisfy several in a row.
        ++at;
    }
    return true;
}

long praises(const std::vector<std::string>& sounds) { return recipetest::praiseCount(sounds); }

class TiramisuEggsEndToEnd : public TiramisuEggsFixture, public ::testing::WithParamInterface<Size> {
protected:
    TiramisuEggsEndToEnd() : TiramisuEggsFixture(GetParam()) {}

    // Replaces the fixture's own step by the one the switch builds.
    void enterThroughTheSwitch() {
        // Cleared before the switch so that the traces hold this run alone; the exact list of
        // switches compared at the end depends on it.
        clearTrace();
        // Seeded, like indexScene below, with a value the switch must overwrite, so the checks
        // after the call cannot pass on leftovers.
        LevelNumber = 7;
        indexScene = kTitleScene;
        ScreenManager::onTiramisu_Level1();
        EXPECT_EQ(indexScene, kOtherScene);
        EXPECT_EQ(LevelNumber, 1);
        frames(1);
        ASSERT_TRUE(director().isInTransition());
        EXPECT_EQ(director().transitionKind(), TransitionKind::Fade);
        const int fade = framesUntil([&] { return !director().isInTransition(); }, 2.0);
        // The frame run before the transition was checked belongs to the fade, so it is added back
        // before comparing with half a second.
        EXPECT_NEAR(fade + 1, framesOf(0.5), 1);
        ASSERT_EQ(running()->getName(), "Tiramisu_Level1");
        // From here on the fixture's helpers work on this node. The cast gives null for a missing
        // child as well as for one of another type, so the one check below covers both.
        step = dynamic_cast<Tiramisu_Level1*>(running()->getChildByName("Tiramisu_Level1"));
        ASSERT_NE(step, nullptr);
    }
};

TEST_P(TiramisuEggsEndToEnd, FromTheSwitchToTheRequestForTheNextStep) {
    enterThroughTheSwitch();
    tiramisu1::Playbook book = playbook();
    for (int turn = 1; turn <= tiramisu1::Playbook::kTurns; ++turn) {
        ASSERT_TRUE(book.playTurn(turn)) << book.failure();
        EXPECT_FALSE(step->nextButton->isVisible()) << "turn " << turn;
    }
    EXPECT_EQ(praises(traced("sound")), 0) << "no single action is praised";

    // completionTask: input off, Next enabled; the sparkle over the screen,
    // then Next shows with its stars, input returns and a voice praises.
    framesUntil([&] { return step->nextButton->isEnabled(); }, 3.0);
    // The wait above gives up after 3 seconds without failing, so the state has to be asserted
    // separately.
    ASSERT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    frames(1);
    EXPECT_EQ(countNamed(step->background, "fullScreenSparkle"), 1);
    const double completed = now();
    framesUntil([&] { return step->nextButton->isVisible(); }, 2.0);
    EXPECT_NEAR(now() - completed, 0.5, 0.04);
    frames(1);
    EXPECT_EQ(countNamed(step->nextButton, "winnerStars"), 1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praises(traced("sound")), 1);

    // Taken just before the tap, so the check below proves exactly one new click whatever was
    // played earlier.
    const long buttonsBefore = count("sound", "button.mp3");
    ASSERT_TRUE(book.gestures().tapNext()) << book.failure();
    EXPECT_EQ(count("sound", "button.mp3"), buttonsBefore + 1);
    EXPECT_FALSE(step->nextButton->isEnabled());
    ASSERT_TRUE(book.gestures().waitUntil([&] { return count("switch", "onTiramisu_Level2") > 0; }, 1.0,
                                          "the switch to the next step"))
        << book.failure();
    // Equality with the whole list also rules out a repeated request or a detour through another
    // switch.
    EXPECT_EQ(traced("switch"), (std::vector<std::string>{"onTiramisu_Level1", "onTiramisu_Level2"}));

    const std::vector<std::string> sounds = traced("sound");
    const std::vector<std::string> expected = {
        "popup_open.mp3",   "pop_up_close.mp3", "add egg.mp3",      "tool_pick_up.mp3", "crack_egg.mp3",
        "tool_pick_up.mp3", "crack_egg.mp3",    "tool_pick_up.mp3", "crack_egg.mp3",    "particle.mp3",
        "add sugar.mp3",    "add butter.mp3",   "tool_pick_up.mp3", "put_sugar.mp3",    "particle.mp3",
        "add butter.mp3",   "tool_pick_up.mp3", "put_sugar.mp3",    "particle.mp3",     "tool_pick_up.mp3",
        "yogurt.mp3",       "particle.mp3",     "particle.mp3",     "particle.mp3",     "button.mp3",
    };
    std::string missing;
    EXPECT_TRUE(inOrder(expected, sounds, &missing)) << "missing or out of order: " << missing;
    // inOrder tolerates extra sounds, so unwanted ones need exact counts: here no tool was ever
    // let go and sent back.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "tool_back_to_place.mp3"), 0);
    // Third egg, two spoonfuls, end of stirring, the sparkle and the stars.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "particle.mp3"), 6);
}

INSTANTIATE_TEST_SUITE_P(Screens, TiramisuEggsEndToEnd, ::testing::Values(Size{768, 1024}, Size{640, 1136}),
                         [](const auto& info) {
                             // Yields W768H1024 and W640H1136. The casts to int matter because a
                             // decimal point is not allowed in a test name.
                             return "W" + std::to_string(int(info.param.width)) + "H" +
                                    std::to_string(int(info.param.height));
                         });

// The dish chooser's code for the tiramisu leads the loading screen here.
TEST(TiramisuEggsRoute, TheFirstTiramisuCodeNamesThisStepsSwitch) {
    // Compares function pointers only; the switch is not run.
    EXPECT_EQ(ScreenManager::switchFor(kDestTiramisuLevel1), &ScreenManager::onTiramisu_Level1);
}

}  // namespace

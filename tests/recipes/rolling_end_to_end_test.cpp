// Into the rolling step through its switch, with the real recipe card,
// rolled and plated by the same gestures the autopilot uses, up to the
// step's own page turn to the next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "rolling_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Each search starts just after the previous match, so other sounds may play in between but a
// repeated name needs its own later occurrence. On failure `missing` holds the first name not
// found from there on; on success it is left untouched.
bool inOrder(const std::vector<std::string>& expected, const std::vector<std::string>& actual, std::string* missing) {
    auto at = actual.begin();
    for (const std::string& want : expected) {
        at = std::find(at, actual.end(), want);
        if (at == actual.end()) {
            *missing = want;
            return false;
        }
        // Without this step one "tool_pick_up.mp3" would satisfy both of its entries in the
        // expected list.
        ++at;
    }
    return true;
}

using RollingEndToEnd = RollingFixture;

TEST_F(RollingEndToEnd, FromTheSwitchToThePageTurn) {
    // The fixture's own step is replaced by the one the switch builds.
    clearTrace();
    LevelNumber = 7;
    ScreenManager::onPizza_Level2();
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 2) << "the switch writes 1, the step's build step its page";
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    EXPECT_EQ(director().transitionKind(), TransitionKind::Fade);
    const int fade = framesUntil([&] { return !director().isInTransition(); }, 2.0);
    EXPECT_NEAR(fade + 1, framesOf(0.5), 1);
    ASSERT_EQ(running()->getName(), "Pizza_Level2");
    step = dynamic_cast<Pizza_Level2*>(running()->getChildByName("Pizza_Level2"));
    ASSERT_NE(step, nullptr);

    rolling::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    ASSERT_TRUE(book.waitUntil([&] { return count("switch", "onPizza_Level3") > 0; }, 3.0, "the page turn"))
        << book.failure();
    const auto switches = traced("switch");
    EXPECT_EQ(switches, (std::vector<std::string>{"onPizza_Level2", "onPizza_Level3"}));

    std::vector<std::string> sounds = traced("sound");
    const std::vector<std::string> expected = {
        "add_powder.mp3",   "whoo_came.mp3", "tool_pick_up.mp3", "roll_dough.mp3",
        "particle.mp3",     "tool_pick_up.mp3", "particle.mp3",
    };
    std::string missing;
    EXPECT_TRUE(inOrder(expected, sounds, &missing)) << "missing or out of order: " << missing;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "tool_back_to_place.mp3"), 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "particle.mp3"), 2);
    EXPECT_EQ(recipetest::praiseCount(sounds), 2);
}

}  // namespace

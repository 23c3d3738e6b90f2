// From the dish chooser through every tool turn of the dough step to its Next
// button, with the real recipe card; the run ends at the request to switch
// to the rolling step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "host/autopilot/playbooks/dough.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "game_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// `expected` appears in `actual` in order (other entries may sit between).
bool inOrder(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
             std::string* missing) {
    // One forward pass over the actual list. With expected {a, b}, the list {a, c, b} passes,
    // while {b, a} fails and reports b, because the search for b starts after a.
    auto at = actual.begin();
    for (const std::string& want : expected) {
        at = std::find(at, actual.end(), want);
        if (at == actual.end()) {
            *missing = want;
            return false;
        }
        // Stepping past the match makes repeated entries count separately: three "particle.mp3" in
        // a row in the expected list need three such sounds, not one found three times.
        ++at;
    }
    return true;
}

}  // namespace

class DoughEndToEnd : public recipetest::GameFixture {
protected:
    // The playbook acts through this fixture's finger and frames, so the run uses touch events and
    // never calls the step's methods directly.
    dough::Playbook playbook() { return dough::Playbook(pilot()); }
};

TEST_F(DoughEndToEnd, FromTheDishChooserToTheNextButton) {
    ScreenManager::onLevelSelect();
    frames(1);
    dough::Playbook book = playbook();
    // A tap sent before the chooser's touch listener is enabled would be lost, so the wait is on
    // input and not merely on the scene being there.
    ASSERT_TRUE(book.waitUntil([&] { return dough::inputOn(book.layer("LevelSelect")); }, 10.0, "the dish chooser"))
        << book.failure();
    Node* pizza = find("dishButtons0");
    ASSERT_NE(pizza, nullptr);
    tapNode(pizza);
    // The layer can already be found while the transition still runs, hence both conditions.
    ASSERT_TRUE(book.waitUntil(
        [&] { return book.step() && !director().isInTransition(); }, 10.0, "the dough step"))
        << book.failure();
    // An exact comparison: any extra switch on the way to the step fails here.
    EXPECT_EQ(traced("switch"), (std::vector<std::string>{"onLevelSelect", "onPizza_Level1"}));
    EXPECT_EQ(indexScene, kOtherScene);

    ASSERT_TRUE(book.play()) << book.failure();
    const std::vector<std::string> switches = traced("switch");
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches.back(), "onPizza_Level2");
    // Together with the check on the last entry this shows that the Next tap asks for the rolling
    // step once, not once per frame of the tap.
    EXPECT_EQ(std::count(switches.begin(), switches.end(), "onPizza_Level2"), 1);

    // The step's sounds: every sound since its scene started running.
    std::vector<std::string> sounds;
    // Events are kept in the order they happened, so everything before the step's own scene event,
    // such as the chooser's sounds, is skipped.
    bool started = false;
    for (const trace::Event& event : trace::events()) {
        if (event.kind == "scene" && event.detail == "Pizza_Level1") started = true;
        if (started && event.kind == "sound") sounds.push_back(event.detail);
    }
    // Tells a step that never started apart from one that made no sound.
    ASSERT_TRUE(started);
    const std::vector<std::string> expected = {
        "popup_open.mp3",    "pop_up_close.mp3",  "Add flour.mp3",    "tool_pick_up.mp3", "add_powder.mp3",
        "particle.mp3",      "add yeast.mp3",     "add butter.mp3",   "tool_pick_up.mp3", "put_sugar.mp3",
        "particle.mp3",      "add salt.mp3",      "tool_pick_up.mp3", "add_powder.mp3",   "particle.mp3",
        "add sugar.mp3",     "add butter.mp3",    "tool_pick_up.mp3", "put_sugar.mp3",    "particle.mp3",
        "add egg.mp3",       "tool_pick_up.mp3",  "crack_egg.mp3",    "tool_pick_up.mp3", "crack_egg.mp3",
        "particle.mp3",      "add water.mp3",     "tool_pick_up.mp3", "pouring_juice.mp3", "particle.mp3",
        "tool_pick_up.mp3",  "yogurt.mp3",        "particle.mp3",     "particle.mp3",     "particle.mp3",
        "button.mp3",
    };
    std::string missing;
    EXPECT_TRUE(inOrder(expected, sounds, &missing)) << "missing or out of order: " << missing;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "tool_back_to_place.mp3"), 0);
    // One praise voice, just before the Next tap.
    const auto tapAt = std::find(sounds.rbegin(), sounds.rend(), "button.mp3");
    ASSERT_NE(tapAt, sounds.rend());
    // tapAt is a reverse iterator, so adding one moves to the sound played just before the last
    // button sound.
    const std::string& praise = *(tapAt + 1);
    EXPECT_TRUE(recipetest::isPraise(praise)) << praise;
}

// The topping step from its scene switch to the loading screen's hand-over,
// with the real recipe card and the gestures the runner's autopilot plays:
// once over the fixture's art and once over the engine's stand-in pictures
// (the runner's case when no art is installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "recipes/common/DishSnapshot.h"
#include "topping_fixture.h"
#include "host/autopilot/playbooks/topping.h"

using namespace eng;

namespace {

class ToppingEndToEnd : public ToppingFixture, public ::testing::WithParamInterface<bool> {
protected:
    ToppingEndToEnd() : ToppingFixture({768, 1024}, GetParam()) {}

    // The callbacks hold `this`, so the playbook must not outlive the test object.
    topping::Playbook playbook() {
        dough::Pilot pilot;
        pilot.find = [this](const std::string& name) { return find(name); };
        pilot.press = [this](Vec2 at) { press(at); };
        pilot.move = [this](Vec2 at) { move(at); };
        pilot.release = [this](Vec2 at) { release(at); };
        pilot.frames = [this](int n) { frames(n); };
        return topping::Playbook(pilot);
    }
};

TEST_P(ToppingEndToEnd, FromTheSwitchThroughTheToppingsToTheOvenStepsHandOver) {
    auto* base = Scene::create();
    base->setName("Base");
    runScene(base);
    loadingScreenTag = kDestPizzaLevel4;
    ScreenManager::Switch go = ScreenManager::switchFor(loadingScreenTag);
    ASSERT_NE(go, nullptr);
    go();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level4"});
    EXPECT_EQ(indexScene, kOtherScene);

    topping::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    // `start()` is not used here, so `step` has to be taken from the playbook before the fixture's
    // members can be read.
    step = dynamic_cast<Pizza_Level4*>(book.step());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->decorationPanel.placedCount,
              topping::Playbook::kToppingsBeforeNext + topping::Playbook::kToppingsAfterNext);
    // A placement adds one child to the dough and one to its baked twin, so both child counts must
    // equal `placedCount`.
    EXPECT_EQ(step->readyDough->getChildren().size(), std::size_t(step->decorationPanel.placedCount));
    EXPECT_EQ(step->bakedTwin->getChildren().size(), std::size_t(step->decorationPanel.placedCount));
    EXPECT_EQ(AlertIndexEx, kLoadingScreen);

    frames(2);
    for (const char* file : {recipetest::kRawSnapshotFile, recipetest::kBakedSnapshotFile}) {
        EXPECT_TRUE(Files::exists(recipe::snapshotPath(file))) << file;
    }
    wait(5.2);
    const auto switches = traced("switch");
    // The trace still holds the switch to `onPizza_Level4`, so the hand-over is counted by name;
    // exactly one also rules out a repeated switch during the 5.2 s.
    EXPECT_EQ(std::count(switches.begin(), switches.end(), "onPizza_Level5"), 1);
}

// The generator turns the flag into the test name's suffix, which tells the two runs apart in a
// report.
INSTANTIATE_TEST_SUITE_P(Art, ToppingEndToEnd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OwnArt") : std::string("StandIns");
                         });

}  // namespace

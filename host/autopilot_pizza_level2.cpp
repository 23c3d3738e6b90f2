// Autopilot driver of the rolling step: the same gestures as the step's
// end-to-end test (tests/recipes/rolling_playbook.h), through the runner's
// pilot, with a screenshot at each turn.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "tests/recipes/rolling_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

runner::DriverResult playRolling(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        pilot.shot(text.find("plate") != std::string::npos ? "Pizza_Level2_plate" : "Pizza_Level2_rolling");
    };

    pilot.settle();
    rolling::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Pizza_Level2: " + book.failure());
    pilot.shot("Pizza_Level2_done");

    // 0.5 s wait and the 1 s jump after the drop.
    pilot.require([] { return traced("switch", "onPizza_Level3"); }, 3, "the switch onPizza_Level3");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: pizza asked for onPizza_Level3, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration rollingDriver("Pizza_Level2", playRolling);

}  // namespace

// Autopilot driver of the oven step: the same gestures as the step's
// end-to-end test (tests/recipes/oven_playbook.h), with a screenshot at each
// stage.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "tests/recipes/oven_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

runner::DriverResult playOven(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        std::string name = "Pizza_Level5_" + text.substr(text.find(' ') + 1);
        pilot.shot(name);
    };

    pilot.settle();
    oven::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Pizza_Level5: " + book.failure());
    pilot.shot("Pizza_Level5_done");

    pilot.require([] { return traced("switch", "onPizza_Eat_Serve"); }, 2, "the switch onPizza_Eat_Serve");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: pizza asked for onPizza_Eat_Serve, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration ovenDriver("Pizza_Level5", playOven);

}  // namespace

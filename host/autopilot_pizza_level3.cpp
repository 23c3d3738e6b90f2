// Autopilot driver of the oil, sauce and cheese step: the same gestures as
// the step's end-to-end test (tests/recipes/painting_playbook.h), through the
// runner's pilot, with a screenshot at every task.
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "tests/recipes/painting_playbook.h"

namespace {

bool switched(const std::string& name) {
    for (const std::string& detail : eng::trace::of("switch")) {
        if (detail == name) return true;
    }
    return false;
}

// "painting: oil" -> "Pizza_Level3_oil"
std::string shotName(const std::string& note) {
    const std::size_t colon = note.find(':');
    std::string tail = note.substr(colon == std::string::npos ? 0 : colon + 1);
    while (!tail.empty() && tail.front() == ' ') tail.erase(tail.begin());
    return "Pizza_Level3_" + tail;
}

runner::DriverResult playPainting(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        pilot.shot(shotName(text));
    };

    pilot.settle();
    painting::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Pizza_Level3: " + book.failure());
    pilot.shot("Pizza_Level3_done");

    pilot.require([] { return switched("onPizza_Level4"); }, 2, "the switch onPizza_Level4");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: pizza asked for onPizza_Level4, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration paintingDriver("Pizza_Level3", playPainting);

}  // namespace

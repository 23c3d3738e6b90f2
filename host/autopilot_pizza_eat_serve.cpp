// Autopilot driver of the serving scene: the same gestures as its
// end-to-end test (tests/recipes/serving_playbook.h), with a screenshot at
// each stage.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "tests/recipes/serving_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "serving: nine bites" -> "Pizza_Eat_Serve_nine_bites"
std::string shotName(const std::string& note) {
    std::string name = "Pizza_Eat_Serve_";
    for (char c : note.substr(note.find(':') + 2)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

runner::DriverResult playServing(runner::Pilot& pilot) {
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
    serving::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Pizza_Eat_Serve: " + book.failure());

    pilot.require([] { return traced("switch", "onLastScreen"); }, 3, "the switch onLastScreen");
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 2, "the final screen");
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration servingDriver("Pizza_Eat_Serve", playServing);

}  // namespace

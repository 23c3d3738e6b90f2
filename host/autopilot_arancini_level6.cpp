// Autopilot driver of the frying step: the same gestures as the step's tests
// (tests/recipes/arancini_level6_playbook.h), with a screenshot at each
// turn. The recipe card closes by itself.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "tests/recipes/arancini_level6_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "frying: stove on" -> "Arancini_Level6_stove_on"
std::string shotName(const std::string& note) {
    std::string name = frying::kStepName;
    const std::size_t colon = note.find(':');
    for (char c : note.substr(colon == std::string::npos ? 0 : colon + 1)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

runner::DriverResult playFrying(runner::Pilot& pilot) {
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
    frying::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail(std::string(frying::kStepName) + ": " + book.failure());
    pilot.shot("Arancini_Level6_done");

    pilot.require([] { return traced("switch", "onPizza_Eat_Serve"); }, 2, "the switch onPizza_Eat_Serve");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        pilot.fail("the serving scene did not start after the frying step");
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration fryingDriver("Arancini_Level6", playFrying);

}  // namespace

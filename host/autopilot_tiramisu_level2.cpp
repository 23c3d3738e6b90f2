// Autopilot driver of the mascarpone cream step: the same gestures as the
// step's end-to-end test (tests/recipes/tiramisu_level2_playbook.h), through
// the runner's pilot, with a screenshot at each turn. The recipe card closes
// by its own timer.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "tests/recipes/tiramisu_level2_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "cream: sugar 1" -> "Tiramisu_Level2_sugar_1"
std::string shotName(const std::string& note) {
    std::string name = "Tiramisu_Level2";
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

runner::DriverResult playCream(runner::Pilot& pilot) {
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
    cream::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Tiramisu_Level2: " + book.failure());
    pilot.shot("Tiramisu_Level2_done");

    pilot.require([] { return traced("switch", "onTiramisu_Level3"); }, 2, "the switch onTiramisu_Level3");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: tiramisu asked for onTiramisu_Level3, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration creamDriver("Tiramisu_Level2", playCream);

}  // namespace

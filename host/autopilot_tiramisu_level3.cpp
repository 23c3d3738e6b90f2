// Autopilot driver of the biscuit soaking step: the same gestures as the
// step's end-to-end test (tests/recipes/tiramisu_level3_playbook.h), through
// the runner's pilot, with a screenshot as each biscuit is laid. The recipe
// card closes by its own timer.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "tests/recipes/tiramisu_level3_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "biscuits: lay 7" -> "Tiramisu_Level3_lay_7"
std::string shotName(const std::string& note) {
    std::string name = soaking::kStepName;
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

runner::DriverResult playSoaking(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        // Each lay is shown by the shot before the next one (the dips in
        // between look alike).
        if (text.find("dip") == std::string::npos) pilot.shot(shotName(text));
    };

    pilot.settle();
    soaking::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail(std::string(soaking::kStepName) + ": " + book.failure());
    pilot.shot("Tiramisu_Level3_done");

    pilot.require([] { return traced("switch", "onTiramisu_Level4"); }, 2, "the switch onTiramisu_Level4");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: tiramisu asked for onTiramisu_Level4, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration soakingDriver("Tiramisu_Level3", playSoaking);

}  // namespace

// Autopilot driver of the freezer step: the same gestures as the step's
// end-to-end test (tests/recipes/tiramisu_level5_playbook.h), through the
// runner's pilot, with a screenshot at each turn. The recipe card closes by
// its own timer.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "host/autopilot.h"
#include "tests/recipes/tiramisu_level5_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level5";
constexpr const char* kNextSwitch = "onTiramisu_Level6";

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "freezer: switch on" -> "Tiramisu_Level5_switch_on"
std::string shotName(const std::string& note) {
    const std::size_t colon = note.find(':');
    std::string name = kScene;
    for (char c : note.substr(colon == std::string::npos ? 0 : colon + 1)) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c));
        if (keep) name += c;
        if (!keep && name.back() != '_') name += '_';
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

runner::DriverResult playFreezer(runner::Pilot& pilot) {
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
    freezer::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail(std::string(kScene) + ": " + book.failure());
    pilot.shot(std::string(kScene) + "_done");

    pilot.require([] { return traced("switch", kNextSwitch); }, 2, std::string("the switch ") + kNextSwitch);
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: tiramisu asked for %s, whose scene is not built yet\n", kNextSwitch);
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration freezerDriver(kScene, playFreezer);

}  // namespace

// Autopilot driver of the decorating step: the same gestures as the step's
// end-to-end test (tests/recipes/tiramisu_level7_playbook.h), then the
// loading screen until it hands over to the serving scene.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "host/autopilot.h"
#include "recipes/common/DishSnapshot.h"
#include "tests/recipes/tiramisu_level7_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level7";
constexpr const char* kNextSwitch = "onPizza_Eat_Serve";

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "decorating: six on the cake" -> "Tiramisu_Level7_six_on_the_cake"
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

runner::DriverResult playDecorating(runner::Pilot& pilot) {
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
    decorating::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail(std::string(kScene) + ": " + book.failure());
    pilot.frames(2);
    pilot.shot(std::string(kScene) + "_loading");
    if (!eng::Files::exists(recipe::snapshotPath(recipe::kBakedSnapshotFile))) {
        pilot.fail(std::string(kScene) + ": no " + recipe::kBakedSnapshotFile);
    }

    // The loading bar runs 2 s, or 5 s with the interstitial check and none ready.
    pilot.require([] { return traced("switch", kNextSwitch); }, 6.0, std::string("the switch ") + kNextSwitch);
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: tiramisu asked for %s, whose scene did not start\n", kNextSwitch);
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration decoratingDriver(kScene, playDecorating);

}  // namespace

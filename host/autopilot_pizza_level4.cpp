// Autopilot driver of the topping step: the same gestures as the step's
// end-to-end test (tests/recipes/topping_playbook.h), then the loading
// screen until it hands over to the oven step.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "host/autopilot.h"
#include "recipes/common/DishSnapshot.h"
#include "tests/recipes/topping_playbook.h"

namespace {

bool traced(const std::string& kind, const std::string& detail) {
    const auto all = eng::trace::of(kind);
    return std::find(all.begin(), all.end(), detail) != all.end();
}

// "toppings: fruit tab" -> "Pizza_Level4_fruit_tab"
std::string shotName(const std::string& note) {
    std::string name = "Pizza_Level4";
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

runner::DriverResult playToppings(runner::Pilot& pilot) {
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
    topping::Playbook book(gestures);
    const std::uint64_t starts = pilot.sceneStarts();
    if (!book.play()) pilot.fail("Pizza_Level4: " + book.failure());
    pilot.frames(2);
    pilot.shot("Pizza_Level4_loading");
    for (const char* file : {recipe::kRawSnapshotFile, recipe::kBakedSnapshotFile}) {
        if (!eng::Files::exists(recipe::snapshotPath(file))) pilot.fail(std::string("Pizza_Level4: no ") + file);
    }

    // The loading bar runs 2 s, or 5 s without an interstitial.
    if (!pilot.waitUntil([] { return traced("switch", "onPizza_Level5"); }, 6.0)) {
        std::fprintf(stderr, "autopilot: the loading screen names no oven step yet (its scene is not built)\n");
        return runner::DriverResult::Finished;
    }
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        std::fprintf(stderr, "autopilot: pizza asked for onPizza_Level5, whose scene is not built yet\n");
        return runner::DriverResult::Finished;
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration toppingDriver("Pizza_Level4", playToppings);

}  // namespace

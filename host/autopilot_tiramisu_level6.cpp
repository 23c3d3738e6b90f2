// Autopilot driver of the cocoa dusting step: the same gestures as the
// step's end-to-end test (tests/recipes/tiramisu_level6_playbook.h), through
// the runner's pilot, with a screenshot before the drop and one as the
// shaker leaves. The recipe card closes by its own timer.
#include <cstdio>
#include <string>

#include "host/autopilot.h"
#include "tests/recipes/tiramisu_level6_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level6";
constexpr const char* kNextScene = "Tiramisu_Level7";

runner::DriverResult playDusting(runner::Pilot& pilot) {
    dough::Pilot gestures;
    gestures.find = [&pilot](const std::string& name) { return pilot.find(name); };
    gestures.press = [&pilot](eng::Vec2 at) { pilot.press(at); };
    gestures.move = [&pilot](eng::Vec2 at) { pilot.move(at); };
    gestures.release = [&pilot](eng::Vec2 at) { pilot.release(at); };
    gestures.frames = [&pilot](int n) { pilot.frames(n); };
    gestures.note = [&pilot](const std::string& text) {
        std::fprintf(stderr, "autopilot: %s\n", text.c_str());
        if (text == "dusting: shaker over the cake") pilot.shot(std::string(kScene) + "_shaker");
        if (text == "dusting: the shaker dusts the cake") pilot.shot(std::string(kScene) + "_dusting");
    };

    pilot.settle();
    dusting::Playbook book(gestures);
    if (!book.play()) pilot.fail(std::string(kScene) + ": " + book.failure());
    // The decorating step is run at once, without a transition.
    pilot.waitForScene(kNextScene, 1.0);
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration dustingDriver(kScene, playDusting);

}  // namespace

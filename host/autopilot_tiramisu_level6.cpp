// Autopilot driver of the cocoa dusting step: the same gestures as the
// step's end-to-end test (host/autopilot/tiramisu_level6_playbook.h), through
// the runner's pilot, with a screenshot before the drop and one as the
// shaker leaves. The recipe card closes by its own timer.
#include <string>

#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level6_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level6";
constexpr const char* kNextScene = "Tiramisu_Level7";

std::string shotName(const std::string& note) {
    if (note == "dusting: shaker over the cake") return std::string(kScene) + "_shaker";
    if (note == "dusting: the shaker dusts the cake") return std::string(kScene) + "_dusting";
    return {};
}

runner::DriverResult playDusting(runner::Pilot& pilot) {
    runner::playBook<dusting::Playbook>(pilot, kScene, runner::stepGestures(pilot, shotName));
    // The decorating step is run at once, without a transition.
    pilot.waitForScene(kNextScene, 1.0);
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration dustingDriver(kScene, playDusting);

}  // namespace

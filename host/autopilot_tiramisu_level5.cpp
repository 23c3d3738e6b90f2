// Autopilot driver of the freezer step: the same gestures as the step's
// end-to-end test (host/autopilot/tiramisu_level5_playbook.h), through the
// runner's pilot, with a screenshot at each turn. The recipe card closes by
// its own timer.
#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level5_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level5";

runner::DriverResult playFreezer(runner::Pilot& pilot) {
    return runner::playStep<freezer::Playbook>(pilot, kScene, "onTiramisu_Level6");
}

const runner::SceneDriverRegistration freezerDriver(kScene, playFreezer);

}  // namespace

// Autopilot driver of the tray layering step: the same gestures as the
// step's end-to-end test (host/autopilot/tiramisu_level4_playbook.h), through
// the runner's pilot, with a screenshot at each scoop, drop, spreading and
// biscuit. The recipe card closes by its own timer.
#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level4_playbook.h"

namespace {

runner::DriverResult playLayering(runner::Pilot& pilot) {
    return runner::playStep<layering::Playbook>(pilot, layering::kStepName, "onTiramisu_Level5");
}

const runner::SceneDriverRegistration layeringDriver(layering::kStepName, playLayering);

}  // namespace

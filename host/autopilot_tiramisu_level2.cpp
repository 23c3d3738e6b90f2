// Autopilot driver of the mascarpone cream step: the same gestures as the
// step's end-to-end test (host/autopilot/tiramisu_level2_playbook.h), through
// the runner's pilot, with a screenshot at each turn. The recipe card closes
// by its own timer.
#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level2_playbook.h"

namespace {

runner::DriverResult playCream(runner::Pilot& pilot) {
    return runner::playStep<cream::Playbook>(pilot, "Tiramisu_Level2", "onTiramisu_Level3");
}

const runner::SceneDriverRegistration creamDriver("Tiramisu_Level2", playCream);

}  // namespace

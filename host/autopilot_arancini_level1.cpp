// Autopilot driver of the rice boiling step: the same gestures as the step's
// tests (host/autopilot/arancini_level1_playbook.h), with a screenshot at each
// turn. The recipe card closes by itself.
#include "host/step_driver.h"
#include "host/autopilot/arancini_level1_playbook.h"

namespace {

runner::DriverResult playRiceBoiling(runner::Pilot& pilot) {
    return runner::playStep<ricepot::Playbook>(pilot, ricepot::kStepName, "onArancini_Level2");
}

const runner::SceneDriverRegistration riceBoilingDriver("Arancini_Level1", playRiceBoiling);

}  // namespace

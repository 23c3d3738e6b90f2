// Autopilot driver of the egg dip step: the same gestures as the step's tests
// (host/autopilot/arancini_level4_playbook.h), with a screenshot at each turn.
// The recipe card closes by itself.
#include "host/step_driver.h"
#include "host/autopilot/arancini_level4_playbook.h"

namespace {

runner::DriverResult playEggDip(runner::Pilot& pilot) {
    return runner::playStep<eggdip::Playbook>(pilot, eggdip::kStepName, "onArancini_Level5");
}

const runner::SceneDriverRegistration eggDipDriver("Arancini_Level4", playEggDip);

}  // namespace

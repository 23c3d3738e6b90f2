// Autopilot driver of the seasoning and mixing step: the same gestures as the
// step's tests (host/autopilot/arancini_level2_playbook.h), with a screenshot
// at each turn. The recipe card, opened by the step's build, closes by
// itself.
#include "host/step_driver.h"
#include "host/autopilot/arancini_level2_playbook.h"

namespace {

runner::DriverResult playSeasoningAndMixing(runner::Pilot& pilot) {
    return runner::playStep<mixing::Playbook>(pilot, mixing::kStepName, "onArancini_Level3");
}

const runner::SceneDriverRegistration seasoningDriver("Arancini_Level2", playSeasoningAndMixing);

}  // namespace

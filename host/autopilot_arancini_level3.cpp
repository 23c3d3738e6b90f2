// Autopilot driver of the ball shaping step: the same gestures as the step's
// tests (host/autopilot/arancini_level3_playbook.h), with a screenshot at each
// turn of each ball. The recipe card, opened by the step's build, closes by
// itself.
#include "host/step_driver.h"
#include "host/autopilot/arancini_level3_playbook.h"

namespace {

runner::DriverResult playBallShaping(runner::Pilot& pilot) {
    return runner::playStep<ballshaping::Playbook>(
        pilot, ballshaping::kStepName, runner::stepGestures(pilot, runner::wholeNoteShots(ballshaping::kStepName)),
        "onArancini_Level4");
}

const runner::SceneDriverRegistration ballShapingDriver("Arancini_Level3", playBallShaping);

}  // namespace

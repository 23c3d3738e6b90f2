// Autopilot driver of the bread crumb step: the same gestures as the step's
// tests (host/autopilot/arancini_level5_playbook.h), with a screenshot at each
// move of each ball. The recipe card, opened by the step's build, closes by
// itself.
#include "host/step_driver.h"
#include "host/autopilot/arancini_level5_playbook.h"

namespace {

runner::DriverResult playBreadCrumbs(runner::Pilot& pilot) {
    return runner::playStep<crumbs::Playbook>(pilot, crumbs::kStepName,
                                              runner::stepGestures(pilot, runner::wholeNoteShots(crumbs::kStepName)),
                                              "onArancini_Level6");
}

const runner::SceneDriverRegistration breadCrumbDriver("Arancini_Level5", playBreadCrumbs);

}  // namespace

// Autopilot driver of the dough step: the same gestures as the step's
// end-to-end test (host/autopilot/dough_playbook.h), through the runner's
// pilot, with a screenshot at every turn.
#include "host/step_driver.h"
#include "host/autopilot/dough_playbook.h"

namespace {

runner::DriverResult playDough(runner::Pilot& pilot) {
    return runner::playStep<dough::Playbook>(pilot, "Pizza_Level1", "onPizza_Level2");
}

const runner::SceneDriverRegistration doughDriver("Pizza_Level1", playDough);

}  // namespace

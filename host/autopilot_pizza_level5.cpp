// Autopilot driver of the oven step: the same gestures as the step's
// end-to-end test (host/autopilot/oven_playbook.h), with a screenshot at each
// stage.
#include <string>

#include "host/step_driver.h"
#include "host/autopilot/oven_playbook.h"

namespace {

// "oven: peel" -> "Pizza_Level5_peel"
std::string shotName(const std::string& note) {
    return "Pizza_Level5_" + note.substr(note.find(' ') + 1);
}

runner::DriverResult playOven(runner::Pilot& pilot) {
    return runner::playStep<oven::Playbook>(pilot, "Pizza_Level5", runner::stepGestures(pilot, shotName),
                                            "onPizza_Eat_Serve");
}

const runner::SceneDriverRegistration ovenDriver("Pizza_Level5", playOven);

}  // namespace

// Autopilot driver of the rolling step: the same gestures as the step's
// end-to-end test (host/autopilot/rolling_playbook.h), through the runner's
// pilot, with a screenshot at each turn.
#include <string>
#include <utility>

#include "host/step_driver.h"
#include "host/autopilot/rolling_playbook.h"

namespace {

runner::DriverResult playRolling(runner::Pilot& pilot) {
    auto gestures = runner::stepGestures(pilot, [](const std::string& note) {
        return std::string(note.find("plate") != std::string::npos ? "Pizza_Level2_plate" : "Pizza_Level2_rolling");
    });
    // 0.5 s wait and the 1 s jump after the drop.
    return runner::playStep<rolling::Playbook>(pilot, "Pizza_Level2", std::move(gestures), "onPizza_Level3", 3);
}

const runner::SceneDriverRegistration rollingDriver("Pizza_Level2", playRolling);

}  // namespace

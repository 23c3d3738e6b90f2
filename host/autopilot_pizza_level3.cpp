// Autopilot driver of the oil, sauce and cheese step: the same gestures as
// the step's end-to-end test (host/autopilot/painting_playbook.h), through the
// runner's pilot, with a screenshot at every task.
#include <string>

#include "host/step_driver.h"
#include "host/autopilot/painting_playbook.h"

namespace {

// "painting: oil" -> "Pizza_Level3_oil"
std::string shotName(const std::string& note) {
    const std::size_t colon = note.find(':');
    std::string tail = note.substr(colon == std::string::npos ? 0 : colon + 1);
    while (!tail.empty() && tail.front() == ' ') tail.erase(tail.begin());
    return "Pizza_Level3_" + tail;
}

runner::DriverResult playPainting(runner::Pilot& pilot) {
    return runner::playStep<painting::Playbook>(pilot, "Pizza_Level3", runner::stepGestures(pilot, shotName),
                                                "onPizza_Level4");
}

const runner::SceneDriverRegistration paintingDriver("Pizza_Level3", playPainting);

}  // namespace

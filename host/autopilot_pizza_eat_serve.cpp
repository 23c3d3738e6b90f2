// Autopilot driver of the serving scene: the same gestures as its
// end-to-end test (host/autopilot/serving_playbook.h), with a screenshot at
// each stage.
#include <cctype>
#include <cstdint>
#include <string>

#include "host/step_driver.h"
#include "host/autopilot/serving_playbook.h"

namespace {

// "serving: nine bites" -> "Pizza_Eat_Serve_nine_bites"
std::string shotName(const std::string& note) {
    std::string name = "Pizza_Eat_Serve_";
    for (char c : note.substr(note.find(':') + 2)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

runner::DriverResult playServing(runner::Pilot& pilot) {
    // The choice is a dialog: its shot shows the dialog as the tap leaves it.
    const std::uint64_t starts = runner::playBook<serving::Playbook>(
        pilot, "Pizza_Eat_Serve", runner::stepGestures(pilot, shotName, {"serving: eat chosen"}));
    pilot.require([] { return runner::traced("switch", "onLastScreen"); }, 3, "the switch onLastScreen");
    pilot.require([&] { return pilot.sceneStarts() != starts; }, 2, "the final screen");
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration servingDriver("Pizza_Eat_Serve", playServing);

}  // namespace

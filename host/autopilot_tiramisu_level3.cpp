// Autopilot driver of the biscuit soaking step: the same gestures as the
// step's end-to-end test (host/autopilot/tiramisu_level3_playbook.h), through
// the runner's pilot, with a screenshot as each biscuit is laid. The recipe
// card closes by its own timer.
#include <string>
#include <utility>

#include "host/step_driver.h"
#include "host/autopilot/tiramisu_level3_playbook.h"

namespace {

runner::DriverResult playSoaking(runner::Pilot& pilot) {
    auto gestures = runner::stepGestures(pilot, [](const std::string& note) {
        // Each lay is shown by the shot before the next one (the dips in
        // between look alike).
        return note.find("dip") == std::string::npos ? runner::shotName(soaking::kStepName, note) : std::string();
    });
    return runner::playStep<soaking::Playbook>(pilot, soaking::kStepName, std::move(gestures), "onTiramisu_Level4");
}

const runner::SceneDriverRegistration soakingDriver("Tiramisu_Level3", playSoaking);

}  // namespace

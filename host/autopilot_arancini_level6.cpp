// Autopilot driver of the frying step: the same gestures as the step's tests
// (host/autopilot/arancini_level6_playbook.h), with a screenshot at each
// turn. The recipe card closes by itself.
#include <cstdint>

#include "host/step_driver.h"
#include "host/autopilot/arancini_level6_playbook.h"

namespace {

runner::DriverResult playFrying(runner::Pilot& pilot) {
    const std::uint64_t starts =
        runner::playBook<frying::Playbook>(pilot, frying::kStepName, runner::stepGestures(pilot, frying::kStepName));
    pilot.shot("Arancini_Level6_done");

    pilot.require([] { return runner::traced("switch", "onPizza_Eat_Serve"); }, 2, "the switch onPizza_Eat_Serve");
    if (!pilot.waitUntil([&] { return pilot.sceneStarts() != starts; }, 1.0)) {
        pilot.fail("the serving scene did not start after the frying step");
    }
    return runner::DriverResult::Continue;
}

const runner::SceneDriverRegistration fryingDriver("Arancini_Level6", playFrying);

}  // namespace

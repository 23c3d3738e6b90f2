// Autopilot driver of the decorating step: the same gestures as the step's
// end-to-end test (host/autopilot/tiramisu_level7_playbook.h), then the
// loading screen until it hands over to the serving scene.
#include <cstdint>
#include <string>

#include "engine/files.h"
#include "host/step_driver.h"
#include "recipes/common/DishSnapshot.h"
#include "host/autopilot/tiramisu_level7_playbook.h"

namespace {

constexpr const char* kScene = "Tiramisu_Level7";

runner::DriverResult playDecorating(runner::Pilot& pilot) {
    const std::uint64_t starts =
        runner::playBook<decorating::Playbook>(pilot, kScene, runner::stepGestures(pilot, kScene));
    pilot.frames(2);
    pilot.shot(std::string(kScene) + "_loading");
    if (!eng::Files::exists(recipe::snapshotPath(recipe::kBakedSnapshotFile))) {
        pilot.fail(std::string(kScene) + ": no " + recipe::kBakedSnapshotFile);
    }
    // The loading bar runs 2 s, or 5 s with the interstitial check and none ready.
    return runner::leaveThrough(pilot, kScene, starts, "onPizza_Eat_Serve", 6.0);
}

const runner::SceneDriverRegistration decoratingDriver(kScene, playDecorating);

}  // namespace

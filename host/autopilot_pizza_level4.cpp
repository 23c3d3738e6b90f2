// Autopilot driver of the topping step: the same gestures as the step's
// end-to-end test (host/autopilot/topping_playbook.h), then the loading
// screen until it hands over to the oven step.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "host/step_driver.h"
#include "recipes/common/DishSnapshot.h"
#include "host/autopilot/topping_playbook.h"

namespace {

runner::DriverResult playToppings(runner::Pilot& pilot) {
    const std::uint64_t starts =
        runner::playBook<topping::Playbook>(pilot, "Pizza_Level4", runner::stepGestures(pilot, "Pizza_Level4"));
    pilot.frames(2);
    pilot.shot("Pizza_Level4_loading");
    for (const char* file : {recipe::kRawSnapshotFile, recipe::kBakedSnapshotFile}) {
        if (!eng::Files::exists(recipe::snapshotPath(file))) pilot.fail(std::string("Pizza_Level4: no ") + file);
    }

    // The loading bar runs 2 s, or 5 s without an interstitial.
    return runner::leaveThrough(pilot, "Pizza_Level4", starts, "onPizza_Level5", 6.0);
}

const runner::SceneDriverRegistration toppingDriver("Pizza_Level4", playToppings);

}  // namespace

// Plays the cocoa dusting step the way a player does, by node names only:
// waits for the shaker to be armed, carries it until its probe meets the
// zone over the cake, and waits for the dusting to hand over to the
// decorating step. The step's tests and the runner's autopilot drive the
// same gestures through a dough::Pilot.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "engine/log.h"
#include "step_gestures.h"

namespace dusting {

inline constexpr const char* kStepName = "Tiramisu_Level6";
// The dusting route lasts 6.1 s from the drop.
inline constexpr double kRouteSeconds = 6.1;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // The one drop that starts the dusting.
    bool dropShaker() {
        g_.say("dusting: shaker over the cake");
        if (!g_.waitArmed("cocoaShaker")) return false;
        g_.carry("cocoaShaker", "tipProbe", "dropZone");
        if (g_.node("cocoaShaker")->getTag() != dough::kUsed) {
            g_.fail("the shaker never reached the cake");
            return false;
        }
        return true;
    }

    // From the closed recipe card (closed by the caller, or by the overlay's
    // own timer) to the hand-over to the decorating step.
    bool play() {
        if (!dropShaker()) return false;
        g_.say("dusting: the shaker dusts the cake");
        return g_.waitUntil(
            [] {
                const auto all = eng::trace::of("switch");
                return std::find(all.begin(), all.end(), "goToScene") != all.end();
            },
            kRouteSeconds + 1.0, "the decorating step");
    }

private:
    steps::Gestures g_;
};

}  // namespace dusting

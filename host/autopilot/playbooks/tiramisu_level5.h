// Plays the freezer step the way a player does, by node names only: opens
// the door, carries the tray onto the place inside, closes the door,
// switches the freezer on, waits for the freezing, switches it off, opens
// the door again and taps Next. The step's tests and the runner's autopilot
// drive the same gestures through a dough::Pilot.
#pragma once

#include <string>
#include <utility>

#include "step_gestures.h"

namespace freezer {

inline constexpr const char* kStepName = "Tiramisu_Level5";
inline constexpr int kTurns = 6;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // Waits for the target to be armed, taps it, and checks that it fired.
    bool tapTarget(const std::string& target, const std::string& label) {
        g_.say("freezer: " + label);
        if (!g_.waitArmed(target)) return false;
        g_.tap(target);
        if (g_.node(target)->getTag() != dough::kUsed) {
            g_.fail(label + ": " + target + " did not fire");
            return false;
        }
        return true;
    }

    // The tray itself (no probe) onto the place inside the freezer.
    bool carryTray() {
        g_.say("freezer: tray in");
        if (!g_.waitArmed("tray")) return false;
        g_.carry("tray", "tray", "dropZone");
        if (g_.node("tray")->getTag() != dough::kUsed) {
            g_.fail("the tray never went into the freezer");
            return false;
        }
        return true;
    }

    // The turns in order: 1 open, 2 tray, 3 close, 4 on, 5 off, 6 open again.
    bool playTurn(int turn) {
        switch (turn) {
            case 1: return tapTarget("openTapArea", "open the door");
            case 2: return carryTray();
            case 3: return tapTarget("closeTapArea", "close the door");
            case 4: return tapTarget("powerSwitch", "switch on");
            case 5: return tapTarget("powerSwitch", "switch off");
            case 6: return tapTarget("openTapArea", "open the door again");
            default: return false;
        }
    }

    // From the closed recipe card (closed by the caller, or by the overlay's
    // own timer) to the Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        g_.say("freezer: next");
        return g_.tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace freezer

// Plays the mascarpone cream step the way a player does, by node names only:
// scoops and pours two spoonfuls of sugar, scoops and delivers the
// mascarpone, stirs until the spoon leaves, pours the small bowl, stirs again
// and taps Next. The step's tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <string>

#include "step_gestures.h"

namespace cream {

inline constexpr const char* kStepName = "Tiramisu_Level2";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    void say(const std::string& text) const { g_.say(text); }

    // The first tap on the empty spoon fills it.
    bool scoop(const std::string& spoon) {
        if (!g_.waitArmed(spoon)) return false;
        g_.tap(spoon);
        if (g_.node(spoon)->getOpacity() != 254) {
            g_.fail(spoon + " did not scoop");
            return false;
        }
        return true;
    }

    // Press on the tool, bring its probe onto the drop zone's centre (the
    // first move shows how far the probe sits from the finger), let go.
    bool deliver(const std::string& tool, const std::string& probe) {
        if (!g_.waitArmed(tool)) return false;
        const dough::Pilot& p = g_.pilot();
        const eng::Vec2 target = dough::worldCentre(g_.node("dropZone"));
        p.press(dough::worldCentre(g_.node(tool)));
        p.frames(1);
        p.move(target);
        p.frames(1);
        eng::Vec2 finger = target;
        if (g_.node(tool)->getTag() != dough::kUsed) {
            finger = target - (dough::worldPosition(g_.node(probe)) - target);
            p.move(finger);
            p.frames(1);
        }
        p.release(finger);
        p.frames(1);
        if (g_.node(tool)->getTag() != dough::kUsed) {
            g_.fail(tool + " did not reach the bowl");
            return false;
        }
        return true;
    }

    // Small circles with the probe over the stirring zone, one move event a
    // frame, until the spoon is done.
    bool stir() {
        if (!g_.waitArmed("stirSpoon")) return false;
        return g_.stirUntilDone("stirSpoon", "stirProbe", "stirZone", 30.0);
    }

    // The turns in order: 1 sugar, 2 mascarpone, 3 first stirring, 4 pour,
    // 5 second stirring.
    static constexpr int kTurns = 5;
    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                for (int spoonful = 1; spoonful <= 2; ++spoonful) {
                    say("cream: sugar " + std::to_string(spoonful));
                    if (!scoop("sugarSpoon") || !deliver("sugarSpoon", "spoonProbe")) return false;
                }
                return true;
            case 2:
                say("cream: mascarpone");
                return scoop("mascarponeSpoon") && deliver("mascarponeSpoon", "spoonProbe");
            case 3:
                say("cream: first stirring");
                return stir();
            case 4:
                say("cream: pour");
                return deliver("pourBowl", "spoonProbe");
            case 5:
                say("cream: second stirring");
                return stir();
            default:
                return false;
        }
    }

    bool tapNext() {
        say("cream: next");
        return g_.tapNext();
    }

    // From the closed recipe card (closed by the caller, or by the overlay's
    // own timer) to the Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace cream

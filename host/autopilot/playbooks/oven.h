// Plays the oven step the way a player does: waits for the peel to be armed,
// carries it onto the oven mouth, waits out the bake, taps the oven door and
// then Next. The end-to-end tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <string>

#include "recipes/pizza/Pizza_Level5.h"
#include "step_gestures.h"

namespace oven {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Pizza_Level5") {}

    const std::string& failure() const { return g_.failure(); }

    Pizza_Level5* step() const { return dynamic_cast<Pizza_Level5*>(g_.step()); }

    bool waitArmed(const std::string& node, double seconds) { return g_.waitArmed(node, dough::kArmed, seconds); }

    // From the recipe card (closing by itself or by the caller) to the peel
    // carried into the oven: presses the peel, moves the finger onto the
    // mouth's centre (the probe sits at the finger) and lets go.
    bool loadOven(double cardSeconds = 30.0) {
        say("oven: peel");
        if (!waitArmed("peel", cardSeconds)) return false;
        Pizza_Level5* oven = step();
        const eng::Vec2 start = dough::worldCentre(oven->peel);
        const eng::Vec2 mouth = oven->convertToWorldSpace(oven->ovenMouth.centre);
        const dough::Pilot& p = g_.pilot();
        p.press(start);
        p.frames(1);
        // A few moves on the way, as a finger makes them.
        for (int i = 1; i <= 4; ++i) {
            p.move(start + (mouth - start) * (float(i) / 4.f));
            p.frames(1);
        }
        p.release(mouth);
        p.frames(1);
        if (oven->peel->getTag() != dough::kUsed) {
            g_.fail("the peel never reached the oven mouth");
            return false;
        }
        return true;
    }

    // Waits out the bake and taps the door.
    bool takeOut() {
        say("oven: door");
        if (!waitArmed("ovenDoor", 15.0)) return false;
        g_.tap(dough::worldCentre(step()->doorTapArea));
        if (step()->ovenDoor->getTag() != dough::kUsed) {
            g_.fail("the door tap was not taken");
            return false;
        }
        return true;
    }

    bool tapNext() {
        say("oven: next");
        return g_.tapNext();
    }

    bool play(double cardSeconds = 30.0) { return loadOven(cardSeconds) && takeOut() && tapNext(); }

private:
    void say(const std::string& text) const { g_.say(text); }

    steps::Gestures g_;
};

}  // namespace oven

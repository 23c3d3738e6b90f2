// Plays the rolling step the way a player does, by node names only: rolls
// the pin over the dough until the base is flat, then carries the base onto
// the plate. The step's tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "step_gestures.h"

namespace rolling {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Pizza_Level2") {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }
    bool waitUntil(const std::function<bool()>& ready, double seconds, const std::string& what) {
        return g_.waitUntil(ready, seconds, what);
    }
    bool waitArmed(const std::string& tool, double seconds) { return g_.waitArmed(tool, dough::kArmed, seconds); }

    // Picks the pin up and rolls it to and fro over the rolling area, one
    // move a frame, until the base is done and the pin leaves.
    bool roll(double seconds = 20.0) {
        g_.say("rolling: pin");
        if (!waitArmed("rollingPin", 30.0)) return false;
        const dough::Pilot& p = g_.pilot();
        eng::Node* pin = node("rollingPin");
        const eng::Vec2 centre = dough::worldCentre(node("dropZone"));
        p.press(dough::worldCentre(pin));
        p.frames(1);
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && pin->getTag() != dough::kUsed; ++i) {
            p.move(centre + eng::Vec2{(i % 2 == 0) ? 6.f : -6.f, 0.f});
            p.frames(1);
        }
        p.release(centre);
        p.frames(1);
        if (pin->getTag() != dough::kUsed) {
            g_.fail("the dough never got flat");
            return false;
        }
        return true;
    }

    // Carries the flat base until the probe under the finger meets the plate.
    bool toPlate() {
        g_.say("rolling: plate");
        if (!waitArmed("rolledDough", 10.0)) return false;
        const dough::Pilot& p = g_.pilot();
        eng::Node* dough = node("rolledDough");
        p.press(dough::worldCentre(dough));
        p.frames(1);
        const eng::Vec2 target = dough::worldCentre(node("plate"));
        p.move(target);
        p.frames(1);
        p.release(target);
        p.frames(1);
        if (dough->getTag() != dough::kUsed) {
            g_.fail("the base did not land on the plate");
            return false;
        }
        return true;
    }

    bool play() { return roll() && toPlate(); }

private:
    steps::Gestures g_;
};

}  // namespace rolling

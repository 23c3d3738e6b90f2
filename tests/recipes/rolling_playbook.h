// Plays the rolling step the way a player does, by node names only: rolls
// the pin over the dough until the base is flat, then carries the base onto
// the plate. The step's tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough_playbook.h"

namespace rolling {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }
    eng::Node* node(const std::string& name) const { return p_.find(name); }
    eng::Node* step() const {
        eng::Node* found = p_.find("Pizza_Level2");
        if (found && !found->getParent()) found = found->getChildByName("Pizza_Level2");
        return found;
    }

    bool waitUntil(const std::function<bool()>& ready, double seconds, const std::string& what) {
        const int limit = int(seconds * dough::kFramesPerSecond) + 1;
        for (int i = 0; i < limit; ++i) {
            if (ready()) return true;
            p_.frames(1);
        }
        if (ready()) return true;
        failure_ = "stuck waiting for " + what;
        return false;
    }
    bool waitArmed(const std::string& tool, double seconds) {
        return waitUntil(
            [&] {
                eng::Node* n = node(tool);
                return n && n->getTag() == dough::kArmed && dough::inputOn(step());
            },
            seconds, tool + " armed");
    }

    // Picks the pin up and rolls it to and fro over the rolling area, one
    // move a frame, until the base is done and the pin leaves.
    bool roll(double seconds = 20.0) {
        if (p_.note) p_.note("rolling: pin");
        if (!waitArmed("rollingPin", 30.0)) return false;
        eng::Node* pin = node("rollingPin");
        const eng::Vec2 centre = dough::worldCentre(node("dropZone"));
        p_.press(dough::worldCentre(pin));
        p_.frames(1);
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && pin->getTag() != dough::kUsed; ++i) {
            p_.move(centre + eng::Vec2{(i % 2 == 0) ? 6.f : -6.f, 0.f});
            p_.frames(1);
        }
        p_.release(centre);
        p_.frames(1);
        if (pin->getTag() != dough::kUsed) {
            failure_ = "the dough never got flat";
            return false;
        }
        return true;
    }

    // Carries the flat base until the probe under the finger meets the plate.
    bool toPlate() {
        if (p_.note) p_.note("rolling: plate");
        if (!waitArmed("rolledDough", 10.0)) return false;
        eng::Node* dough = node("rolledDough");
        p_.press(dough::worldCentre(dough));
        p_.frames(1);
        const eng::Vec2 target = dough::worldCentre(node("plate"));
        p_.move(target);
        p_.frames(1);
        p_.release(target);
        p_.frames(1);
        if (dough->getTag() != dough::kUsed) {
            failure_ = "the base did not land on the plate";
            return false;
        }
        return true;
    }

    bool play() { return roll() && toPlate(); }

private:
    dough::Pilot p_;
    std::string failure_;
};

}  // namespace rolling

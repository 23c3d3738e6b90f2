// The gestures a player makes in any recipe step, by node names only: wait
// for a tool to be armed, carry it until its probe meets a zone, tap, stir in
// small circles until the spoon is used up, tap Next. A step's playbook
// strings them together; the step's tests and the runner's autopilot drive
// the same gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/menu.h"
#include "step_pilot.h"

namespace steps {

class Gestures {
public:
    Gestures(dough::Pilot pilot, std::string stepName) : p_(std::move(pilot)), stepName_(std::move(stepName)) {}

    const std::string& failure() const { return failure_; }
    void fail(const std::string& why) { failure_ = why; }

    eng::Node* node(const std::string& name) const { return p_.find(name); }
    // A scene and its layer carry the same name: the layer.
    eng::Node* layer(const std::string& name) const {
        eng::Node* found = p_.find(name);
        if (found && !found->getParent()) found = found->getChildByName(name);
        return found;
    }
    eng::Node* step() const { return layer(stepName_); }
    bool inputOn() const { return dough::inputOn(step()); }
    void frames(int n) const { p_.frames(n); }
    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    // Runs frames until `ready` holds, at most `seconds`. False (with a
    // failure text) when it never did.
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

    // The tool carries `tag` and the step takes input again.
    // Armed and input on in two frames running: a card's close gives input
    // back a frame before the hand-over takes it again, with tools that were
    // armed from the build still parked off-screen.
    bool waitArmed(const std::string& tool, int tag = dough::kArmed, double seconds = 20.0) {
        int held = 0;
        return waitUntil(
            [&] {
                eng::Node* n = node(tool);
                held = n && n->getTag() == tag && inputOn() ? held + 1 : 0;
                return held >= 2;
            },
            seconds, tool + " armed with " + std::to_string(tag));
    }

    // Presses on `grip`, brings `tested` (a probe, or what follows the
    // finger) onto the zone's centre, lets go.
    void carry(const std::string& grip, const std::string& tested, const std::string& zone) {
        const eng::Vec2 target = dough::worldCentre(node(zone));
        p_.press(dough::worldCentre(node(grip)));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        eng::Vec2 finger = target;
        if (inputOn()) {
            // Not there yet: the probe sits off the finger; aim again with
            // its offset.
            finger = target - (dough::worldPosition(node(tested)) - target);
            p_.move(finger);
            p_.frames(1);
        }
        p_.release(finger);
        p_.frames(1);
    }

    // Presses on `grip`, slides straight to `target` (a world point), lets
    // go: for tools whose probe sits right under the finger.
    void drag(const std::string& grip, eng::Vec2 target) {
        p_.press(dough::worldCentre(node(grip)));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        p_.release(target);
        p_.frames(1);
    }

    // The finger itself, for gestures a step makes its own way.
    const dough::Pilot& pilot() const { return p_; }

    void tap(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
    }
    void tap(const std::string& name) { tap(dough::worldCentre(node(name))); }

    // Picks the spoon up and stirs in small circles with its probe over the
    // zone, one move a frame, until the spoon is used up.
    bool stirUntilDone(const std::string& spoonName, const std::string& probe, const std::string& zone,
                       double seconds = 30.0) {
        eng::Node* spoon = node(spoonName);
        const eng::Vec2 target = dough::worldCentre(node(zone));
        p_.press(dough::worldCentre(spoon));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        const eng::Vec2 centre = target - (dough::worldPosition(node(probe)) - target);
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && spoon->getTag() != dough::kUsed; ++i) {
            p_.move(centre + ring[i % 4]);
            p_.frames(1);
        }
        p_.release(centre);
        p_.frames(1);
        if (spoon->getTag() != dough::kUsed) {
            failure_ = "the stirring never finished";
            return false;
        }
        return true;
    }

    // Taps the Next button once the step shows it; returns after the tap
    // pulse (0.2 s each way) has run into the switch request.
    bool tapNext(double seconds = 10.0) {
        auto* next = dynamic_cast<eng::MenuItemImage*>(node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!waitUntil([&] { return next->isVisible() && next->isEnabled() && inputOn(); }, seconds,
                       "the Next button")) {
            return false;
        }
        tap(dough::worldCentre(next));
        p_.frames(30);
        return true;
    }

private:
    dough::Pilot p_;
    std::string stepName_;
    std::string failure_;
};

}  // namespace steps

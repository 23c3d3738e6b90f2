// Plays the mascarpone cream step the way a player does, by node names only:
// scoops and pours two spoonfuls of sugar, scoops and delivers the
// mascarpone, stirs until the spoon leaves, pours the small bowl, stirs again
// and taps Next. The step's tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough_playbook.h"
#include "engine/menu.h"

namespace cream {

inline constexpr const char* kStepName = "Tiramisu_Level2";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }
    eng::Node* node(const std::string& name) const { return p_.find(name); }
    eng::Node* step() const {
        eng::Node* found = p_.find(kStepName);
        if (found && !found->getParent()) found = found->getChildByName(kStepName);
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
    // The tool is armed and the step takes input.
    bool waitArmed(const std::string& name, double seconds = 20.0) {
        return waitUntil(
            [&] {
                eng::Node* n = node(name);
                return n && n->getTag() == dough::kArmed && dough::inputOn(step());
            },
            seconds, name + " armed");
    }

    void tap(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
    }

    // The first tap on the empty spoon fills it.
    bool scoop(const std::string& spoon) {
        if (!waitArmed(spoon)) return false;
        tap(dough::worldCentre(node(spoon)));
        if (node(spoon)->getOpacity() != 254) {
            failure_ = spoon + " did not scoop";
            return false;
        }
        return true;
    }

    // Press on the tool, bring its probe onto the drop zone's centre (the
    // first move shows how far the probe sits from the finger), let go.
    bool deliver(const std::string& tool, const std::string& probe) {
        if (!waitArmed(tool)) return false;
        const eng::Vec2 target = dough::worldCentre(node("dropZone"));
        p_.press(dough::worldCentre(node(tool)));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        eng::Vec2 finger = target;
        if (node(tool)->getTag() != dough::kUsed) {
            finger = target - (dough::worldPosition(node(probe)) - target);
            p_.move(finger);
            p_.frames(1);
        }
        p_.release(finger);
        p_.frames(1);
        if (node(tool)->getTag() != dough::kUsed) {
            failure_ = tool + " did not reach the bowl";
            return false;
        }
        return true;
    }

    // Small circles with the probe over the stirring zone, one move event a
    // frame, until the spoon is done.
    bool stir() {
        if (!waitArmed("stirSpoon")) return false;
        eng::Node* spoon = node("stirSpoon");
        const eng::Vec2 target = dough::worldCentre(node("stirZone"));
        p_.press(dough::worldCentre(spoon));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        const eng::Vec2 centre = target - (dough::worldPosition(node("stirProbe")) - target);
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = 30 * dough::kFramesPerSecond;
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

    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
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
        auto* next = dynamic_cast<eng::MenuItemImage*>(node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!waitUntil([&] { return next->isVisible() && next->isEnabled() && dough::inputOn(step()); }, 10.0,
                       "the Next button")) {
            return false;
        }
        tap(dough::worldCentre(next));
        // The tap pulse (0.2 s each way) ends in the switch request.
        p_.frames(30);
        return true;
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
    dough::Pilot p_;
    std::string failure_;
};

}  // namespace cream

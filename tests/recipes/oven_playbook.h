// Plays the oven step the way a player does: waits for the peel to be armed,
// carries it onto the oven mouth, waits out the bake, taps the oven door and
// then Next. The end-to-end tests and the runner's autopilot drive the same
// gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough_playbook.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "recipes/pizza/Pizza_Level5.h"

namespace oven {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)), book_(p_) {}

    const std::string& failure() const { return failure_.empty() ? book_.failure() : failure_; }

    Pizza_Level5* step() const { return dynamic_cast<Pizza_Level5*>(book_.layer("Pizza_Level5")); }

    bool waitArmed(const std::string& node, double seconds) {
        return book_.waitUntil(
            [&] {
                eng::Node* n = book_.node(node);
                return n && n->getTag() == dough::kArmed && dough::inputOn(step());
            },
            seconds, node + " armed");
    }

    // From the recipe card (closing by itself or by the caller) to the peel
    // carried into the oven: presses the peel, moves the finger onto the
    // mouth's centre (the probe sits at the finger) and lets go.
    bool loadOven(double cardSeconds = 30.0) {
        say("oven: peel");
        if (!waitArmed("peel", cardSeconds)) return false;
        Pizza_Level5* oven = step();
        const eng::Vec2 start = dough::worldCentre(oven->peel);
        const eng::Vec2 mouth = oven->convertToWorldSpace(oven->ovenMouth.centre);
        p_.press(start);
        p_.frames(1);
        // A few moves on the way, as a finger makes them.
        for (int i = 1; i <= 4; ++i) {
            p_.move(start + (mouth - start) * (float(i) / 4.f));
            p_.frames(1);
        }
        p_.release(mouth);
        p_.frames(1);
        if (oven->peel->getTag() != dough::kUsed) {
            failure_ = "the peel never reached the oven mouth";
            return false;
        }
        return true;
    }

    // Waits out the bake and taps the door.
    bool takeOut() {
        say("oven: door");
        if (!waitArmed("ovenDoor", 15.0)) return false;
        book_.tap(dough::worldCentre(step()->doorTapArea));
        if (step()->ovenDoor->getTag() != dough::kUsed) {
            failure_ = "the door tap was not taken";
            return false;
        }
        return true;
    }

    bool tapNext() {
        say("oven: next");
        auto* next = dynamic_cast<eng::MenuItemImage*>(book_.node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!book_.waitUntil([&] { return next->isVisible() && next->isEnabled() && dough::inputOn(step()); },
                             10.0, "the Next button")) {
            return false;
        }
        book_.tap(dough::worldCentre(next));
        // The tap pulse (0.2 s each way) ends in the switch request.
        p_.frames(30);
        return true;
    }

    bool play(double cardSeconds = 30.0) { return loadOven(cardSeconds) && takeOut() && tapNext(); }

private:
    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    dough::Pilot p_;
    dough::Playbook book_;
    std::string failure_;
};

}  // namespace oven

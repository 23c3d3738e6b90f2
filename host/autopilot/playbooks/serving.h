// Plays the serving scene the way a player does, by node names and positions
// only: taps "eat" once the choice has dropped in, waits for the customer,
// takes nine bites spread over the dish, waits for the again and Next
// buttons and taps Next. The end-to-end test and the runner's autopilot
// drive the same gestures through a Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace serving {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }

    bool play() {
        eng::Node* scene = p_.find("Pizza_Eat_Serve");
        if (!scene) return fail("no Pizza_Eat_Serve scene");
        // The scene and its layer share the name; the layer holds the input.
        if (eng::Node* layer = scene->getChildByName("Pizza_Eat_Serve")) scene = layer;
        eng::Node* eat = nullptr;
        if (!waitUntil([&] { return (eat = p_.find("eatButton")) != nullptr; }, 2, "the eat-or-serve choice"))
            return false;
        // The buttons drop in over 0.5 s and then bob around their place.
        p_.frames(dough::kFramesPerSecond);
        tapAt(dough::worldCentre(eat));
        note("serving: eat chosen");
        if (!waitUntil([&] { return dough::inputOn(scene); }, 8, "the customer to arrive")) return false;
        note("serving: customer arrived");

        eng::Node* dish = p_.find("dish");
        eng::Node* next = p_.find("nextButton");
        if (!dish || !next) return fail("no dish or nextButton");
        const eng::Rect box = dish->getBoundingBox();
        for (int bite = 0; bite < 9; ++bite) {
            // A 3 x 3 spread over the middle of the dish.
            const float fx = 0.3f + 0.2f * float(bite % 3);
            const float fy = 0.3f + 0.2f * float(bite / 3);
            const eng::Vec2 local{box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
            tapAt(dish->getParent()->convertToWorldSpace(local));
        }
        note("serving: nine bites");
        if (!waitUntil([&] { return next->isVisible() && dough::inputOn(scene); }, 8, "the again and Next buttons"))
            return false;
        note("serving: done");
        tapAt(dough::worldCentre(next));
        return true;
    }

private:
    bool waitUntil(const std::function<bool()>& ready, double seconds, const std::string& what) {
        const int most = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i <= most; ++i) {
            if (ready()) return true;
            p_.frames(1);
        }
        return fail("waiting for " + what);
    }
    void tapAt(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
    }
    void note(const std::string& text) {
        if (p_.note) p_.note(text);
    }
    bool fail(const std::string& why) {
        failure_ = why;
        return false;
    }

    dough::Pilot p_;
    std::string failure_;
};

}  // namespace serving

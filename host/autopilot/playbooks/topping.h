// Plays the topping step the way a player does, by node names and positions
// only: waits for the tabs and the input after the recipe card, opens the
// fruit tab, picks a free fruit when the list shows it, taps toppings onto
// the pizza until Next shows, taps a few more and then Next. The end-to-end
// test and the runner's autopilot drive the same gestures.
#pragma once

#include <string>

#include "engine/ui.h"
#include "step_gestures.h"

namespace topping {

class Playbook {
public:
    // The dough step's pilot: find, press, move, release, frames, note.
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Pizza_Level4") {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* step() const { return g_.step(); }

    // Taps on the pizza before Next shows and after it.
    static constexpr int kToppingsBeforeNext = 6;
    static constexpr int kToppingsAfterNext = 2;

    bool play() {
        say("toppings: waiting for the tabs");
        if (!g_.waitUntil(
                [&] {
                    auto* tab = dynamic_cast<eng::Button*>(g_.node("tabButtons3"));
                    return tab && tab->isTouchEnabled() && dough::inputOn(step()) &&
                           tab->getNumberOfRunningActions() == 0;
                },
                15.0, "the category tabs")) {
            return false;
        }
        say("toppings: fruit tab");
        g_.tap(dough::worldCentre(g_.node("tabButtons1")));
        g_.frames(36);  // the panel and the dish slide for 0.5 s

        // A free fruit, when the list shows it (it needs the panel's art).
        if (eng::Node* fruit = g_.node("itemButtons1_4"); fruit && shown(fruit)) {
            say("toppings: fruit 4");
            g_.tap(dough::worldCentre(fruit));
        }

        eng::Node* area = g_.node("placementArea");
        if (!area) {
            g_.waitUntil([] { return false; }, 0, "the placement area");
            return false;
        }
        for (int i = 0; i < kToppingsBeforeNext + kToppingsAfterNext; ++i) {
            g_.tap(spot(area, i));
            g_.frames(6);
            if (i + 1 == kToppingsBeforeNext) {
                say("toppings: six on the pizza");
                if (!g_.waitUntil([&] { return shown(g_.node("nextButton")); }, 1.0, "the Next button")) {
                    return false;
                }
            }
        }
        say("toppings: next");
        g_.tap(dough::worldCentre(g_.node("nextButton")));
        return true;
    }

    // The i-th tap, on a small spiral inside the placement area.
    static eng::Vec2 spot(const eng::Node* area, int i) {
        const eng::Rect box = area->getBoundingBox();
        const eng::Node* parent = area->getParent();
        const eng::Vec2 centre =
            parent ? parent->convertToWorldSpace({box.midX(), box.midY()}) : eng::Vec2{box.midX(), box.midY()};
        static constexpr float kDx[] = {0.f, 0.25f, -0.25f, 0.f, 0.f, 0.3f, -0.3f, 0.15f, -0.15f, 0.35f};
        static constexpr float kDy[] = {0.f, 0.f, 0.f, 0.25f, -0.25f, 0.3f, -0.3f, -0.15f, 0.15f, 0.f};
        const int k = i % 10;
        return {centre.x + kDx[k] * box.size.width, centre.y + kDy[k] * box.size.height};
    }

    static bool shown(const eng::Node* node) {
        for (const eng::Node* n = node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
        }
        return node != nullptr;
    }

private:
    void say(const std::string& text) const { g_.say(text); }

    steps::Gestures g_;
};

}  // namespace topping

// Plays the topping step the way a player does, by node names and positions
// only: waits for the tabs and the input after the recipe card, opens the
// fruit tab, picks a free fruit when the list shows it, taps toppings onto
// the pizza until Next shows, taps a few more and then Next. The end-to-end
// test and the runner's autopilot drive the same gestures.
#pragma once

#include <string>

#include "dough_playbook.h"
#include "engine/ui.h"

namespace topping {

class Playbook {
public:
    // The dough step's pilot: find, press, move, release, frames, note.
    explicit Playbook(dough::Pilot pilot) : p_(pilot), book_(std::move(pilot)) {}

    const std::string& failure() const { return book_.failure(); }
    eng::Node* step() const { return book_.layer("Pizza_Level4"); }

    // Taps on the pizza before Next shows and after it.
    static constexpr int kToppingsBeforeNext = 6;
    static constexpr int kToppingsAfterNext = 2;

    bool play() {
        say("toppings: waiting for the tabs");
        if (!book_.waitUntil(
                [&] {
                    auto* tab = dynamic_cast<eng::Button*>(book_.node("tabButtons3"));
                    return tab && tab->isTouchEnabled() && dough::inputOn(step()) &&
                           tab->getNumberOfRunningActions() == 0;
                },
                15.0, "the category tabs")) {
            return false;
        }
        say("toppings: fruit tab");
        book_.tap(dough::worldCentre(book_.node("tabButtons1")));
        p_.frames(36);  // the panel and the dish slide for 0.5 s

        // A free fruit, when the list shows it (it needs the panel's art).
        if (eng::Node* fruit = book_.node("itemButtons1_4"); fruit && shown(fruit)) {
            say("toppings: fruit 4");
            book_.tap(dough::worldCentre(fruit));
        }

        eng::Node* area = book_.node("placementArea");
        if (!area) {
            book_.waitUntil([] { return false; }, 0, "the placement area");
            return false;
        }
        for (int i = 0; i < kToppingsBeforeNext + kToppingsAfterNext; ++i) {
            book_.tap(spot(area, i));
            p_.frames(6);
            if (i + 1 == kToppingsBeforeNext) {
                say("toppings: six on the pizza");
                if (!book_.waitUntil([&] { return shown(book_.node("nextButton")); }, 1.0, "the Next button")) {
                    return false;
                }
            }
        }
        say("toppings: next");
        book_.tap(dough::worldCentre(book_.node("nextButton")));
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
    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    dough::Pilot p_;
    dough::Playbook book_;
};

}  // namespace topping

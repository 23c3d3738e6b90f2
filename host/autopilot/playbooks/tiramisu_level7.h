// Plays the decorating step the way a player does, by node names and
// positions only: waits for the tabs and the input, opens the sprinkles, picks
// a free sprinkle when the list shows it, taps sprinkles onto markers inside
// the rim until Next shows, switches to the candy for one more on the rim and
// taps Next. The end-to-end test and the runner's autopilot drive the same
// gestures.
#pragma once

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/ui.h"
#include "step_gestures.h"

namespace decorating {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Tiramisu_Level7") {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* step() const { return g_.step(); }

    static constexpr int kMarkers = 57;
    static constexpr int kFirstInnerMarker = 32;
    static constexpr int kSprinklesBeforeNext = 6;
    static constexpr int kCandyAfterNext = 1;

    bool play() {
        say("decorating: waiting for the tabs");
        if (!g_.waitUntil(
                [&] {
                    auto* tab = dynamic_cast<eng::Button*>(g_.node("tabButtons3"));
                    return tab && tab->isTouchEnabled() && dough::inputOn(step()) &&
                           tab->getNumberOfRunningActions() == 0;
                },
                10.0, "the decoration tabs")) {
            return false;
        }
        say("decorating: sprinkles");
        if (!openTab(1)) return false;
        // A free sprinkle, when the list shows it (it needs the panel's art).
        if (eng::Node* sprinkle = g_.node("itemButtons1_4"); sprinkle && shown(sprinkle)) {
            say("decorating: sprinkle 4");
            g_.tap(dough::worldCentre(sprinkle));
        }

        const std::vector<int> inner = markersOnScreen(kFirstInnerMarker);
        const std::vector<int> any = markersOnScreen(0);
        if (inner.empty() || any.empty()) {
            g_.waitUntil([] { return false; }, 0, "a placement marker on the screen");
            return false;
        }
        for (int i = 0; i < kSprinklesBeforeNext; ++i) {
            g_.tap(markerCentre(inner[std::size_t(i) % inner.size()]));
            g_.frames(6);
        }
        say("decorating: six on the cake");
        if (!g_.waitUntil([&] { return shown(g_.node("nextButton")); }, 1.0, "the Next button")) return false;

        say("decorating: candy");
        if (!openTab(2)) return false;
        for (int i = 0; i < kCandyAfterNext; ++i) {
            g_.tap(markerCentre(any[std::size_t(i) % any.size()]));
            g_.frames(6);
        }
        say("decorating: next");
        g_.tap(dough::worldCentre(g_.node("nextButton")));
        return true;
    }

    // The centre of marker i in world space (hidden, but its box counts).
    eng::Vec2 markerCentre(int i) const {
        eng::Node* marker = g_.node("placementMarker" + std::to_string(i));
        return marker ? dough::worldCentre(marker) : eng::Vec2{-1e6f, -1e6f};
    }

    static bool shown(const eng::Node* node) {
        for (const eng::Node* n = node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
        }
        return node != nullptr;
    }

private:
    bool openTab(int t) {
        eng::Node* tab = g_.node("tabButtons" + std::to_string(t));
        if (!tab) {
            g_.waitUntil([] { return false; }, 0, "tab " + std::to_string(t));
            return false;
        }
        g_.tap(dough::worldCentre(tab));
        // The panel and the cake slide for 0.5 s.
        g_.frames(36);
        return true;
    }

    // Markers from `first` on whose centre lies on the screen, clear of the
    // panel on the left, in marker order.
    std::vector<int> markersOnScreen(int first) const {
        std::vector<int> found;
        const eng::Size screen = eng::director().getVisibleSize();
        eng::Node* panel = g_.node("panel");
        const float panelRight =
            panel ? panel->getParent()->convertToWorldSpace({panel->getBoundingBox().maxX(), 0}).x : 0.f;
        for (int i = first; i < kMarkers; ++i) {
            const eng::Vec2 c = markerCentre(i);
            if (c.x > panelRight && c.x < screen.width && c.y > 0 && c.y < screen.height) found.push_back(i);
        }
        return found;
    }

    void say(const std::string& text) const { g_.say(text); }

    steps::Gestures g_;
};

}  // namespace decorating

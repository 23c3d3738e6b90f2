// Plays the decorating step the way a player does, by node names and
// positions only: waits for the tabs and the input, opens the sprinkles, picks
// a free sprinkle when the list shows it, taps sprinkles onto markers inside
// the rim until Next shows, switches to the candy for one more on the rim and
// taps Next. The end-to-end test and the runner's autopilot drive the same
// gestures.
#pragma once

#include <string>
#include <vector>

#include "dough_playbook.h"
#include "engine/director.h"
#include "engine/ui.h"

namespace decorating {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(pilot), book_(std::move(pilot)) {}

    const std::string& failure() const { return book_.failure(); }
    eng::Node* step() const { return book_.layer("Tiramisu_Level7"); }

    static constexpr int kMarkers = 57;
    static constexpr int kFirstInnerMarker = 32;
    static constexpr int kSprinklesBeforeNext = 6;
    static constexpr int kCandyAfterNext = 1;

    bool play() {
        say("decorating: waiting for the tabs");
        if (!book_.waitUntil(
                [&] {
                    auto* tab = dynamic_cast<eng::Button*>(book_.node("tabButtons3"));
                    return tab && tab->isTouchEnabled() && dough::inputOn(step()) &&
                           tab->getNumberOfRunningActions() == 0;
                },
                10.0, "the decoration tabs")) {
            return false;
        }
        say("decorating: sprinkles");
        if (!openTab(1)) return false;
        // A free sprinkle, when the list shows it (it needs the panel's art).
        if (eng::Node* sprinkle = book_.node("itemButtons1_4"); sprinkle && shown(sprinkle)) {
            say("decorating: sprinkle 4");
            book_.tap(dough::worldCentre(sprinkle));
        }

        const std::vector<int> inner = markersOnScreen(kFirstInnerMarker);
        const std::vector<int> any = markersOnScreen(0);
        if (inner.empty() || any.empty()) {
            book_.waitUntil([] { return false; }, 0, "a placement marker on the screen");
            return false;
        }
        for (int i = 0; i < kSprinklesBeforeNext; ++i) {
            book_.tap(markerCentre(inner[std::size_t(i) % inner.size()]));
            p_.frames(6);
        }
        say("decorating: six on the cake");
        if (!book_.waitUntil([&] { return shown(book_.node("nextButton")); }, 1.0, "the Next button")) return false;

        say("decorating: candy");
        if (!openTab(2)) return false;
        for (int i = 0; i < kCandyAfterNext; ++i) {
            book_.tap(markerCentre(any[std::size_t(i) % any.size()]));
            p_.frames(6);
        }
        say("decorating: next");
        book_.tap(dough::worldCentre(book_.node("nextButton")));
        return true;
    }

    // The centre of marker i in world space (hidden, but its box counts).
    eng::Vec2 markerCentre(int i) const {
        eng::Node* marker = book_.node("placementMarker" + std::to_string(i));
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
        eng::Node* tab = book_.node("tabButtons" + std::to_string(t));
        if (!tab) {
            book_.waitUntil([] { return false; }, 0, "tab " + std::to_string(t));
            return false;
        }
        book_.tap(dough::worldCentre(tab));
        // The panel and the cake slide for 0.5 s.
        p_.frames(36);
        return true;
    }

    // Markers from `first` on whose centre lies on the screen, clear of the
    // panel on the left, in marker order.
    std::vector<int> markersOnScreen(int first) const {
        std::vector<int> found;
        const eng::Size screen = eng::director().getVisibleSize();
        eng::Node* panel = book_.node("panel");
        const float panelRight =
            panel ? panel->getParent()->convertToWorldSpace({panel->getBoundingBox().maxX(), 0}).x : 0.f;
        for (int i = first; i < kMarkers; ++i) {
            const eng::Vec2 c = markerCentre(i);
            if (c.x > panelRight && c.x < screen.width && c.y > 0 && c.y < screen.height) found.push_back(i);
        }
        return found;
    }

    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    dough::Pilot p_;
    dough::Playbook book_;
};

}  // namespace decorating

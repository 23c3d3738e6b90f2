// Plays the oil, sauce and cheese step the way a player does, by node names
// and positions only: brushes each layer by steering the brush's probe over
// the coverage points one move event at a time, places the grater, drops the
// cheese onto it and taps Next once the grating is over. The step's tests and
// the runner's autopilot drive the same gestures through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough_playbook.h"
#include "engine/menu.h"
#include "engine/node.h"

namespace painting {

inline constexpr int kPoints = 53;
inline constexpr int kPainted = 10;
inline constexpr int kGraterArmed = 5;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }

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

    eng::Node* node(const std::string& name) const { return p_.find(name); }
    eng::Node* step() const {
        eng::Node* found = p_.find("Pizza_Level3");
        if (found && !found->getParent()) found = found->getChildByName("Pizza_Level3");
        return found;
    }
    bool inputOn() const { return dough::inputOn(step()); }

    bool waitArmed(const std::string& item, int tag, double seconds = 20.0) {
        return waitUntil(
            [&] {
                eng::Node* n = node(item);
                return n && n->getTag() == tag && inputOn();
            },
            seconds, item + " armed with " + std::to_string(tag));
    }

    int paintedPoints() const {
        int n = 0;
        for (int k = 1; k <= kPoints; ++k) {
            if (node("coveragePoint" + std::to_string(k))->getTag() == kPainted) ++n;
        }
        return n;
    }

    // Picks the brush and moves once to `first`; returns the probe's offset
    // from the finger (the painting is then steered by the probe).
    eng::Vec2 pickBrush(eng::Vec2 first) {
        p_.press(dough::worldCentre(node("brush")));
        p_.frames(1);
        p_.move(first);
        p_.frames(1);
        return dough::worldPosition(node("tipProbe")) - first;
    }

    // One stroke: the probe visits the points `from` to `to` (1-based), one
    // move event a frame, then the finger lets go there.
    void stroke(int from, int to) {
        const eng::Vec2 start = pointAt(from);
        const eng::Vec2 offset = pickBrush(start + eng::Vec2{0, 200});
        eng::Vec2 finger = start - offset;
        for (int k = from; k <= to; ++k) {
            finger = pointAt(k) - offset;
            p_.move(finger);
            p_.frames(1);
        }
        p_.release(finger);
        p_.frames(1);
    }

    // Brushes one layer in one stroke over every point; the layer finishes
    // at its 47th point and the rest of the stroke is ignored.
    bool paintLayer(const std::string& what) {
        say("painting: " + what);
        if (!waitArmed("brush", kPainted, 20.0)) return false;
        stroke(1, kPoints);
        if (paintedPoints() < 47) {
            failure_ = what + " layer: only " + std::to_string(paintedPoints()) + " points painted";
            return false;
        }
        return true;
    }

    // Press on the item, bring its centre onto the drop zone's centre.
    void carryOntoZone(const std::string& item) {
        const eng::Vec2 start = dough::worldCentre(node(item));
        const eng::Vec2 target = dough::worldCentre(node("dropZone"));
        p_.press(start);
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        p_.release(target);
        p_.frames(1);
    }

    bool grate() {
        say("painting: grater");
        if (!waitArmed("grater", kGraterArmed)) return false;
        carryOntoZone("grater");
        say("painting: cheese");
        if (!waitArmed("cheeseBlock", kPainted)) return false;
        carryOntoZone("cheeseBlock");
        if (node("cheeseBlock")->isVisible()) {
            failure_ = "the cheese block did not drop onto the grater";
            return false;
        }
        return true;
    }

    bool tapNext() {
        say("painting: next");
        auto* next = dynamic_cast<eng::MenuItemImage*>(node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!waitUntil([&] { return next->isVisible() && next->isEnabled() && inputOn(); }, 20.0,
                       "the Next button")) {
            return false;
        }
        const eng::Vec2 at = dough::worldCentre(next);
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
        // The tap pulse (0.2 s each way) ends in the switch request.
        p_.frames(30);
        return true;
    }

    bool play() { return paintLayer("oil") && paintLayer("sauce") && grate() && tapNext(); }

    eng::Vec2 pointAt(int k) const { return dough::worldPosition(node("coveragePoint" + std::to_string(k))); }

private:
    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
    }

    dough::Pilot p_;
    std::string failure_;
};

}  // namespace painting

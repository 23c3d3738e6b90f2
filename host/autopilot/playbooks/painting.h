// Plays the oil, sauce and cheese step the way a player does, by node names
// and positions only: brushes each layer by steering the brush's probe over
// the coverage points one move event at a time, places the grater, drops the
// cheese onto it and taps Next once the grating is over. The step's tests and
// the runner's autopilot drive the same gestures through a dough::Pilot.
#pragma once

#include <string>

#include "engine/node.h"
#include "step_gestures.h"

namespace painting {

inline constexpr int kPoints = 53;
inline constexpr int kPainted = 10;
inline constexpr int kGraterArmed = 5;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Pizza_Level3") {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }
    bool waitArmed(const std::string& item, int tag, double seconds = 20.0) { return g_.waitArmed(item, tag, seconds); }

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
        const dough::Pilot& p = g_.pilot();
        p.press(dough::worldCentre(node("brush")));
        p.frames(1);
        p.move(first);
        p.frames(1);
        return dough::worldPosition(node("tipProbe")) - first;
    }

    // One stroke: the probe visits the points `from` to `to` (1-based), one
    // move event a frame, then the finger lets go there.
    void stroke(int from, int to) {
        const eng::Vec2 start = pointAt(from);
        const eng::Vec2 offset = pickBrush(start + eng::Vec2{0, 200});
        const dough::Pilot& p = g_.pilot();
        eng::Vec2 finger = start - offset;
        for (int k = from; k <= to; ++k) {
            finger = pointAt(k) - offset;
            p.move(finger);
            p.frames(1);
        }
        p.release(finger);
        p.frames(1);
    }

    // Brushes one layer in one stroke over every point; the layer finishes
    // at its 47th point and the rest of the stroke is ignored.
    bool paintLayer(const std::string& what) {
        say("painting: " + what);
        if (!waitArmed("brush", kPainted, 20.0)) return false;
        stroke(1, kPoints);
        if (paintedPoints() < 47) {
            g_.fail(what + " layer: only " + std::to_string(paintedPoints()) + " points painted");
            return false;
        }
        return true;
    }

    // Press on the item, bring its centre onto the drop zone's centre.
    void carryOntoZone(const std::string& item) { g_.drag(item, dough::worldCentre(node("dropZone"))); }

    bool grate() {
        say("painting: grater");
        if (!waitArmed("grater", kGraterArmed)) return false;
        carryOntoZone("grater");
        say("painting: cheese");
        if (!waitArmed("cheeseBlock", kPainted)) return false;
        carryOntoZone("cheeseBlock");
        if (node("cheeseBlock")->isVisible()) {
            g_.fail("the cheese block did not drop onto the grater");
            return false;
        }
        return true;
    }

    bool tapNext() {
        say("painting: next");
        return g_.tapNext(20.0);
    }

    bool play() { return paintLayer("oil") && paintLayer("sauce") && grate() && tapNext(); }

    eng::Vec2 pointAt(int k) const { return dough::worldPosition(node("coveragePoint" + std::to_string(k))); }

private:
    void say(const std::string& text) const { g_.say(text); }

    steps::Gestures g_;
};

}  // namespace painting

// Plays the bread crumb step the way a player does, by node names only: each
// rice ball from its plate into the crumb bowl, rolled there in small circles
// until it is coated, then onto the serving plate; at the end Next. The
// step's tests and the runner's autopilot drive the same gestures through a
// dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "step_gestures.h"

namespace crumbs {

inline constexpr const char* kStepName = "Arancini_Level5";
inline constexpr int kBalls = 3;
// A coated ball has this opacity.
inline constexpr int kCoated = 254;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(pilot), g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }
    static std::string ball(int n) { return "riceBall" + std::to_string(n); }

    // The drop zone's centre (it is behind the background, never seen).
    eng::Vec2 zone() const { return dough::worldCentre(node("dropZone")); }

    // Waits until ball `n` can be taken (input on, nothing sliding).
    bool waitPickable(int n) {
        return g_.waitUntil(
            [&] {
                return node(ball(n))->getTag() != dough::kArmed && g_.inputOn() &&
                       node("dippedPlate")->getTag() == dough::kArmed &&
                       node("dippedPlate")->getNumberOfRunningActions() == 0 &&
                       node(ball(n))->getNumberOfRunningActions() == 0;
            },
            20.0, ball(n) + " pickable");
    }

    // Ball `n` from the plate into the bowl; true once it lies there.
    bool intoBowl(int n) {
        if (!waitPickable(n)) return false;
        g_.say("bread crumbs: ball " + std::to_string(n) + " into the bowl");
        press(dough::worldCentre(node(ball(n))));
        move(zone());
        release(zone());
        if (node("crumbsTop")->getLocalZOrder() != 2) {
            g_.fail(ball(n) + " did not reach the bowl");
            return false;
        }
        return true;
    }

    // Picks the ball in the bowl up and rolls it over the zone, one move a
    // frame, until it is coated; at most `seconds`.
    bool roll(int n, double seconds = 20.0) {
        if (!waitPickable(n)) return false;
        g_.say("bread crumbs: rolling ball " + std::to_string(n));
        eng::Node* rolled = node(ball(n));
        press(dough::worldCentre(rolled));
        const eng::Vec2 centre = zone();
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && int(rolled->getOpacity()) != kCoated; ++i) move(centre + ring[i % 4]);
        release(centre);
        if (int(rolled->getOpacity()) != kCoated) {
            g_.fail(ball(n) + " was never coated");
            return false;
        }
        return true;
    }

    // The coated ball `n` onto the serving plate.
    bool deliver(int n) {
        if (!waitPickable(n)) return false;
        if (!g_.waitUntil([&] { return node("servingPlate")->getNumberOfRunningActions() == 0; }, 5.0,
                          "the serving plate")) {
            return false;
        }
        g_.say("bread crumbs: ball " + std::to_string(n) + " onto the serving plate");
        press(dough::worldCentre(node(ball(n))));
        move(zone());
        release(zone());
        if (node(ball(n))->isVisible()) {
            g_.fail(ball(n) + " did not reach the serving plate");
            return false;
        }
        return true;
    }

    bool coatAndServe(int n) { return intoBowl(n) && roll(n) && deliver(n); }

    bool tapNext() {
        g_.say("bread crumbs: next");
        return g_.tapNext();
    }

    // From the step's build (the card closed by the caller, or by the
    // overlay's own timer) to its Next button's switch request.
    bool play() {
        for (int n = 1; n <= kBalls; ++n) {
            if (!coatAndServe(n)) return false;
        }
        return tapNext();
    }

    // Each gesture, then one frame.
    void press(eng::Vec2 at) {
        p_.press(at);
        p_.frames(1);
    }
    void move(eng::Vec2 at) {
        p_.move(at);
        p_.frames(1);
    }
    void release(eng::Vec2 at) {
        p_.release(at);
        p_.frames(1);
    }

private:
    dough::Pilot p_;
    steps::Gestures g_;
};

}  // namespace crumbs

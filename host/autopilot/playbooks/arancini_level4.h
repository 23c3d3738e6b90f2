// Plays the egg dip step the way a player does, by node names only: carries
// both eggs from the plate onto the bowl, beats them with the whisk in small
// circles until the whisk is put away, dips each rice ball into the egg and
// carries it onto the right plate, and at the end taps Next. The step's tests
// and the runner's autopilot drive the same gestures through a dough::Pilot.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/director.h"
#include "step_gestures.h"

namespace eggdip {

inline constexpr const char* kStepName = "Arancini_Level4";
inline constexpr int kEggs = 2;
inline constexpr int kBalls = 3;
// A delivered ball keeps this opacity.
inline constexpr int kDelivered = 254;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(pilot), g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }

    // Where the drop zone is now (it is behind the background, never seen).
    eng::Vec2 zone() const { return dough::worldPosition(node("dropZone")); }

    // A point of the node's box that is on the screen (the egg plate reaches
    // past the right edge).
    static eng::Vec2 onScreen(eng::Vec2 at) {
        const eng::Size size = eng::director().getVisibleSize();
        return {std::clamp(at.x, 2.f, size.width - 2.f), std::clamp(at.y, 2.f, size.height - 2.f)};
    }

    // Egg `n` from the plate onto the bowl; true once it is on its way to
    // the rim.
    bool crackEgg(int n) {
        const std::string egg = "plateEgg" + std::to_string(n);
        if (!g_.waitUntil([&] { return node(egg)->isVisible() && g_.inputOn() && node("eggPlate")->getTag() == dough::kArmed; },
                          20.0, egg + " ready")) {
            return false;
        }
        g_.say("egg dip: egg " + std::to_string(n));
        press(onScreen(dough::worldCentre(node(egg))));
        move(zone());
        release(zone());
        if (node(egg)->getTag() != dough::kArmed || node(egg)->isVisible()) {
            g_.fail(egg + " did not reach the bowl");
            return false;
        }
        return true;
    }

    // Picks the whisk up, brings it over the egg and beats in small circles,
    // one move a frame, until it is put away.
    bool whisk(double seconds = 40.0) {
        if (!g_.waitArmed("whisk")) return false;
        if (!g_.waitUntil([&] { return node("whisk")->getNumberOfRunningActions() == 0; }, 5.0, "the whisk at rest")) {
            return false;
        }
        g_.say("egg dip: whisking");
        eng::Node* tool = node("whisk");
        const eng::Vec2 start = dough::worldPosition(tool);
        const eng::Vec2 target = zone();
        press(start);
        // Towards the egg until the whisk meets the zone. The whisk follows
        // the finger only inside its box, so the finger slides one axis at a
        // time and takes back a step the whisk did not follow: it ends at the
        // point of the box nearest the egg, with the whisk under it.
        eng::Vec2 finger = start;
        const eng::Vec2 stride{std::max(1.f, std::abs(target.x - start.x) / 40.f),
                               std::max(1.f, std::abs(target.y - start.y) / 40.f)};
        for (int k = 0; k < 120 && !whiskOverZone(); ++k) {
            bool followed = false;
            for (float eng::Vec2::*axis : {&eng::Vec2::x, &eng::Vec2::y}) {
                const float left = target.*axis - finger.*axis;
                if (std::abs(left) < 0.5f || whiskOverZone()) continue;
                eng::Vec2 next = finger;
                next.*axis += std::clamp(left, -(stride.*axis), stride.*axis);
                move(next);
                if (samePoint(dough::worldPosition(tool), next)) {
                    finger = next;
                    followed = true;
                }
            }
            if (!followed) break;
        }
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && tool->getTag() != dough::kUsed; ++i) move(finger + ring[i % 4]);
        release(finger);
        if (tool->getTag() != dough::kUsed) {
            g_.fail("the eggs were never beaten");
            return false;
        }
        return true;
    }

    // Ball `n` into the egg, then onto the right plate.
    bool dipBall(int n) {
        const std::string ball = "dipBall" + std::to_string(n);
        auto pickable = [&] { return node(ball)->getTag() != dough::kArmed && g_.inputOn(); };
        if (!g_.waitUntil(pickable, 20.0, ball + " pickable")) return false;
        g_.say("egg dip: ball " + std::to_string(n));
        press(dough::worldCentre(node(ball)));
        move(zone());
        release(zone());
        // Dipped: it shows again over the bowl; the plate must have come in.
        if (!g_.waitUntil(
                [&] {
                    return node(ball)->isVisible() && g_.inputOn() &&
                           node("rightPlate")->getNumberOfRunningActions() == 0;
                },
                10.0, ball + " dipped")) {
            return false;
        }
        press(dough::worldCentre(node(ball)));
        move(zone());
        release(zone());
        if (int(node(ball)->getOpacity()) != kDelivered) {
            g_.fail(ball + " did not reach the plate");
            return false;
        }
        return true;
    }

    bool tapNext() {
        g_.say("egg dip: next");
        return g_.tapNext();
    }

    // From the step's build (the card closed by the caller, or by the
    // overlay's own timer) to its Next button's switch request.
    bool play() {
        for (int n = 1; n <= kEggs; ++n) {
            if (!crackEgg(n)) return false;
        }
        if (!whisk()) return false;
        for (int n = 1; n <= kBalls; ++n) {
            if (!dipBall(n)) return false;
        }
        return tapNext();
    }

private:
    static bool samePoint(eng::Vec2 a, eng::Vec2 b) { return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f; }
    bool whiskOverZone() const {
        return node("whisk")->getBoundingBox().intersectsRect(node("dropZone")->getBoundingBox());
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

    dough::Pilot p_;
    steps::Gestures g_;
};

}  // namespace eggdip

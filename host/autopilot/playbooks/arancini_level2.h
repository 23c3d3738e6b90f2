// Plays the seasoning and mixing step the way a player does, by node names
// only: carries the salt shaker, the pepper shaker and twice the cheese plate
// onto the mixing plate, stirs with the spoon until the mixture has turned
// (its second picture shows), lets the spoon go and taps Next. The step's
// tests and the runner's autopilot drive the same gestures through a
// dough::Pilot.
#pragma once

#include <string>

#include "engine/sprite.h"
#include "step_gestures.h"

namespace mixing {

inline constexpr const char* kStepName = "Arancini_Level2";
inline constexpr const char* kMixedPicture = "AR_screen2_mix_plate_ani2.png";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(pilot), g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // Carries an armed tool until the probe meets the zone; the tool must be
    // taken over (used) by that.
    bool drop(const std::string& tool) {
        if (!g_.waitArmed(tool)) return false;
        g_.carry(tool, "tipProbe", "dropZone");
        if (g_.node(tool)->getTag() != dough::kUsed) {
            g_.fail(tool + " did not reach the mixing plate");
            return false;
        }
        return true;
    }

    bool mixed() const {
        auto* mixture = dynamic_cast<eng::Sprite*>(g_.node("mixtureSprite"));
        return mixture && mixture->pictureName() == kMixedPicture;
    }

    // Picks the spoon up (which moves the zone over the plate), brings its
    // probe onto the zone and stirs in small circles, one stroke a frame,
    // until the mixture has turned; then lets go.
    bool stir(double seconds = 20.0) {
        if (!g_.waitArmed("stirSpoon")) return false;
        eng::Node* spoon = g_.node("stirSpoon");
        const dough::Pilot& p = p_;
        p.press(dough::worldCentre(spoon));
        p.frames(1);
        const eng::Vec2 target = dough::worldCentre(g_.node("dropZone"));
        p.move(target);
        p.frames(1);
        const eng::Vec2 centre = target - (dough::worldPosition(g_.node("tipProbe")) - target);
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        const int limit = int(seconds * dough::kFramesPerSecond);
        for (int i = 0; i < limit && !mixed(); ++i) {
            p.move(centre + ring[i % 4]);
            p.frames(1);
        }
        p.release(centre);
        p.frames(1);
        if (!mixed()) {
            g_.fail("the mixture never turned");
            return false;
        }
        if (spoon->getTag() != dough::kUsed) {
            g_.fail("the spoon did not leave after the mixing");
            return false;
        }
        return true;
    }

    // The turns in order: 1 salt, 2 pepper, 3 parmesan, 4 basil, 5 stirring.
    static constexpr int kTurns = 5;
    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                g_.say("mixing: salt");
                return drop("saltShaker");
            case 2:
                g_.say("mixing: pepper");
                return drop("pepperShaker");
            case 3:
                g_.say("mixing: parmesan");
                return drop("cheesePlate");
            case 4:
                g_.say("mixing: basil");
                return drop("cheesePlate");
            case 5:
                g_.say("mixing: stirring");
                return stir();
            default:
                return false;
        }
    }

    // From the card's close to the Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        g_.say("mixing: next");
        return g_.tapNext();
    }

private:
    // The stroke loop drives the pilot itself.
    dough::Pilot p_;
    steps::Gestures g_;
};

}  // namespace mixing

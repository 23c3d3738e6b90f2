// Plays the biscuit soaking step the way a player does, by node names only:
// each biscuit is carried into the coffee, then, once it is soaked, onto the
// right plate; last, Next. The biscuits go from the highest index down, so
// the one touched is never under a higher qualifying one, whatever the art's
// sizes.
#pragma once

#include <string>

#include "step_gestures.h"

namespace soaking {

inline constexpr const char* kStepName = "Tiramisu_Level3";
inline constexpr int kBiscuits = 8;
// Laid biscuits keep this tag: neither armed nor soaked.
inline constexpr int kLaidTag = 0;

inline std::string biscuitName(int index) { return "biscuit" + std::to_string(index); }

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // A fresh biscuit into the coffee; returns once it has been dipped.
    bool dip(int index) {
        const std::string name = biscuitName(index);
        g_.say("biscuits: dip " + std::to_string(index));
        if (!g_.waitArmed(name)) return false;
        g_.carry(name, "tipProbe", "dropZone");
        if (g_.node(name)->getTag() != dough::kUsed) {
            g_.fail(name + " was not dipped");
            return false;
        }
        return true;
    }

    // The soaked biscuit onto the right plate, once it may be picked.
    bool lay(int index) {
        const std::string name = biscuitName(index);
        g_.say("biscuits: lay " + std::to_string(index));
        if (!g_.waitArmed(name, dough::kUsed)) return false;
        g_.carry(name, "tipProbe", "rightPlate");
        if (g_.node(name)->getTag() != kLaidTag) {
            g_.fail(name + " was not laid");
            return false;
        }
        return true;
    }

    bool biscuit(int index) { return dip(index) && lay(index); }

    // All eight; `upTo` stops after that many.
    bool soakAll(int upTo = kBiscuits) {
        for (int n = 0; n < upTo; ++n) {
            if (!biscuit(kBiscuits - 1 - n)) return false;
        }
        return true;
    }

    // From the step's first hint to its Next button's switch request.
    bool play() {
        if (!soakAll()) return false;
        g_.say("biscuits: next");
        return g_.tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace soaking

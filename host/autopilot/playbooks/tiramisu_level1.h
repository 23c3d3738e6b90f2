// Plays the eggs and sugar step the way a player does, by node names only:
// carries the three eggs onto the separator over the bowl, scoops and pours
// two spoonfuls of sugar, stirs until the mixture is done and taps Next.
#pragma once

#include <string>

#include "step_gestures.h"

namespace tiramisu1 {

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), "Tiramisu_Level1") {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // The turns in order: 1 eggs, 2 sugar, 3 stirring.
    static constexpr int kTurns = 3;

    // One egg from the bowl onto the separator; waits until the separator
    // takes the next one.
    bool egg(int number) {
        const std::string name = "bowlEgg" + std::to_string(number);
        g_.say("tiramisu eggs: egg " + std::to_string(number));
        if (!g_.waitUntil(
                [&] {
                    return g_.node("eggSeparator")->getTag() == dough::kArmed && g_.node(name)->isVisible() &&
                           g_.inputOn();
                },
                30.0, name + " ready")) {
            return false;
        }
        g_.carry(name, "eggProxy", "dropZone");
        if (g_.node(name)->getTag() != dough::kArmed) {
            g_.fail(name + " did not reach the separator");
            return false;
        }
        return true;
    }

    // Scoop, then carry the loaded spoon over the bowl.
    bool spoonful(int number) {
        g_.say("tiramisu eggs: sugar " + std::to_string(number));
        if (!g_.waitArmed("sugarSpoon")) return false;
        g_.tap("sugarSpoon");
        if (!g_.waitArmed("sugarSpoon", dough::kArmed, 5.0)) return false;
        g_.carry("sugarSpoon", "spoonProbe", "dropZone");
        if (g_.node("sugarSpoon")->getTag() != dough::kUsed) {
            g_.fail("spoonful " + std::to_string(number) + " was not poured");
            return false;
        }
        return true;
    }

    bool stirring() {
        g_.say("tiramisu eggs: stirring");
        if (!g_.waitArmed("stirSpoon")) return false;
        return g_.stirUntilDone("stirSpoon", "stirProbe", "stirZone");
    }

    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                return egg(1) && egg(2) && egg(3);
            case 2:
                return spoonful(1) && spoonful(2);
            case 3:
                return stirring();
            default:
                return false;
        }
    }

    // From the step's build to its Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        g_.say("tiramisu eggs: next");
        return g_.tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace tiramisu1

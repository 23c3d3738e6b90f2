// Plays the tray layering step the way a player does, by node names only:
// in each cream turn scoops from the bowl, drops the spoonful on the tray and
// rubs it smooth; in each biscuit turn lays the four armed plate biscuits on
// the tray; then taps Next. The step's tests and the runner's autopilot drive
// the same gestures through a dough::Pilot.
#pragma once

#include <string>

#include "step_gestures.h"

namespace layering {

inline constexpr const char* kStepName = "Tiramisu_Level4";
inline constexpr int kTurns = 5;

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    steps::Gestures& gestures() { return g_; }

    // The first tap on the empty spoon fills it.
    bool scoop() {
        if (!g_.waitArmed("creamSpoon")) return false;
        g_.tap("creamSpoon");
        if (g_.node("creamSpoon")->getOpacity() != 254) {
            g_.fail("the spoon did not scoop");
            return false;
        }
        return true;
    }

    // The loaded spoon's probe onto the drop zone.
    bool drop() {
        if (!g_.waitArmed("creamSpoon")) return false;
        g_.carry("creamSpoon", "tipProbe", "dropZone");
        if (g_.node("creamSpoon")->getTag() != dough::kUsed) {
            g_.fail("the cream never reached the tray");
            return false;
        }
        return true;
    }

    // Rubs with the spoon's probe over the tray until the layer is smooth.
    bool spread() {
        if (!g_.waitArmed("creamSpoon")) return false;
        return g_.stirUntilDone("creamSpoon", "tipProbe", "stirZone");
    }

    bool creamTurn(int layer) {
        const std::string n = std::to_string(layer);
        g_.say("layering: scoop " + n);
        if (!scoop()) return false;
        g_.say("layering: drop " + n);
        if (!drop()) return false;
        g_.say("layering: spread " + n);
        return spread();
    }

    // The first armed plate biscuit, or "" when none is.
    std::string armedBiscuit() const {
        for (int i = 0; i < 8; ++i) {
            const std::string name = "plateBiscuits" + std::to_string(i);
            const eng::Node* biscuit = g_.node(name);
            if (biscuit && biscuit->getTag() == dough::kArmed) return name;
        }
        return "";
    }

    // Lays one armed biscuit on the tray.
    bool layBiscuit(const std::string& label) {
        g_.say("layering: " + label);
        if (!g_.waitUntil([&] { return !armedBiscuit().empty() && g_.inputOn(); }, 20.0, "an armed biscuit")) {
            return false;
        }
        const std::string name = armedBiscuit();
        g_.carry(name, "tipProbe", "stirZone");
        if (g_.node(name)->getTag() != dough::kUsed) {
            g_.fail(name + " was not laid");
            return false;
        }
        return true;
    }

    bool biscuitTurn(int layer) {
        for (int k = 1; k <= 4; ++k) {
            if (!layBiscuit("biscuit layer " + std::to_string(layer) + " piece " + std::to_string(k))) return false;
        }
        return true;
    }

    // The turns in order: 1 cream, 2 biscuits, 3 cream, 4 biscuits, 5 cream.
    bool playTurn(int turn) {
        switch (turn) {
            case 1: return creamTurn(1);
            case 2: return biscuitTurn(1);
            case 3: return creamTurn(2);
            case 4: return biscuitTurn(2);
            case 5: return creamTurn(3);
            default: return false;
        }
    }

    // From the closed recipe card (closed by the caller, or by the overlay's
    // own timer) to the Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        g_.say("layering: next");
        return g_.tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace layering

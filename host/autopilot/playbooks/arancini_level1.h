// Plays the rice boiling step the way a player does, by node names only:
// carries the jug onto the pan, taps the stove knob, carries the rice bowl
// onto the pan, waits out the boiling, taps the knob again and taps Next.
// The step's tests and the runner's autopilot drive the same gestures
// through a dough::Pilot.
#pragma once

#include <string>

#include "step_gestures.h"

namespace ricepot {

inline constexpr const char* kStepName = "Arancini_Level1";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    void say(const std::string& text) const { g_.say(text); }

    // Press on the tool, slide onto the pan's zone (the probes sit right
    // under the finger), let go.
    bool carryOntoPan(const std::string& tool) {
        if (!g_.waitArmed(tool)) return false;
        g_.drag(tool, dough::worldCentre(g_.node("dropZone")));
        if (g_.node(tool)->getTag() != dough::kUsed) {
            g_.fail(tool + " did not reach the pan");
            return false;
        }
        return true;
    }

    bool tapKnob() {
        if (!g_.waitArmed("stoveKnob")) return false;
        g_.tap("stoveKnob");
        if (g_.node("stoveKnob")->getTag() != dough::kUsed) {
            g_.fail("the stove knob did not turn");
            return false;
        }
        return true;
    }

    // The turns in order: 1 water, 2 stove on, 3 rice, 4 boiling (nothing
    // to do), 5 stove off.
    static constexpr int kTurns = 5;
    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                say("rice: water");
                return carryOntoPan("waterJug");
            case 2:
                say("rice: stove on");
                return tapKnob();
            case 3:
                say("rice: rice");
                return carryOntoPan("riceBowl");
            case 4:
                say("rice: boiling");
                return true;
            case 5:
                say("rice: stove off");
                return tapKnob();
            default:
                return false;
        }
    }

    bool tapNext() {
        say("rice: next");
        return g_.tapNext();
    }

    // From the step's build (the card closed by the caller, or by the
    // overlay's own timer) to its Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace ricepot

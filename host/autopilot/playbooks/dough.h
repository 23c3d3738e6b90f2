// Plays the dough step the way a player does, by node names and positions
// only: waits for each tool to be armed, carries it until its probe meets
// its zone, scoops with the spoon, cracks both eggs, stirs until the bowl is
// done and taps Next. The end-to-end tests and the runner's autopilot drive
// the same gestures through a Pilot.
#pragma once

#include <string>

#include "step_gestures.h"

namespace dough {

class Playbook {
public:
    explicit Playbook(Pilot pilot) : g_(std::move(pilot), "Pizza_Level1") {}

    const std::string& failure() const { return g_.failure(); }

    // Runs frames until `ready` holds, at most `seconds`. False (with a
    // failure text) when it never did.
    bool waitUntil(const std::function<bool()>& ready, double seconds, const std::string& what) {
        return g_.waitUntil(ready, seconds, what);
    }

    eng::Node* node(const std::string& name) const { return g_.node(name); }
    // A scene and its layer carry the same name: the layer.
    eng::Node* layer(const std::string& name) const { return g_.layer(name); }
    eng::Node* step() const { return g_.step(); }

    // The tool carries `tag` and the step takes input again.
    bool waitArmed(const std::string& tool, int tag, double seconds = 20.0) { return g_.waitArmed(tool, tag, seconds); }

    // Press on the tool, bring `tested` (its probe, or the tool itself) onto
    // the zone's centre, let go.
    void carry(const std::string& tool, const std::string& tested, const std::string& zone) {
        g_.carry(tool, tested, zone);
    }

    void tap(eng::Vec2 at) { g_.tap(at); }
    void say(const std::string& text) const { g_.say(text); }

    // The tool turns in order: 1 flour, 2 yeast, 3 salt, 4 sugar, 5 eggs,
    // 6 water, 7 stirring. Each waits for its tool to be armed, then acts.
    static constexpr int kTurns = 7;
    bool playTurn(int turn) {
        switch (turn) {
            case 1:
                say("dough: flour");
                if (!waitArmed("flourBag", kArmed, 30.0)) return false;
                carry("flourBag", "flourProbe", "dropZone");
                return true;
            case 2:
                say("dough: yeast");
                return scoopAndPour(kArmed);
            case 3:
                say("dough: salt");
                if (!waitArmed("saltShaker", kArmed)) return false;
                carry("saltShaker", "saltShaker", "dropZone");
                return true;
            case 4:
                say("dough: sugar");
                return scoopAndPour(20);
            case 5:
                for (int egg = 1; egg <= 2; ++egg) {
                    say("dough: egg " + std::to_string(egg));
                    const std::string name = "bowlEgg" + std::to_string(egg);
                    if (!waitUntil(
                            [&] {
                                eng::Node* bowl = node("eggBowl");
                                return bowl->getTag() == kArmed && node(name)->isVisible() && inputOn(step()) &&
                                       node("handPointer1")->isVisible();
                            },
                            20.0, name)) {
                        return false;
                    }
                    carry(name, "eggProxy", "dropZone");
                }
                return true;
            case 6:
                say("dough: water");
                if (!waitArmed("waterJug", kArmed)) return false;
                carry("waterJug", "flourProbe", "dropZone");
                return true;
            case 7:
                say("dough: stirring");
                if (!waitArmed("stirSpoon", kArmed)) return false;
                return stirUntilDone();
            default:
                return false;
        }
    }

    // Taps the Next button once the step shows it.
    bool tapNext() {
        say("dough: next");
        return g_.tapNext();
    }

    // From the step's build to its Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    bool scoopAndPour(int tag) {
        if (!waitArmed("measuringSpoon", tag)) return false;
        tap(worldCentre(node("measuringSpoon")));  // the scoop
        if (!waitArmed("measuringSpoon", tag)) return false;
        carry("measuringSpoon", "spoonProbe", "dropZone");
        return true;
    }

    bool stirUntilDone() {
        if (g_.stirUntilDone("stirSpoon", "flourProbe", "stirZone", 30.0)) return true;
        g_.fail("stirring never finished");
        return false;
    }

    steps::Gestures g_;
};

}  // namespace dough

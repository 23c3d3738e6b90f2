// Plays the rice boiling step the way a player does, by node names only:
// carries the jug onto the pan, taps the stove knob, carries the rice bowl
// onto the pan, waits out the boiling, taps the knob again and taps Next.
// The step's tests and the runner's autopilot drive the same gestures
// through a dough::Pilot.
#pragma once

#include <functional>
#include <string>

#include "dough_playbook.h"
#include "engine/menu.h"

namespace ricepot {

inline constexpr const char* kStepName = "Arancini_Level1";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : p_(std::move(pilot)) {}

    const std::string& failure() const { return failure_; }
    eng::Node* node(const std::string& name) const { return p_.find(name); }
    eng::Node* step() const {
        eng::Node* found = p_.find(kStepName);
        if (found && !found->getParent()) found = found->getChildByName(kStepName);
        return found;
    }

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
    bool waitArmed(const std::string& name, double seconds = 20.0) {
        return waitUntil(
            [&] {
                eng::Node* n = node(name);
                return n && n->getTag() == dough::kArmed && dough::inputOn(step());
            },
            seconds, name + " armed");
    }

    // Press on the tool, slide onto the pan's zone (the probes sit right
    // under the finger), let go.
    bool carryOntoPan(const std::string& tool) {
        if (!waitArmed(tool)) return false;
        const eng::Vec2 target = dough::worldCentre(node("dropZone"));
        p_.press(dough::worldCentre(node(tool)));
        p_.frames(1);
        p_.move(target);
        p_.frames(1);
        p_.release(target);
        p_.frames(1);
        if (node(tool)->getTag() != dough::kUsed) {
            failure_ = tool + " did not reach the pan";
            return false;
        }
        return true;
    }

    bool tapKnob() {
        if (!waitArmed("stoveKnob")) return false;
        const eng::Vec2 at = dough::worldCentre(node("stoveKnob"));
        p_.press(at);
        p_.frames(1);
        p_.release(at);
        p_.frames(1);
        if (node("stoveKnob")->getTag() != dough::kUsed) {
            failure_ = "the stove knob did not turn";
            return false;
        }
        return true;
    }

    void say(const std::string& text) const {
        if (p_.note) p_.note(text);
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
        auto* next = dynamic_cast<eng::MenuItemImage*>(node("nextButton"));
        if (!next) {
            failure_ = "no nextButton";
            return false;
        }
        if (!waitUntil([&] { return next->isVisible() && next->isEnabled() && dough::inputOn(step()); }, 10.0,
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

    // From the step's build (the card closed by the caller, or by the
    // overlay's own timer) to its Next button's switch request.
    bool play() {
        for (int turn = 1; turn <= kTurns; ++turn) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    dough::Pilot p_;
    std::string failure_;
};

}  // namespace ricepot

// Plays the frying step the way a player does: carries the oil bottle onto
// the pan, taps the stove knob, carries the breaded plate over the pan,
// waits out the frying, lifts the three balls with the strainer one by one
// onto the serving plate, taps the knob again and taps Next. The step's tests
// and the runner's autopilot drive the same gestures through a dough::Pilot.
#pragma once

#include <string>

#include "recipes/arancini/Arancini_Level6.h"
#include "step_gestures.h"

namespace frying {

inline constexpr const char* kStepName = "Arancini_Level6";

class Playbook {
public:
    explicit Playbook(dough::Pilot pilot) : g_(std::move(pilot), kStepName) {}

    const std::string& failure() const { return g_.failure(); }
    eng::Node* node(const std::string& name) const { return g_.node(name); }
    Arancini_Level6* step() const { return dynamic_cast<Arancini_Level6*>(g_.step()); }
    eng::Vec2 world(eng::Vec2 layerPoint) const { return step()->convertToWorldSpace(layerPoint); }

    // The first wait covers the recipe card, which closes by itself.
    bool waitArmed(const std::string& name) { return g_.waitArmed(name, dough::kArmed, 30.0); }
    bool fail(const std::string& why) {
        g_.fail(why);
        return false;
    }
    void say(const std::string& text) const { g_.say(text); }

    // Press on the tool, slide so that what is tested lands on the pan's
    // zone (the plate's probe sits 50 units below the finger), let go.
    bool carryOntoPan(const std::string& tool, float probeBelow) {
        if (!waitArmed(tool)) return false;
        const eng::Vec2 zone = dough::worldPosition(node("panDropZone"));
        g_.drag(tool, {zone.x, zone.y + probeBelow * step()->ratioMin});
        if (node(tool)->getTag() != dough::kUsed) return fail(tool + " did not reach the pan");
        return true;
    }

    bool tapKnob() {
        if (!waitArmed("stoveKnob")) return false;
        g_.tap("stoveKnob");
        if (node("stoveKnob")->getTag() != dough::kUsed) return fail("the stove knob did not turn");
        return true;
    }

    // Picks up the empty strainer, scoops ball `ball` and, finger still
    // down, brings it over the serving plate.
    bool liftAndDeliver(int ball) {
        if (!waitArmed("strainer")) return false;
        Arancini_Level6* s = step();
        const dough::Pilot& p = g_.pilot();
        const int before = s->deliveredCount();
        p.press(dough::worldCentre(node("strainer")));
        p.frames(1);
        const eng::Vec2 spot = world(s->scoopSpot.at(std::size_t(ball)));
        p.move(spot);
        p.frames(1);
        if (s->fryingBall.at(std::size_t(ball))->getTag() != Arancini_Level6::kLiftedTag)
            return fail("ball " + std::to_string(ball) + " was not lifted");
        if (!g_.waitUntil([&] { return dough::inputOn(s); }, 2.0, "input after the lift")) return false;
        // Holding a ball, the probe sits left of and below the finger.
        const eng::Vec2 zone = dough::worldPosition(node("plateDropZone"));
        const eng::Vec2 target{zone.x + 130.f * s->ratioMin, zone.y + 45.f * s->ratioMin};
        p.move(target);
        p.frames(1);
        p.release(target);
        p.frames(1);
        if (s->deliveredCount() != before + 1) return fail("ball " + std::to_string(ball) + " was not delivered");
        return true;
    }

    // The turns in order: 1 oil, 2 stove on, 3 breaded balls, 5 strainer
    // (three balls), 6 stove off.
    bool playTurn(int turn) {
        switch (turn) {
            case Arancini_Level6::kOilTurn:
                say("frying: oil");
                return carryOntoPan("oilBottle", 0.f);
            case Arancini_Level6::kStoveOnTurn:
                say("frying: stove on");
                return tapKnob();
            case Arancini_Level6::kBallsTurn:
                say("frying: breaded balls");
                return carryOntoPan("breadedPlate", 50.f);
            case Arancini_Level6::kStrainerTurn:
                say("frying: strainer");
                for (int ball = 0; ball < Arancini_Level6::kBallCount; ++ball) {
                    if (!liftAndDeliver(ball)) return false;
                }
                return true;
            case Arancini_Level6::kStoveOffTurn:
                say("frying: stove off");
                return tapKnob();
            default:
                return false;
        }
    }
    static constexpr int kTurnOrder[] = {1, 2, 3, 5, 6};

    bool tapNext() {
        say("frying: next");
        return g_.tapNext();
    }

    bool play() {
        for (int turn : kTurnOrder) {
            if (!playTurn(turn)) return false;
        }
        return tapNext();
    }

private:
    steps::Gestures g_;
};

}  // namespace frying

// A running rice boiling step at a chosen screen size, with fast-forward to a
// turn through the same gestures a player (and the autopilot) uses.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/autopilot/playbooks/arancini_level1.h"
#include "engine/audio.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "step_fixture.h"

class RiceFixture : public StepFixture<Arancini_Level1> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kWaterTurn = 1, kStoveOnTurn = 2, kRiceTurn = 3, kBoilTurn = 4, kStoveOffTurn = 5, kDoneTurn = 6 };

    explicit RiceFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    ricepot::Playbook playbook() {
        return ricepot::Playbook(pilot());
    }

    // Board presentation, then the recipe card closed at once: returns in the
    // frame of the close signal.
    void throughCard() {
        framesUntil([&] { return dialogAt(recipetest::kCardZ) != nullptr; }, 7.0);
        closeCard();
    }

    // The target HandIndication arms in `turn`.
    eng::Node* turnTarget(int turn) const {
        switch (turn) {
            case Turn::kWaterTurn: return step->waterJug;
            case Turn::kStoveOnTurn:
            case Turn::kStoveOffTurn: return step->stoveKnob;
            case Turn::kRiceTurn: return step->riceBowl;
            default: return nullptr;
        }
    }

    // Plays the turns before `turn`; returns once its target is armed and
    // input is on.
    void reachTurn(int turn) {
        throughCard();
        ricepot::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* target = turnTarget(turn);
        ASSERT_NE(target, nullptr);
        framesUntil([&] { return target->getTag() == recipetest::armedTag && inputOn(); }, 20.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(target->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // The layer point of the knob's centre (the knob lies in the stove's
    // space).
    eng::Vec2 knobPoint() const {
        return step->stove->convertToWorldSpace(step->stoveKnob->getPosition());
    }
    void tapKnob() { tap(knobPoint()); }

    // Press on a tool and bring it onto the pan (the probes sit under the
    // finger); returns in the frame of the move, finger still down.
    void carryOntoPan(eng::Node* tool) {
        press(tool->getPosition());
        frames(1);
        move(step->dropZone->getPosition());
        frames(1);
    }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
    // Host calls of `method`, whatever their arguments.
    long hostCount(const std::string& method) const {
        long n = 0;
        for (const std::string& call : traced("host")) {
            n += call.compare(0, method.size(), method) == 0 &&
                 (call.size() == method.size() || !std::isalnum(static_cast<unsigned char>(call[method.size()])));
        }
        return n;
    }
    // Particle systems of that name directly under `node`.
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
};

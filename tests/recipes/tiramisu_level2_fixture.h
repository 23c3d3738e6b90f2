// A running mascarpone cream step at a chosen screen size, with fast-forward
// to a turn through the same gestures a player (and the autopilot) uses.
#pragma once

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level2.h"

class CreamFixture : public StepFixture<Tiramisu_Level2> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kSugarTurn = 1, kMascarponeTurn = 2, kFirstStirTurn = 3, kPourTurn = 4, kSecondStirTurn = 5 };

    explicit CreamFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    cream::Playbook playbook() {
        return cream::Playbook(pilot());
    }

    // The build step opened the recipe card; it closes at once. Returns in
    // the frame that consumed the close signal.
    void throughCard() { closeCard(); }

    // The tool HandIndication arms in `turn`.
    eng::Sprite* turnTool(int turn) const {
        switch (turn) {
            case Turn::kSugarTurn:
                return step->sugarSpoon;
            case Turn::kMascarponeTurn:
                return step->mascarponeSpoon;
            case Turn::kFirstStirTurn:
            case Turn::kSecondStirTurn:
                return step->stirSpoon;
            case Turn::kPourTurn:
                return step->pourBowl;
            default:
                return nullptr;
        }
    }

    // Waits until `tool` is armed and input is on.
    void waitArmed(eng::Node* tool, double limit = 20.0) {
        framesUntil([&] { return tool->getTag() == recipetest::armedTag && inputOn(); }, limit);
        ASSERT_EQ(tool->getTag(), recipetest::armedTag) << tool->getName();
        ASSERT_TRUE(inputOn());
    }

    // Plays the turns before `turn`; returns once its tool is armed and input
    // is on.
    void reachTurn(int turn) {
        throughCard();
        cream::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* tool = turnTool(turn);
        ASSERT_NE(tool, nullptr);
        waitArmed(tool);
        ASSERT_EQ(step->toolIndex, turn);
    }

    // Presses on the tool (no release); one frame.
    void pressOn(const eng::Node* tool) {
        press(dough::worldCentre(tool));
        frames(1);
    }
    // Once the spoon is armed, a tap on it (the scoop); then waits until it
    // is armed again.
    void scoopWith(eng::Sprite* spoon) {
        waitArmed(spoon);
        tap(dough::worldCentre(spoon));
        ASSERT_EQ(int(spoon->getOpacity()), 254) << "no scoop";
        waitArmed(spoon);
    }
    // The finger that puts the spoon probe on the drop zone's centre, for a
    // tool whose probe sits `offset` from the finger.
    eng::Vec2 fingerOnZone(eng::Vec2 offset) const { return step->dropZone->getBoundingBox().center() - offset; }
    static eng::Vec2 spoonOffset(const Tiramisu_Level2* s) { return {-80.f * s->ratioX, -80.f * s->ratioMin}; }
    static eng::Vec2 stirOffset(const Tiramisu_Level2* s) { return {-135.f * s->ratioX, -115.f * s->ratioMin}; }
    // The finger that puts the stirring probe on the zone, with a small
    // wiggle so each move is a new point.
    eng::Vec2 overStirZone(int wiggle = 0) const {
        const eng::Vec2 ring[4] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
        return step->stirZone->getBoundingBox().center() - stirOffset(step) + ring[wiggle % 4];
    }
    eng::Vec2 offStirZone() const { return step->s(120, 950); }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
    // Particle systems of that name directly under `node`.
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
};

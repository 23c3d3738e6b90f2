// A running seasoning and mixing step at a chosen screen size, with
// fast-forward to a turn through the same gestures a player (and the
// autopilot) uses.
#pragma once

#include <algorithm>
#include <string>

#include "host/autopilot/playbooks/arancini_level2.h"
#include "engine/audio.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "step_fixture.h"

class MixingFixture : public StepFixture<Arancini_Level2> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kSaltTurn = 1, kPepperTurn = 2, kParmesanTurn = 3, kBasilTurn = 4, kStirTurn = 5, kDoneTurn = 6 };

    explicit MixingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    mixing::Playbook playbook() { return mixing::Playbook(pilot()); }

    // The build step opened the recipe card; close it at once. Returns in
    // the frame that consumed the close signal.
    void throughCard() { closeCard(); }

    // The tool the player carries in `turn`.
    eng::Sprite* turnTool(int turn) const {
        switch (turn) {
            case Turn::kSaltTurn: return step->saltShaker;
            case Turn::kPepperTurn: return step->pepperShaker;
            case Turn::kParmesanTurn:
            case Turn::kBasilTurn: return step->cheesePlate;
            case Turn::kStirTurn: return step->stirSpoon;
            default: return nullptr;
        }
    }

    // Plays the turns before `turn`; returns once its tool is armed and
    // input is on.
    void reachTurn(int turn) {
        throughCard();
        mixing::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* tool = turnTool(turn);
        ASSERT_NE(tool, nullptr);
        framesUntil([&] { return step->toolIndex == turn && tool->getTag() == recipetest::armedTag && inputOn(); },
                    20.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(tool->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // Picks the spoon up in the stirring turn and puts its probe on the
    // plate's centre with the first stroke; returns the finger point that
    // keeps the probe there (the finger stays down).
    eng::Vec2 pickSpoonOverPlate() {
        press(step->stirSpoon->getPosition());
        frames(1);
        const eng::Vec2 finger = step->mixingPlate->getPosition() - step->spoonTool.probeOffset;
        return finger;
    }
    // `n` strokes over the plate, alternating a little around `finger` so
    // every stroke is a real move; no frame runs between them.
    void strokes(eng::Vec2 finger, int n) {
        for (int i = 0; i < n; ++i) move(finger + eng::Vec2{i % 2 ? 2.f : -2.f, 0.f});
    }

    // A stopwatch in whole frames, started at the event that begins a
    // stretch (a hit or a release, dispatched between frames); at(t) runs
    // frames until t seconds of game time have passed since.
    void startClock() { clockFrames_ = 0; }
    void at(double t) {
        const int target = framesOf(t);
        while (clockFrames_ < target) {
            frames(1);
            ++clockFrames_;
        }
    }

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

private:
    int clockFrames_ = 0;
};

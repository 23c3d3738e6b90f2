// The rolling step running at a chosen screen size, with shortcuts to its
// turns through the same gestures a player uses.
#pragma once

#include <string>
#include <vector>

#include "host/autopilot/playbooks/dough.h"
#include "engine/audio.h"
#include "recipes/pizza/Pizza_Level2.h"
#include "host/autopilot/playbooks/rolling.h"
#include "step_fixture.h"

// The step's turns by their toolIndex numbers.
enum RollingTurn : int { kDustingTurn = 1, kDoughDropTurn = 2, kRollingTurn = 3, kToPlateTurn = 4 };

class RollingFixture : public StepFixture<Pizza_Level2> {
protected:
    explicit RollingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    rolling::Playbook playbook() {
        return rolling::Playbook(pilot());
    }

    // The card closed, then the automatic dusting and dough drop, until the
    // pin is armed and input is on.
    void reachRolling() {
        closeCard();
        framesUntil([&] { return step->rollingPin->getTag() == recipetest::armedTag && inputOn(); }, 20.0);
        ASSERT_EQ(step->toolIndex, kRollingTurn);
        ASSERT_TRUE(inputOn());
    }
    // Rolled flat, until the base is armed over the plate.
    void reachPlate() {
        reachRolling();
        rolling::Playbook book = playbook();
        ASSERT_TRUE(book.roll()) << book.failure();
        framesUntil([&] { return step->rolledDough->getTag() == recipetest::armedTag && inputOn(); }, 5.0);
        ASSERT_EQ(step->toolIndex, kToPlateTurn);
        ASSERT_TRUE(inputOn());
    }

    void pickPin() {
        press(step->rollingPin->getPosition());
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
    // Finger positions that put the pin on the rolling area (wiggling so
    // every move is a real move) and far from it.
    eng::Vec2 over(int i = 0) const {
        return step->dropZone->getPosition() + eng::Vec2{(i % 2 == 0) ? 3.f : -3.f, 0.f};
    }
    eng::Vec2 off() const { return step->s(650, 150); }
    // The sprite being rolled.
    eng::Sprite* worked() const {
        return step->rolledDough->isVisible() ? step->rolledDough : step->stageOneDough;
    }
    // Audio commands given since `from` (an index into the audio log).
    std::vector<std::string> audioSince(std::size_t from) const {
        const auto all = eng::Audio::instance().callNames();
        return {all.begin() + long(std::min(from, all.size())), all.end()};
    }
    static std::size_t audioMark() { return eng::Audio::instance().calls().size(); }
};

// The eggs and sugar step running at a chosen screen size, with shortcuts to
// its turns through the same gestures a player uses.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level1.h"

// The step's turns by their toolIndex numbers.
enum EggsTurn : int { kEggTurn = 1, kSugarTurn = 2, kStirTurn = 3 };

class TiramisuEggsFixture : public StepFixture<Tiramisu_Level1> {
protected:
    explicit TiramisuEggsFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    tiramisu1::Playbook playbook() {
        return tiramisu1::Playbook(pilot());
    }

    // Board presentation, then the recipe card closed as soon as it shows;
    // returns in the frame that consumed the close signal.
    void throughCard() {
        framesUntil([&] { return dialogAt(recipetest::kCardZ) != nullptr; }, 7.0);
        closeCard();
    }

    // The tool HandIndication arms in `turn`.
    eng::Node* turnTool(int turn) const {
        switch (turn) {
            case kEggTurn: return step->eggSeparator;
            case kSugarTurn: return step->sugarSpoon;
            case kStirTurn: return step->stirSpoon;
            default: return nullptr;
        }
    }

    // Plays the turns before `turn`; returns once the turn's tool is armed
    // and input is on.
    void reachTurn(int turn) {
        throughCard();
        tiramisu1::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* tool = turnTool(turn);
        ASSERT_NE(tool, nullptr);
        framesUntil([&] { return tool->getTag() == recipetest::armedTag && inputOn(); }, 20.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(tool->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // Where the finger goes to bring a probe that sits `offset` off the
    // finger onto `target`.
    static eng::Vec2 fingerFor(eng::Vec2 target, eng::Vec2 offset) { return target - offset; }
    eng::Vec2 zoneCentre() const { return step->dropZone->getBoundingBox().center(); }

    // Audio commands given since `from` (an index into the audio log).
    static std::size_t audioMark() { return eng::Audio::instance().calls().size(); }
    std::vector<std::string> audioSince(std::size_t from) const {
        const auto all = eng::Audio::instance().callNames();
        return {all.begin() + long(std::min(from, all.size())), all.end()};
    }
    long soundsSince(std::size_t traceFrom, const std::string& file) const {
        const auto all = traced("sound");
        long n = 0;
        for (std::size_t i = traceFrom; i < all.size(); ++i) n += all[i] == file;
        return n;
    }
    std::size_t soundMark() const { return traced("sound").size(); }

    // The children of `root` named `name` (with `deep`, anywhere under it).
    static long countNamed(const eng::Node* root, const std::string& name, bool deep = false) {
        long n = 0;
        for (const eng::Node* child : root->getChildren()) {
            n += child->getName() == name;
            if (deep) n += countNamed(child, name, true);
        }
        return n;
    }
};

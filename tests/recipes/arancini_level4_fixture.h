// A running egg dip step at a chosen screen size, with fast-forward to a turn
// through the same gestures a player (and the autopilot) uses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/autopilot/playbooks/arancini_level4.h"
#include "engine/audio.h"
#include "recipes/arancini/Arancini_Level4.h"
#include "step_fixture.h"
#include "test_helpers.h"

using recipetest::expectNear;

class EggDipFixture : public StepFixture<Arancini_Level4> {
protected:
    // The turns by their toolIndex numbers.
    enum Turn : int { kEggTurn = 1, kWhiskTurn = 2, kDipTurn = 3 };

    explicit EggDipFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    eggdip::Playbook playbook() { return eggdip::Playbook(pilot()); }

    // The node whose tag arms `turn`.
    eng::Node* turnTarget(int turn) const {
        switch (turn) {
            case Turn::kEggTurn: return step->eggPlate;
            case Turn::kWhiskTurn: return step->whisk;
            case Turn::kDipTurn: return step->leftPlate;
            default: return nullptr;
        }
    }

    // Closes the card and plays the turns before `turn`; returns once the
    // turn's target is armed, at rest, and input is on.
    void reachTurn(int turn) {
        closeCard();
        eggdip::Playbook book = playbook();
        if (turn > Turn::kEggTurn) {
            for (int n = 1; n <= eggdip::kEggs; ++n) ASSERT_TRUE(book.crackEgg(n)) << book.failure();
        }
        if (turn > Turn::kWhiskTurn) {
            ASSERT_TRUE(book.whisk()) << book.failure();
        }
        eng::Node* target = turnTarget(turn);
        ASSERT_NE(target, nullptr);
        framesUntil(
            [&] {
                return step->toolIndex == turn && target->getTag() == recipetest::armedTag && inputOn() &&
                       target->getNumberOfRunningActions() == 0;
            },
            20.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(target->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // Layer and world points agree (the layer sits at the origin).
    eng::Vec2 zoneCentre() const { return step->dropZone->getPosition(); }
    eng::Vec2 eggPoint(int n) const { return eggdip::Playbook::onScreen(dough::worldCentre(step->plateEgg[n])); }
    eng::Vec2 ballPoint(int n) const { return dough::worldCentre(step->dipBall[n]); }

    // One move a frame, `n` frames, in a small circle around `around`.
    void strokes(int n, eng::Vec2 around) {
        const eng::Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        for (int i = 0; i < n; ++i) {
            move(around + ring[i % 4]);
            frames(1);
        }
    }
    // A finger point inside the whisk's box at which the whisk meets the
    // zone.
    eng::Vec2 whiskingPoint() const { return {380.f * step->ratioX, 490.f * step->ratioMin}; }
    bool whiskOverZone() const {
        return step->whisk->getBoundingBox().intersectsRect(step->dropZone->getBoundingBox());
    }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    static std::string picture(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->pictureName() : std::string();
    }
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
};

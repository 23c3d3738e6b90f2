// A running tray layering step at a chosen screen size, with fast-forward to
// a turn through the same gestures a player (and the autopilot) uses, and
// the finger positions that put the spoon's or a biscuit's probe on a zone.
#pragma once

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level4.h"

class LayeringFixture : public StepFixture<Tiramisu_Level4> {
protected:
    explicit LayeringFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    layering::Playbook playbook() {
        return layering::Playbook(pilot());
    }

    // Plays the turns before `turn` (the card closed at once); returns once
    // the turn's first hint is up and input is on.
    void reachTurn(int turn) {
        closeCard();
        layering::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        framesUntil([&] { return step->toolIndex == turn && inputOn() && step->hintHand()->isVisible(); });
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_TRUE(inputOn());
    }

    // Waits until the spoon is armed and input is on.
    void waitSpoonArmed() {
        framesUntil([&] { return step->creamSpoon->getTag() == recipetest::armedTag && inputOn(); });
        ASSERT_EQ(step->creamSpoon->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }
    void pressOn(const eng::Node* node) {
        press(dough::worldCentre(node));
        frames(1);
    }
    // A cream turn reached: scoops, then waits for the hint again.
    void scoop() {
        waitSpoonArmed();
        tap(dough::worldCentre(step->creamSpoon));
        ASSERT_EQ(int(step->creamSpoon->getOpacity()), 254) << "no scoop";
        waitSpoonArmed();
    }
    // Scoops and drops the spoonful (finger still down; the drop happened).
    void scoopAndDrop() {
        scoop();
        pressOn(step->creamSpoon);
        move(fingerPutting(step->dropZone));
        frames(1);
        ASSERT_EQ(step->creamOnTray, 1) << "no drop";
        release(fingerPutting(step->dropZone));
        frames(1);
    }
    // Scoops, drops and picks the spoon up again for spreading.
    void readyToSpread() {
        scoopAndDrop();
        waitSpoonArmed();
        pressOn(step->creamSpoon);
        ASSERT_EQ(step->dragging, 1);
    }

    eng::Vec2 spoonOffset() const { return {-120.f * step->ratioX, -105.f * step->ratioMin}; }
    // The finger that puts the spoon's probe on the zone's centre; `wiggle`
    // makes each move a new point.
    eng::Vec2 fingerPutting(const eng::Node* zone, int wiggle = 0) const {
        const eng::Vec2 ring[4] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
        return zone->getBoundingBox().center() - spoonOffset() + ring[wiggle % 4];
    }
    // One rubbing move a frame over the tray, `n` times.
    void rub(int n) {
        for (int i = 0; i < n; ++i) {
            move(fingerPutting(step->stirZone, i));
            frames(1);
        }
    }
    eng::Vec2 offTheTray() const { return step->s(700, 100); }

    int blobOpacity(int layer) const { return step->creamBlob[layer - 1]->getOpacity(); }
    int layerOpacity(int layer) const { return step->spreadLayer[layer - 1]->getOpacity(); }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    static void expectAt(const eng::Node* node, eng::Vec2 at) {
        EXPECT_NEAR(node->getPosition().x, at.x, 0.01f) << node->getName();
        EXPECT_NEAR(node->getPosition().y, at.y, 0.01f) << node->getName();
    }
};

// A running bread crumb step at a chosen screen size, with the player's
// gestures of its playbook and fast-forward to the ball turn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/autopilot/playbooks/arancini_level5.h"
#include "engine/audio.h"
#include "recipes/arancini/Arancini_Level5.h"
#include "step_fixture.h"
#include "test_helpers.h"

// The step's one turn, by its toolIndex number.
inline constexpr int kBallTurn = 1;

using recipetest::expectNear;

class CrumbFixture : public StepFixture<Arancini_Level5> {
protected:
    explicit CrumbFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    crumbs::Playbook playbook() { return crumbs::Playbook(pilot()); }

    // Closes the card; returns once the first plate is in and input is on.
    void reachBalls() {
        closeCard();
        framesUntil([&] {
            return step->toolIndex == kBallTurn && inputOn() &&
                   step->dippedPlate->getNumberOfRunningActions() == 0;
        });
        ASSERT_EQ(step->toolIndex, kBallTurn);
        ASSERT_TRUE(inputOn());
    }

    // Layer and world points agree (the layer sits at the origin).
    eng::Vec2 zoneCentre() const { return dough::worldCentre(step->dropZone); }
    eng::Vec2 ballPoint(int n) const { return dough::worldCentre(step->riceBall[n]); }
    // A point of the rolling box where the probe meets the zone.
    eng::Vec2 rollingPoint() const { return zoneCentre(); }
    int coat(int n) const { return int(step->crumbCoat[n]->getOpacity()); }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    static int childrenNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
};

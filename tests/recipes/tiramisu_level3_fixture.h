// A running biscuit soaking step at a chosen screen size, with the touches a
// player makes on it and shortcuts through the playbook's gestures.
#pragma once

#include <string>

#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level3.h"
#include "test_helpers.h"

// The step's one turn, by its toolIndex number.
inline constexpr int kBiscuitTurn = 1;

using recipetest::expectNear;

class SoakingFixture : public StepFixture<Tiramisu_Level3> {
protected:
    explicit SoakingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    soaking::Playbook playbook() {
        return soaking::Playbook(pilot());
    }

    // The build step opened the recipe card; it closes at once, and the
    // biscuits come in. Returns once input is on for the first pick.
    void reachChoosing() {
        closeCard();
        framesUntil([&] { return step->toolIndex == kBiscuitTurn && inputOn(); }, 5.0);
        ASSERT_EQ(step->toolIndex, kBiscuitTurn);
        ASSERT_TRUE(inputOn());
    }

    // Lays biscuits 7, 6, ... (`count` of them) the way the playbook does.
    void layBiscuits(int count) {
        soaking::Playbook book = playbook();
        ASSERT_TRUE(book.soakAll(count)) << book.failure();
    }

    eng::Sprite* biscuit(int i) const { return step->biscuit[i]; }
    eng::Sprite* hand() const { return step->handPointer[1]; }
    static eng::Vec2 centre(const eng::Node* node) { return dough::worldCentre(node); }

    // Presses on a point, or on a biscuit's centre; one frame.
    void pressAt(eng::Vec2 at) {
        press(at);
        frames(1);
    }
    void pressOn(int i) { pressAt(centre(biscuit(i))); }
    void moveFinger(eng::Vec2 at) {
        move(at);
        frames(1);
    }
    void releaseAt(eng::Vec2 at) {
        release(at);
        frames(1);
    }

    // Fresh biscuit i picked and carried into the coffee (the dip starts).
    void dipBiscuit(int i) {
        pressOn(i);
        ASSERT_EQ(step->dragging, 1) << "biscuit " << i << " not picked";
        moveFinger(centre(step->dropZone));
        ASSERT_EQ(biscuit(i)->getTag(), recipetest::usedTag) << "biscuit " << i << " not dipped";
        releaseAt(centre(step->dropZone));
    }
    // Waits for the end of the dip (the soaked biscuit may be picked).
    void waitSoaked(int i) {
        framesUntil([&] { return biscuit(i)->getNumberOfRunningActions() == 0 && inputOn(); }, 5.0);
        ASSERT_TRUE(inputOn());
    }
    // The soaked biscuit i picked and laid on the right plate.
    void layBiscuit(int i) {
        pressOn(i);
        ASSERT_EQ(step->dragging, 1) << "soaked biscuit " << i << " not picked";
        moveFinger(centre(step->rightPlate));
        ASSERT_EQ(biscuit(i)->getTag(), soaking::kLaidTag) << "biscuit " << i << " not laid";
        releaseAt(centre(step->rightPlate));
    }


    long praiseCount() const { return recipetest::praiseCount(traced("sound")); }
};

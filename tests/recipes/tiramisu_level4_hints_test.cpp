// The pointing hand of every moment of the tray layering step: over the
// spoon at rest and beside the tray, over the tray while the spoon is
// carried (a sway while spreading), over the biscuit plate, and over the
// tray while a biscuit is carried.
#include <gtest/gtest.h>

#include <string>

#include "test_helpers.h"
#include "tiramisu_level4_fixture.h"

using namespace eng;

namespace {

class LayeringHints : public LayeringFixture {
protected:
    void expectHint(eng::Vec2 at, float rotation, bool sway, const std::string& what) {
        recipetest::expectHint(recipetest::hintSpot(step->hintHand(), [this] { frames(1); }), step->t(at.x, at.y),
                               rotation, sway, step->ratioX, what);
    }
};

TEST_F(LayeringHints, CreamTurn) {
    reachTurn(1);
    expectHint({235, 850}, 210, false, "spoon at rest");
    scoop();
    pressOn(step->creamSpoon);
    ASSERT_EQ(step->dragging, 1);
    expectHint({405, 520}, 210, false, "loaded spoon carried");
    move(fingerPutting(step->dropZone));
    frames(1);
    ASSERT_EQ(step->creamOnTray, 1);
    release(fingerPutting(step->dropZone));
    frames(1);
    waitSpoonArmed();
    expectHint({550, 530}, 210, false, "spoon beside the tray");
    pressOn(step->creamSpoon);
    ASSERT_EQ(step->dragging, 1);
    expectHint({405, 560}, 210, true, "spoon carried to spread");
}

TEST_F(LayeringHints, BiscuitTurns) {
    struct Row {
        int turn;
        int biscuit;  // one of the turn's armed plate biscuits
        eng::Vec2 carried;
    };
    const Row rows[] = {{2, 4, {405, 520}}, {4, 0, {384, 750}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        expectHint({635, 900}, 230, false, "over the plate");
        const eng::Vec2 on = dough::worldCentre(step->plateBiscuits[row.biscuit]);
        press(on);
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        expectHint(row.carried, 210, false, "biscuit carried");
        release(on);
        framesUntil([&] { return inputOn(); }, 1.0);
        expectHint({635, 900}, 230, false, "after a release");
    }
}

}  // namespace

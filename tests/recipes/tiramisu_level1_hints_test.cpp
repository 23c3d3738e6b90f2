// The pointing hand of every turn of the eggs and sugar step: where it bobs
// when the turn's tool is armed, and where it bobs over the target once the
// tool is picked up.
#include <gtest/gtest.h>

#include <string>

#include "test_helpers.h"
#include "tiramisu_level1_fixture.h"

using namespace eng;

namespace {

class TiramisuHints : public TiramisuEggsFixture {
protected:
    recipetest::HintSpot hint() {
        return recipetest::hintSpot(step->handPointer[1], [this] { frames(1); });
    }
    void pickUp(int turn) {
        switch (turn) {
            case Tiramisu_Level1::kEggTurn:
                press(worldCenter(step->bowlEgg[1]));
                break;
            case Tiramisu_Level1::kSugarTurn:
                tapNode(step->sugarSpoon);
                framesUntil([&] { return step->sugarSpoon->getTag() == recipe::armedTag && inputOn(); }, 3.0);
                press(worldCenter(step->sugarSpoon));
                break;
            default:
                press(worldCenter(step->stirSpoon));
                break;
        }
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
};

TEST_F(TiramisuHints, EveryTurnPointsAtItsToolThenAtItsTarget) {
    struct Row {
        int turn;
        Vec2 armed;  // t() of the hint at the armed tool
        Vec2 carried;
        float carriedRotation;
    };
    const Row rows[] = {
        {Tiramisu_Level1::kEggTurn, {630, 910}, {384, 800}, 210},
        {Tiramisu_Level1::kSugarTurn, {650, 900}, {384, 670}, 210},
        {Tiramisu_Level1::kStirTurn, {335, 660}, {325, 460}, 180},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        recipetest::expectHint(hint(), step->t(row.armed.x, row.armed.y), 210.f, false, step->ratioX, "armed");
        pickUp(row.turn);
        recipetest::expectHint(hint(), step->t(row.carried.x, row.carried.y), row.carriedRotation, false,
                               step->ratioX, "carried");
    }
}

}  // namespace

// The pointing hand of every turn of the mascarpone cream step: where it
// bobs when the turn's tool is armed, and where it bobs over the target once
// the tool is picked up.
#include <gtest/gtest.h>

#include <string>

#include "test_helpers.h"
#include "tiramisu_level2_fixture.h"

using namespace eng;

namespace {

class CreamHints : public CreamFixture {};

TEST_F(CreamHints, EveryTurnPointsAtItsToolThenAtItsTarget) {
    const recipetest::TurnHint rows[] = {
        {Turn::kSugarTurn, {650, 900}, {384, 800}, 210},     {Turn::kMascarponeTurn, {650, 900}, {384, 670}, 210},
        {Turn::kFirstStirTurn, {335, 660}, {325, 460}, 180}, {Turn::kPourTurn, {180, 900}, {384, 750}, 210},
        {Turn::kSecondStirTurn, {335, 660}, {325, 460}, 180},
    };
    for (const recipetest::TurnHint& row : rows) {
        expectTurnHint(row, [&] { reachTurn(row.turn); },
                       [&] {
                           Sprite* tool = turnTool(row.turn);
                           if (row.turn == Turn::kSugarTurn || row.turn == Turn::kMascarponeTurn) scoopWith(tool);
                           pressOn(tool);
                           ASSERT_EQ(step->dragging, 1);
                       });
    }
}

}  // namespace

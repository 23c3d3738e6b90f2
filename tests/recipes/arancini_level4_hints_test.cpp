// The egg dip step's pointing hand at every moment, by place, rotation and
// bob, on a wide screen where s(), m() and ratioMin points part ways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arancini_level4_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class EggDipHints : public EggDipFixture {
protected:
    EggDipHints() : EggDipFixture({1200, 1024}) {}
    void expectHint(Vec2 at, const std::string& what, float rotation = 210.f) {
        recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], [this] { frames(1); }), at, rotation, false,
                               step->ratioX, what);
    }
    void waitInput() { framesUntil([&] { return inputOn(); }, 5.0); }
};

TEST_F(EggDipHints, EveryMomentOfTheStep) {
    reachTurn(Turn::kEggTurn);
    expectHint(step->m(613, 697), "eggs armed");
    press(eggPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    // The egg's pick-up names no rotation for the hand.
    expectHint(step->s(370, 513), "egg carried", std::nanf(""));
    release(eggPoint(1));
    frames(1);

    TearDown();
    SetUp();
    reachTurn(Turn::kWhiskTurn);
    expectHint(step->m(428, 572), "whisk armed");

    TearDown();
    SetUp();
    reachTurn(Turn::kDipTurn);
    expectHint(step->m(145, 730), "balls armed");
    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    expectHint(step->m(363, 559), "plain ball carried");
    move(zoneCentre());
    frames(1);
    ASSERT_TRUE(step->ballDipped);
    release(zoneCentre());
    framesUntil([&] { return step->dipBall[1]->isVisible() && inputOn(); }, 5.0);
    framesUntil([&] { return step->rightPlate->getNumberOfRunningActions() == 0; }, 5.0);
    expectHint(step->m(362, 590), "dipped ball waiting");
    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    expectHint(step->m(610, 681), "dipped ball carried");
}

}  // namespace

// The rice boiling step by the clock, on a wide screen: the jug's and the
// bowl's entries in frames with their voices 0.25 s in, every hint by place,
// rotation and bob, and the bowl's way back after its pour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "arancini_level1_fixture.h"
#include "test_helpers.h"

using namespace eng;
using recipetest::expectNear;

namespace {

class RiceClock : public RiceFixture {
protected:
    RiceClock() : RiceFixture({1200, 1024}) {}
};

TEST_F(RiceClock, EntriesVoicesAndHints) {
    recipetest::VoiceClock clock{step->background, [this] { frames(1); }};
    const auto tick = [&] { clock.tick(); };
    ricepot::Playbook book = playbook();
    throughCard();
    // The jug: 0.75 s, its voice 0.25 s in, the hint over it.
    EXPECT_EQ(recipetest::slideFrames(step->waterJug, step->t(655, 750), tick), framesOf(0.75));
    EXPECT_EQ(clock.voiceDelay("add water in pot.mp3"), framesOf(0.25));
    framesUntil([&] { return inputOn(); }, 2.0);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), step->t(620, 950), 210.f, false,
                           step->ratioX, "at the jug");
    ASSERT_TRUE(book.playTurn(Turn::kWaterTurn)) << book.failure();
    framesUntil([&] { return step->toolIndex == Turn::kStoveOnTurn && inputOn(); }, 10.0);
    // The knob's tap hand stands still at its point.
    const recipetest::HintSpot knob = recipetest::hintSpot(step->tapHand.hand, tick);
    expectNear(knob.centre, step->t(444, 202), "knob hint", 0.01f);
    expectNear(knob.swing, {0, 0}, "standing still", 0.01f);
    EXPECT_FLOAT_EQ(knob.rotation, 0.f);
    ASSERT_TRUE(book.playTurn(Turn::kStoveOnTurn)) << book.failure();
    // The bowl: 0.7 s, its voice 0.25 s in, the hint over it.
    clock.restart();
    while (step->toolIndex != Turn::kRiceTurn && clock.frames < 100000) tick();
    EXPECT_EQ(recipetest::slideFrames(step->riceBowl, step->t(630, 700), tick), framesOf(0.7));
    EXPECT_EQ(clock.voiceDelay("add rice.mp3"), framesOf(0.25));
    framesUntil([&] { return inputOn(); }, 2.0);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), step->t(630, 845), 210.f, false,
                           step->ratioX, "at the bowl");
}

// After its pour the bowl scales back over 0.5 s from 5.25 s, goes home in
// 0.5 s and off the table in 0.5 s: in frames from the drop.
TEST_F(RiceClock, TheBowlsWayBack) {
    reachTurn(Turn::kRiceTurn);
    const Vec2 anchor = step->riceBowl->getPosition();
    carryOntoPan(step->riceBowl);
    ASSERT_EQ(step->riceBowl->getTag(), recipetest::usedTag);
    int rescaled = -1, home = -1, gone = -1;
    const Vec2 away{1000.f * step->ratioX, anchor.y};
    const auto at = [this](Vec2 p) {
        return std::abs(step->riceBowl->getPositionX() - p.x) < 0.01f &&
               std::abs(step->riceBowl->getPositionY() - p.y) < 0.01f;
    };
    for (int f = 2; f <= framesOf(8.0); ++f) {
        frames(1);
        if (rescaled < 0 && step->riceBowl->getScaleY() == step->ratioMin) rescaled = f;
        if (home < 0 && rescaled > 0 && at(anchor)) home = f;
        if (gone < 0 && at(away)) gone = f;
    }
    EXPECT_EQ(rescaled, framesOf(0.75 + 4.5 + 0.5));
    EXPECT_EQ(home, framesOf(5.75 + 0.5));
    EXPECT_EQ(gone, framesOf(6.25 + 0.5));
}

}  // namespace

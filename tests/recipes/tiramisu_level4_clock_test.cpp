// The tray layering step by the clock: the spoonful's two fades, both
// started at the drop, and the biscuit plate's entry, in frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "test_helpers.h"
#include "tiramisu_level4_fixture.h"

namespace {

class LayeringClock : public LayeringFixture {};

// One fade over 3 s from 0.4 s, the other over 1.5 s from 0.5 s; while both
// run the later one sets the opacity, so the load is gone at 2 s, comes back
// as the first fade's value and is gone again at 3.4 s.
TEST_F(LayeringClock, TheSpoonfulsTwoFades) {
    reachTurn(1);
    scoop();
    pressOn(step->creamSpoon);
    move(fingerPutting(step->dropZone));
    ASSERT_EQ(step->creamOnTray, 1);
    release(fingerPutting(step->dropZone));
    const auto first = [](double t) { return 255.0 * std::clamp(1.0 - (t - 0.4) / 3.0, 0.0, 1.0); };
    const double from = first(0.5);
    const auto second = [from](double t) { return from * std::clamp(1.0 - (t - 0.5) / 1.5, 0.0, 1.0); };
    struct Sample {
        double at;
        double opacity;
    };
    const Sample samples[] = {
        {0.38, 255},          {0.45, first(0.45)},  {1.25, second(1.25)}, {1.9, second(1.9)},
        {2.5, first(2.5)},    {3.0, first(3.0)},    {3.45, 0},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        EXPECT_NEAR(double(step->spoonLoad->getOpacity()), s.opacity, 3.0);
    }
}

// The spoon after the drop, in frames: beside the tray at 0.25 s, tilted at
// 0.5 s with the cream's sound, upright again at 2.25 s, and 0.25 s later
// the burst and the spoon armed for the spreading, input on at 2.8 s.
TEST_F(LayeringClock, TheSpoonfulsDropByTheFrame) {
    reachTurn(1);
    scoop();
    pressOn(step->creamSpoon);
    clearTrace();
    move(fingerPutting(step->dropZone));
    eng::Sprite* spoon = step->creamSpoon;
    bool tilted = false;
    const std::vector<std::function<bool()>> events = {
        [&] { return step->creamOnTray == 1; },
        [&] { return spoon->getPosition() == step->t(525, 460); },
        [&] { return tilted = tilted || spoon->getRotation() == 15.f; },
        [&] { return count("sound", "buter.mp3") == 1; },
        [&] { return tilted && spoon->getRotation() == 0.f; },
        [&] { return particlesNamed(step->tray, "successBurst") == 1; },
        [&] { return spoon->getTag() == recipetest::armedTag; },
        [&] { return inputOn(); },
    };
    const std::vector<int> got = recipetest::firstFrames(events, [this] { frames(1); }, framesOf(4.0));
    const std::vector<int> want = {1,
                                   framesOf(0.25),
                                   framesOf(0.5),
                                   framesOf(0.5),
                                   framesOf(2.25),
                                   framesOf(2.5),
                                   framesOf(2.5),
                                   framesOf(2.8)};
    EXPECT_EQ(got, want);
}

TEST_F(LayeringClock, TheBiscuitPlateComesInOverThreeQuarters) {
    reachTurn(1);
    readyToSpread();
    rub(24);
    ASSERT_EQ(step->creamOnTray, 0);
    // The last rub's frame took the spoon's first step home.
    EXPECT_EQ(1 + recipetest::slideFrames(step->creamSpoon, step->t(235, 747), [this] { frames(1); }),
              framesOf(0.5));
    EXPECT_EQ(recipetest::slideFrames(step->biscuitPlate, step->t(635, 695), [this] { frames(1); }),
              framesOf(0.75));
}

// A lay gives the hint back 0.2 s later; the fourth lay of the turn brings
// the next turn 0.2 s later.
TEST_F(LayeringClock, TheHintAndTheNextTurnComeAFifthAfterALay) {
    reachTurn(2);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        framesUntil([&] { return inputOn(); }, 2.0);
        eng::Sprite* biscuit = step->plateBiscuits[std::size_t(4 + n)];
        press(dough::worldCentre(biscuit));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        move(step->stirZone->getBoundingBox().center());
        ASSERT_EQ(biscuit->getTag(), recipetest::usedTag);
        int after = 0;
        if (n < 3) {
            while (!step->hintHand()->isVisible() && after < 60) {
                frames(1);
                ++after;
            }
        } else {
            while (step->toolIndex == 2 && after < 60) {
                frames(1);
                ++after;
            }
        }
        EXPECT_EQ(after, framesOf(0.2));
        release(step->stirZone->getBoundingBox().center());
    }
}

}  // namespace

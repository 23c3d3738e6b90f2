// The stirring turn of the eggs and sugar step: five stages paced by a 3.5 s
// period that runs whether or not the player strokes, the mixture turning
// with each stroke, the sound and ripple gate, strokes off the bowl, a spoon
// let go mid-stirring, and the end of the stirring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/grid.h"
#include "tiramisu_level1_fixture.h"

using namespace eng;

namespace {

class TiramisuStir : public TiramisuEggsFixture {
protected:
    void SetUp() override {
        TiramisuEggsFixture::SetUp();
        reachTurn(kStirTurn);
    }

    void pickSpoon() {
        press(worldCenter(step->stirSpoon));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
    // A finger that puts the probe over the stirring zone; alternate calls
    // differ a little so every one is a real move.
    Vec2 over() {
        const Vec2 centre = fingerFor(step->stirZone->getBoundingBox().center(), step->stir.probeOffset);
        wiggle_ = !wiggle_;
        return centre + Vec2{wiggle_ ? 3.f : -3.f, 0.f};
    }
    Vec2 off() const { return step->s(700, 150); }
    void stroke(Vec2 at) {
        move(at);
        frames(1);
    }
    // Strokes over the zone, one a frame, for `seconds`.
    void stirFor(double seconds) {
        for (int i = 0; i < framesOf(seconds); ++i) stroke(over());
    }
    bool rippling() const { return step->mixtureGrid->getNumberOfRunningActions() > 0; }
    bool periodRunning() const { return step->background->getNumberOfRunningActions() > 0; }

    bool wiggle_ = false;
};

TEST_F(TiramisuStir, FiveStagesEachAtTheFirstStrokeAfterThePeriod) {
    struct Row {
        int stage;
        const char* picture;  // of the mixture once the stage is taken
        int mixtureOpacity;
        int whitesOpacity;
    };
    const Row rows[] = {
        {1, "tiramisu1_bowl_ani2.png", 0, 255},
        {2, "tiramisu1_bowl_ani2.png", 255, 0},
        {3, "tiramisu1_bowl_ani3.png", 255, 0},
        {4, "tiramisu1_bowl_ani4.png", 255, 0},
        {5, "tiramisu1_bowl_ani5.png", 255, 0},
    };
    pickSpoon();
    double firstTick = 0.0;
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        const int before = step->mixStage;
        const int took = framesUntil(
            [&] {
                stroke(over());
                return step->mixStage != before;
            },
            5.0);
        ASSERT_EQ(step->mixStage, r.stage);
        if (r.stage == 1) {
            EXPECT_LE(took, 1) << "the first stroke over the bowl takes the first tick";
            firstTick = now();
            EXPECT_FALSE(step->handPointer[1]->isVisible());
        } else {
            // Each tick waits for the first stroke after the period: with a
            // stroke every frame, the frame after it ends.
            EXPECT_NEAR(now() - firstTick, (3.5 + 1.0 / 60) * (r.stage - 1), 0.005);
        }
        EXPECT_EQ(step->mixtureSprite->pictureName(), r.picture);
        EXPECT_EQ(int(step->mixtureSprite->getOpacity()), r.mixtureOpacity);
        EXPECT_EQ(int(step->eggWhiteHeap->getOpacity()), r.whitesOpacity);
    }

    // The fifth tick ends the stirring in the same move.
    EXPECT_GE(now() - firstTick, 14.0 - 0.02);
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(rippling());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(Audio::instance().callNames().back(), "stopAllEffects");
    const int stage = step->mixStage;
    stroke(over());
    EXPECT_EQ(step->mixStage, stage) << "no move stirs once it is done";

    // The spoon leaves after a burst in the bowl; then the step is complete.
    const double ended = now();
    EXPECT_FALSE(step->nextButton->isEnabled());
    framesUntil([&] { return countNamed(step->mixingBowl, "successBurst") > 0; }, 1.0);
    EXPECT_NEAR(now() - ended, 0.2, 0.04);
    framesUntil([&] { return step->nextButton->isEnabled(); }, 3.0);
    EXPECT_NEAR(now() - ended, 1.2, 0.04);
    EXPECT_EQ(step->stirSpoon->getPosition(), step->t(1152, 750));
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());
}

TEST_F(TiramisuStir, EachStrokeOverTheBowlTurnsTheMixtureAndTheWhites) {
    pickSpoon();
    for (int n = 1; n <= 36; ++n) {
        stroke(over());
        const float whites = 10.f * float(n);
        ASSERT_FLOAT_EQ(step->eggWhiteHeap->getRotation(), whites) << n;
        ASSERT_FLOAT_EQ(step->mixtureSprite->getRotation(), n < 36 ? whites : 0.f) << n;
    }
    EXPECT_FLOAT_EQ(step->sugarHeap->getRotation(), 0.f) << "the sugar turns with the whites it lies on";
    stroke(off());
    EXPECT_FLOAT_EQ(step->eggWhiteHeap->getRotation(), 360.f) << "a stroke off the bowl turns nothing";
}

TEST_F(TiramisuStir, TheSoundAndTheRippleStartAgainAtMostOnceASecond) {
    pickSpoon();
    stroke(over());
    EXPECT_EQ(count("sound", "yogurt.mp3"), 1);
    EXPECT_TRUE(rippling());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    // A stroke every frame: the second sound comes with the first stroke a
    // full second after the first, not a frame earlier.
    int strokes = 0;
    while (count("sound", "yogurt.mp3") == 1 && strokes < framesOf(2.0)) {
        stroke(over());
        ++strokes;
    }
    EXPECT_EQ(strokes, framesOf(1.0));
}

TEST_F(TiramisuStir, TheRippleIsFiveWavesOfAmplitudeFiveForFiveSeconds) {
    pickSpoon();
    stroke(over());
    auto* grid = dynamic_cast<GridNode*>(step->mixtureGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->waveAmplitude(), 5.f);
    EXPECT_EQ(grid->waveCount(), 5);
    // The spoon held still over the bowl: the ripple runs out by itself.
    const int flat = 1 + framesUntil([&] { return !grid->isDeforming(); }, 6.0);
    EXPECT_NEAR(flat, framesOf(5.0), 1);
}

TEST_F(TiramisuStir, AStrokeOffTheBowlStopsTheRippleButNotThePeriod) {
    pickSpoon();
    stroke(over());
    ASSERT_EQ(step->mixStage, 1);
    const double firstTick = now();
    ASSERT_TRUE(rippling());
    ASSERT_TRUE(periodRunning());

    stroke(off());
    EXPECT_FALSE(rippling());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_TRUE(periodRunning());

    // Stroking off the bowl past the period takes no stage; the first
    // stroke back over it takes the next at once.
    while (now() - firstTick < 4.0) stroke(off());
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FALSE(periodRunning());
    stroke(over());
    EXPECT_EQ(step->mixStage, 2);
    EXPECT_TRUE(rippling());
}

TEST_F(TiramisuStir, ASpoonLetGoMidStirringComesBackAndKeepsTheStage) {
    pickSpoon();
    stirFor(0.5);
    ASSERT_EQ(step->mixStage, 1);
    const Vec2 at = over();
    release(at);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(rippling());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_TRUE(periodRunning()) << "the period runs on";
    const double released = now();
    framesUntil([&] { return step->stirSpoon->getPosition() == step->t(384, 650); }, 1.0);
    EXPECT_NEAR(now() - released, 0.5, 0.04);
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_NEAR(now() - released, 0.8, 0.04);
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->mixStage, 1);

    // Picked up again after the period ran out: the first stroke over the
    // bowl takes stage 2.
    wait(3.0);
    pickSpoon();
    stroke(over());
    EXPECT_EQ(step->mixStage, 2);
}

}  // namespace

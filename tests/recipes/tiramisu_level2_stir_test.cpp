// The two paced stirrings of the mascarpone cream step: the stages and their
// pictures, what turns with the mixture, the sound-and-ripple gate, strokes
// off the zone and releases, the end of each stirring, and the completion
// with the Next button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/grid.h"
#include "tiramisu_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::expectNear;

}  // namespace

class CreamStir : public CreamFixture {
protected:
    void pickSpoon() {
        pressOn(step->stirSpoon);
        ASSERT_EQ(step->dragging, 1);
    }
    // Moves over the zone every `interval` frames until mixStage reaches
    // `last`; the frames (from the first move) at which each stage came.
    std::vector<int> stirEvery(int interval, int last, int limitFrames = 40 * 60) {
        std::vector<int> taken;
        int stage = step->mixStage;
        for (int f = 0; f < limitFrames && step->mixStage < last; ++f) {
            if (f % interval == 0) move(overStirZone(f));
            if (step->mixStage != stage) {
                stage = step->mixStage;
                taken.push_back(f);
            }
            frames(1);
        }
        return taken;
    }
    // One stroke over the zone, one frame.
    void strokeOver(int wiggle = 0) {
        move(overStirZone(wiggle));
        frames(1);
    }
    // Strokes every frame until the stage is reached.
    void stirUntil(int stage) {
        for (int f = 0; f < 40 * 60 && step->mixStage < stage; ++f) strokeOver(f);
        ASSERT_EQ(step->mixStage, stage);
    }
};

TEST_F(CreamStir, EachStirringTakesAStageEveryPeriodHoweverManyMoves) {
    struct Row {
        int turn;
        int last;
        int interval;  // frames between move events
        std::vector<int> stages;
    };
    const Row rows[] = {
        {Turn::kFirstStirTurn, 5, 1, {0, 210, 420, 630, 840}},
        {Turn::kFirstStirTurn, 5, 50, {0, 250, 500, 750, 1000}},
        // One move a stage is enough once each pause has run out.
        {Turn::kFirstStirTurn, 5, 211, {0, 211, 422, 633, 844}},
        {Turn::kSecondStirTurn, 4, 1, {0, 210, 420, 630}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("turn " + std::to_string(row.turn) + ", a move every " + std::to_string(row.interval));
        TearDown();
        SetUp();
        reachTurn(row.turn);
        pickSpoon();
        EXPECT_EQ(stirEvery(row.interval, row.last), row.stages);
        EXPECT_EQ(step->mixStage, row.last);
        EXPECT_EQ(step->stirSpoon->getTag(), recipetest::usedTag);
    }
}

TEST_F(CreamStir, FirstStirringPictures) {
    reachTurn(Turn::kFirstStirTurn);
    pickSpoon();
    struct Row {
        int stage;
        int contentsOpacity;
        int mixtureOpacity;
        const char* picture;
    };
    // The mixture shows only from the second tick; the third changes nothing.
    const Row rows[] = {
        {1, 255, 0, "tiramisu2_bowl_ani1.png"}, {2, 0, 255, "tiramisu2_bowl_ani1.png"},
        {3, 0, 255, "tiramisu2_bowl_ani1.png"}, {4, 0, 255, "tiramisu2_bowl_ani2.png"},
        {5, 0, 255, "tiramisu2_bowl_ani3.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        stirUntil(row.stage);
        EXPECT_EQ(int(step->bowlContents->getOpacity()), row.contentsOpacity);
        EXPECT_EQ(int(step->mixtureSprite->getOpacity()), row.mixtureOpacity);
        EXPECT_EQ(step->mixtureSprite->pictureName(), row.picture);
    }
}

TEST_F(CreamStir, SecondStirringPictures) {
    reachTurn(Turn::kSecondStirTurn);
    EXPECT_EQ(step->mixStage, 0);
    EXPECT_TRUE(step->pouredLayer->isVisible());
    EXPECT_FLOAT_EQ(step->pouredLayer->getScaleX(), 0.8f);
    pickSpoon();
    // The first stroke changes the picture at once.
    strokeOver();
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FALSE(step->pouredLayer->isVisible());
    EXPECT_EQ(int(step->mixtureSprite->getOpacity()), 255);
    EXPECT_EQ(step->mixtureSprite->pictureName(), "tiramisu2_bowl_ani4.png");
    const char* pictures[] = {"tiramisu2_bowl_ani5.png", "tiramisu2_bowl_ani6.png", "tiramisu2_bowl_ani7.png"};
    for (int stage = 2; stage <= 4; ++stage) {
        SCOPED_TRACE(stage);
        stirUntil(stage);
        EXPECT_EQ(step->mixtureSprite->pictureName(), pictures[stage - 2]);
    }
}

TEST_F(CreamStir, TheContentsTurnWithTheMixtureOnlyInTheFirstStirring) {
    reachTurn(Turn::kFirstStirTurn);
    pickSpoon();
    // 80 strokes inside the first period: the mixture wraps at 360, the
    // contents keep counting.
    for (int i = 0; i < 80; ++i) strokeOver(i);
    ASSERT_EQ(step->mixStage, 1);
    EXPECT_FLOAT_EQ(step->mixtureSprite->getRotation(), 40.f);
    EXPECT_FLOAT_EQ(step->bowlContents->getRotation(), 400.f);
    EXPECT_FLOAT_EQ(step->mascarponeHeap->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(step->sugarHeap->getRotation(), 0.f);

    // Through the rest of the first stirring, the pour, into the second.
    release(overStirZone());
    frames(1);
    cream::Playbook book = playbook();
    ASSERT_TRUE(book.playTurn(Turn::kFirstStirTurn)) << book.failure();
    ASSERT_TRUE(book.playTurn(Turn::kPourTurn)) << book.failure();
    waitArmed(step->stirSpoon);
    const float contentsAfterFirst = step->bowlContents->getRotation();
    float mixture = step->mixtureSprite->getRotation();
    pickSpoon();
    for (int i = 0; i < 80; ++i) {
        strokeOver(i);
        const float before = mixture;
        mixture = before + 5.f >= 360.f ? 0.f : before + 5.f;
        ASSERT_FLOAT_EQ(step->mixtureSprite->getRotation(), mixture) << i;
        // The heap is set ahead of the mixture before the mixture wraps.
        ASSERT_FLOAT_EQ(step->mascarponeHeap->getRotation(), before + 10.f) << i;
    }
    EXPECT_FLOAT_EQ(step->bowlContents->getRotation(), contentsAfterFirst);
}

TEST_F(CreamStir, SoundAndRippleRestartAtMostOncePerSecond) {
    reachTurn(Turn::kFirstStirTurn);
    auto* grid = dynamic_cast<GridNode*>(step->mixtureGrid);
    ASSERT_NE(grid, nullptr);
    pickSpoon();
    clearTrace();
    strokeOver();
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    EXPECT_EQ(count("sound", "yogurt.mp3"), 1);
    EXPECT_EQ(grid->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_FLOAT_EQ(grid->waveAmplitude(), 5.f);
    EXPECT_EQ(grid->waveCount(), 5);
    // A stroke every frame: the next start comes with the first stroke a
    // full second after the first, not a frame earlier.
    int strokes = 0;
    while (count("sound", "yogurt.mp3") == 1 && strokes < 90) strokeOver(++strokes);
    EXPECT_EQ(strokes, 60);
    EXPECT_EQ(count("sound", "yogurt.mp3"), 2);
    // Left alone over the bowl, the last ripple runs its 5 s.
    const int flat = 1 + framesUntil([&] { return !grid->isDeforming(); }, 6.0);
    EXPECT_NEAR(flat, 300, 1);
}

TEST_F(CreamStir, AStrokeOffTheZoneStopsTheRippleButKeepsStageAndPeriod) {
    reachTurn(Turn::kFirstStirTurn);
    pickSpoon();
    strokeOver();
    ASSERT_EQ(step->mixStage, 1);
    ASSERT_GT(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    wait(1.0);

    move(offStirZone());
    frames(1);
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_GT(step->background->getNumberOfRunningActions(), 0u) << "the period runs on";
    const float turned = step->mixtureSprite->getRotation();

    // Back over the zone inside the period: it turns, takes no stage.
    strokeOver();
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FLOAT_EQ(step->mixtureSprite->getRotation(), turned + 5.f);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    // The period started by the first stroke ends 3.5 s after it.
    wait(2.3);
    strokeOver();
    EXPECT_EQ(step->mixStage, 1);
    wait(0.2);
    strokeOver();
    EXPECT_EQ(step->mixStage, 2);
}

TEST_F(CreamStir, ALetGoSpoonGoesBackKeepingTheStage) {
    reachTurn(Turn::kFirstStirTurn);
    pickSpoon();
    stirUntil(2);
    ASSERT_GT(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    clearTrace();
    release(overStirZone());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});
    wait(0.5);
    expectNear(step->stirSpoon->getPosition(), step->t(384, 650), "back");
    waitArmed(step->stirSpoon, 1.0);
    EXPECT_EQ(step->mixStage, 2);
    // The next stage still comes one period after the last one.
    pickSpoon();
    EXPECT_EQ(stirEvery(1, 3).size(), 1u);
    EXPECT_EQ(step->mixStage, 3);
}

TEST_F(CreamStir, TheFirstStirringEndsAndBringsTheSmallBowl) {
    reachTurn(Turn::kFirstStirTurn);
    pickSpoon();
    stirUntil(4);
    const long stopsBefore = stopCalls();
    clearTrace();
    stirUntil(5);
    // The end, in the same move event.
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_GT(stopCalls(), stopsBefore);
    EXPECT_EQ(step->mixtureGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->mixtureSprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    // Further moves and the release change nothing.
    strokeOver();
    release(overStirZone());
    frames(1);
    EXPECT_EQ(step->mixStage, 5);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);

    wait(0.2);
    EXPECT_EQ(particlesNamed(step->mixingBowl, "successBurst"), 1);
    EXPECT_EQ(praiseCount(), 0) << "a stirring plays no praise";
    wait(1.0);
    expectNear(step->stirSpoon->getPosition(), step->t(1152, 750), "spoon gone", 0.5f);
    EXPECT_EQ(step->toolIndex, Turn::kPourTurn);
    EXPECT_EQ(step->mixStage, 0);
    waitArmed(step->pourBowl, 1.5);
    expectNear(step->pourBowl->getPosition(), step->t(180, 700), "small bowl ready");
}

TEST_F(CreamStir, TheSecondStirringEndsInTheNextButton) {
    reachTurn(Turn::kSecondStirTurn);
    pickSpoon();
    stirUntil(3);
    const int burstsBefore = particlesNamed(step->mixingBowl, "successBurst");
    clearTrace();
    stirUntil(4);
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    release(overStirZone());
    // 0.2 s, the burst; 1 s of flight; then completion.
    wait(0.25);
    EXPECT_EQ(particlesNamed(step->mixingBowl, "successBurst"), burstsBefore + 1);
    wait(1.0);
    EXPECT_EQ(step->toolIndex, Turn::kSecondStirTurn) << "no further turn";
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    EXPECT_EQ(praiseCount(), 0);
    wait(0.55);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_EQ(particlesNamed(step->nextButton, "winnerStars"), 1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(adTypeIndex, 0) << "nothing is written before Next";
}

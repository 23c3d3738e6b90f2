// Stirring in timed stages, as the dough step's last turn has it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dough_fixture.h"
#include "engine/audio.h"
#include "test_helpers.h"

using namespace eng;

class Stirring : public DoughFixture {
protected:
    void SetUp() override {
        DoughFixture::SetUp();
        reachTurn(7);
    }
    // The finger that puts the probe on the zone's centre, and one that keeps
    // it far off.
    Vec2 over(int wiggle = 0) const {
        const Vec2 ring[4] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
        return step->stirZone->getBoundingBox().center() - step->stir.probeOffset + ring[wiggle % 4];
    }
    Vec2 off() const { return step->s(120, 950); }

    void pickSpoon() {
        press(dough::worldCentre(step->stirSpoon));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
    // Moves over the zone every `interval` frames until the stirring ends;
    // the frames (from the first move) at which each stage was taken.
    std::vector<int> stirEvery(int interval, int limitFrames = 40 * 60) {
        std::vector<int> taken;
        int stage = step->mixStage;
        for (int f = 0; f < limitFrames && step->mixStage < 6; ++f) {
            if (f % interval == 0) move(over(f));
            if (step->mixStage != stage) {
                stage = step->mixStage;
                taken.push_back(f);
            }
            frames(1);
        }
        return taken;
    }
    long playedCount(const std::string& file) const { return count("sound", file); }
};

TEST_F(Stirring, PickMovesTheHintOverTheBowl) {
    clearTrace();
    pickSpoon();
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 180.f);
    // Bobbing 10 up and down around its point.
    EXPECT_EQ(step->handPointer[1]->getPositionX(), step->t(325, 460).x);
    EXPECT_NEAR(step->handPointer[1]->getPositionY(), step->t(325, 460).y, 10.f);
    EXPECT_EQ(step->stirZone->getPosition(), step->t(384, 410));
}

TEST_F(Stirring, AStageEveryPeriodHoweverManyMoves) {
    struct Row {
        int interval;  // frames between move events
        std::vector<int> stages;
    };
    const Row rows[] = {
        {1, {0, 180, 360, 540, 720, 900}},
        {30, {0, 180, 360, 540, 720, 900}},
        // One move a stage is enough once each pause has run out.
        {181, {0, 181, 362, 543, 724, 905}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("a move every " + std::to_string(row.interval) + " frames");
        TearDown();
        SetUp();
        pickSpoon();
        EXPECT_EQ(stirEvery(row.interval), row.stages);
        EXPECT_EQ(step->mixStage, 6);
    }
}

TEST_F(Stirring, StagePicturesAndTheEnd) {
    pickSpoon();
    move(over());
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // The first stage shows nothing.
    EXPECT_TRUE(step->flourLayer->isVisible());
    EXPECT_EQ(step->mixPicture->getOpacity(), 0);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");

    const char* pictures[] = {"pizza_bowl_ani1.png", "pizza_bowl_ani2.png", "pizza_bowl_ani3.png",
                              "pizza_bowl_ani4.png", "pizza_bowl_ani5.png"};
    for (int stage = 2; stage <= 6; ++stage) {
        frames(180);
        clearTrace();
        move(over(stage));
        ASSERT_EQ(step->mixStage, stage);
        EXPECT_FALSE(step->flourLayer->isVisible());
        EXPECT_EQ(step->mixPicture->getOpacity(), 255);
        EXPECT_EQ(step->mixPicture->pictureName(), pictures[stage - 2]) << stage;
    }
    // The sixth stage ends the stirring in the same move event.
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->mixGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_TRUE(Audio::instance().playingEffects().empty());
    move(over(1));
    EXPECT_EQ(step->stirSpoon->getPosition(), over(6)) << "moves after the end do nothing";

    wait(0.2);
    EXPECT_NE(step->mixingBowl->getChildByName("successBurst"), nullptr);
    EXPECT_FALSE(step->nextButton->isEnabled());
    wait(1.0);
    EXPECT_EQ(step->stirSpoon->getPosition(), step->t(1152, 750));
    EXPECT_TRUE(step->nextButton->isEnabled());
    frames(1);  // the completion's own sequence starts on the next frame
    EXPECT_NE(step->background->getChildByName("fullScreenSparkle"), nullptr);
    EXPECT_FALSE(inputOn());
    wait(0.5);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(inputOn());
}

TEST_F(Stirring, SoundAndRippleAtMostOncePerSecondAndTheTurnsWrap) {
    pickSpoon();
    clearTrace();
    for (int f = 0; f < 300; ++f) {
        move(over(f));
        if (f == 70) {
            EXPECT_FLOAT_EQ(step->mixPicture->getRotation(), 355.f);
        }
        if (f == 71) {
            // The 72nd stroke reaches 360: the mixture wraps, the flour not.
            EXPECT_FLOAT_EQ(step->mixPicture->getRotation(), 0.f);
            EXPECT_FLOAT_EQ(step->flourLayer->getRotation(), 360.f);
        }
        frames(1);
        EXPECT_EQ(step->mixGrid->getNumberOfRunningActions(), 1u) << f;
        EXPECT_TRUE(step->mixGrid->isDeforming()) << f;
        // 5 waves of amplitude 5.
        EXPECT_EQ(step->mixGrid->waveCount(), 5) << f;
        EXPECT_FLOAT_EQ(step->mixGrid->waveAmplitude(), 5.f) << f;
    }
    EXPECT_EQ(playedCount("yogurt.mp3"), 5);
}

TEST_F(Stirring, OffTheZoneStopsTheRippleAndKeepsEverything) {
    pickSpoon();
    for (int f = 0; f < 10; ++f) {
        move(over(f));
        frames(1);
    }
    ASSERT_EQ(step->mixStage, 1);
    ASSERT_EQ(step->mixGrid->getNumberOfRunningActions(), 1u);
    const float turned = step->mixPicture->getRotation();
    const auto callsBefore = Audio::instance().calls().size();

    move(off());
    EXPECT_EQ(step->mixGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FLOAT_EQ(step->mixPicture->getRotation(), turned);
    EXPECT_EQ(step->dragging, 1);
    // The stirring sound already playing runs out by itself.
    EXPECT_EQ(Audio::instance().calls().size(), callsBefore);

    // Back over the bowl inside the period: it turns but takes no stage.
    frames(60);
    move(over());
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon2.png");
    EXPECT_EQ(step->mixStage, 1);
    EXPECT_FLOAT_EQ(step->mixPicture->getRotation(), turned + 5.f);
}

TEST_F(Stirring, ReleaseKeepsTheStageAndTheRunningPeriod) {
    pickSpoon();
    stirEvery(1, 361);
    ASSERT_EQ(step->mixStage, 3);
    clearTrace();
    release(over());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});
    EXPECT_EQ(step->mixGrid->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(step->stirSpoon->pictureName(), "spoon1.png");
    const int back = framesUntil([&] { return step->handPointer[1]->isVisible(); }, 2.0);
    EXPECT_EQ(back, framesOf(0.5));
    EXPECT_EQ(step->stirSpoon->getPosition(), step->t(384, 650));
    EXPECT_EQ(step->handPointer[1]->getPosition(), step->t(335, 660));
    EXPECT_EQ(step->stirSpoon->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->mixStage, 3);
    wait(3.0);
    ASSERT_TRUE(inputOn());

    // The pause has run out meanwhile: the first stroke takes a stage.
    pickSpoon();
    move(over());
    EXPECT_EQ(step->mixStage, 4);
    EXPECT_EQ(step->mixPicture->pictureName(), "pizza_bowl_ani3.png");
}

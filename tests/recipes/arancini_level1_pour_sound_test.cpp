// The rice boiling step's two pours by their sound (the stream's loop
// starts as the stream shows and every effect is stopped as it hides, to
// the frame), and the rice's way from the bowl into the pan.
#include <gtest/gtest.h>

#include <string>

#include "arancini_level1_fixture.h"
#include "engine/audio.h"

using namespace eng;

namespace {

using RicePourSound = RiceFixture;

TEST_F(RicePourSound, EachPoursLoopRunsWhileItsStreamShows) {
    struct Case {
        int turn;
        const char* loop;
        double from, to;  // seconds after the drop
    };
    const Case cases[] = {
        {Turn::kWaterTurn, "pouring_juice.mp3", 1.2, 4.7},
        {Turn::kRiceTurn, "add_powder.mp3", 1.0, 5.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.loop);
        TearDown();
        SetUp();
        reachTurn(k.turn);
        Sprite* tool = k.turn == Turn::kWaterTurn ? step->waterJug : step->riceBowl;
        Node* stream = k.turn == Turn::kWaterTurn ? static_cast<Node*>(step->jugStream) : step->riceParticle;
        Audio::instance().reset();
        carryOntoPan(tool);
        ASSERT_EQ(tool->getTag(), recipetest::usedTag);
        release(step->dropZone->getPosition());
        int started = -1, stopped = -1, shown = -1, hidden = -1;
        bool looped = false;
        for (int f = 1; f <= framesOf(k.to + 0.5); ++f) {
            frames(1);
            for (const AudioCall& c : Audio::instance().calls()) {
                if (started < 0 && c.call == "playEffect" && c.file == k.loop) {
                    started = f;
                    looped = c.loop;
                }
                if (stopped < 0 && c.call == "stopAllEffects") stopped = f;
            }
            if (shown < 0 && stream->isVisible()) shown = f;
            if (shown >= 0 && hidden < 0 && !stream->isVisible()) hidden = f;
        }
        // The drop came in the frame before the count began.
        EXPECT_NEAR(started, framesOf(k.from) - 1, 1);
        EXPECT_TRUE(looped);
        EXPECT_EQ(shown, started);
        EXPECT_NEAR(stopped, framesOf(k.to) - 1, 1);
        EXPECT_EQ(hidden, stopped);
    }
}

// From 1 s after the drop the rice in the bowl shrinks from 1 to 0.8 and the
// rice in the pan grows from 0 to 1, both evenly over 4 s.
TEST_F(RicePourSound, TheRiceGoesFromBowlToPanFromTheFirstSecond) {
    reachTurn(Turn::kRiceTurn);
    carryOntoPan(step->riceBowl);
    ASSERT_EQ(step->riceBowl->getTag(), recipetest::usedTag);
    release(step->dropZone->getPosition());
    struct Sample {
        double at;  // seconds after the drop
        float bowl, pan;
    };
    const Sample samples[] = {
        {0.5, 1.f, 0.f}, {0.95, 1.f, 0.f}, {2.0, 0.95f, 0.25f}, {3.0, 0.9f, 0.5f}, {4.0, 0.85f, 0.75f}, {5.1, 0.8f, 1.f},
    };
    int elapsed = 1;  // the frame of the drop
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        EXPECT_NEAR(step->bowlRice->getScaleX(), s.bowl, 0.004f);
        EXPECT_NEAR(step->panRice->getScaleX(), s.pan, 0.01f);
    }
}

}  // namespace

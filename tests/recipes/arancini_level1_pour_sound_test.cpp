// The rice boiling step's two pours by their sound: the stream's loop
// starts as the stream shows and every effect is stopped as it hides, to
// the frame.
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

}  // namespace

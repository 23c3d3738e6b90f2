// The egg dip step's let-goes off target: whatever was carried goes back
// first, and only then the hint shows again, with input 0.3 s after it.
#include <gtest/gtest.h>

#include <string>

#include "arancini_level4_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using EggDipRelease = EggDipFixture;

TEST_F(EggDipRelease, TheHintComesBackOnlyOnceTheCarriedThingIsBack) {
    struct Case {
        const char* what;
        int turn;
        double hint;  // seconds from the let-go
    };
    // The egg flies to its plate in 0.5 s; the whisk waits 0.5 s and goes
    // back in 0.5 s; a ball flies to its place, a dipped one back over the
    // bowl, in 0.5 s.
    const Case cases[] = {
        {"egg", Turn::kEggTurn, 0.5},
        {"whisk", Turn::kWhiskTurn, 1.0},
        {"plain ball", Turn::kDipTurn, 0.5},
        {"dipped ball", Turn::kDipTurn, 0.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        reachTurn(k.turn);
        const std::string what = k.what;
        Vec2 at;
        if (what == "egg") {
            at = eggPoint(1);
        } else if (what == "whisk") {
            at = dough::worldPosition(step->whisk);
        } else {
            if (what == "dipped ball") {
                press(ballPoint(1));
                frames(1);
                move(zoneCentre());
                frames(1);
                ASSERT_TRUE(step->ballDipped);
                framesUntil([&] { return inputOn(); }, 5.0);
                ASSERT_TRUE(inputOn());
            }
            at = ballPoint(1);
        }
        press(at);
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        release(at);
        int shown = -1, open = -1;
        for (int f = 1; f <= framesOf(2.0) && open < 0; ++f) {
            frames(1);
            if (shown < 0 && step->handPointer[1]->isVisible()) shown = f;
            if (inputOn()) open = f;
        }
        EXPECT_NEAR(shown, framesOf(k.hint), 1);
        EXPECT_NEAR(open, framesOf(k.hint + 0.3), 1);
    }
}

}  // namespace

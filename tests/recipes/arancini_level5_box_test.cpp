// The bowl box of the bread crumb step on a screen wider than tall (so an
// x scaled by the wrong ratio shows): a ball in the bowl follows the finger
// up to each edge and stops just past it, and turns a degree a move.
#include <gtest/gtest.h>

#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbBox : public CrumbFixture {
protected:
    // ratioX 1.5625, ratioY 1, ratioMin 1.
    CrumbBox() : CrumbFixture({1200, 1024}) {}
};

TEST_F(CrumbBox, ABallInTheBowlFollowsTheFingerUpToEachEdgeOfTheBox) {
    reachBalls();
    crumbs::Playbook book = playbook();
    ASSERT_TRUE(book.intoBowl(1)) << book.failure();
    framesUntil([&] { return inputOn(); }, 5.0);
    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    ASSERT_TRUE(step->inBowl);
    Sprite* ball = step->riceBall[1];
    const float rx = step->ratioX, rm = step->ratioMin;
    struct Row {
        float x, y;  // in design units: x times ratioX, y times ratioMin
        bool follows;
    };
    // The box runs from 280 to 465 across and from 365 to 485 up.
    const Row rows[] = {
        {281, 420, true}, {279, 420, false}, {464, 420, true}, {466, 420, false},
        {380, 366, true}, {380, 364, false}, {380, 484, true}, {380, 486, false},
    };
    const Vec2 home{380.f * rx, 420.f * rm};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        move(home);
        frames(1);
        ASSERT_TRUE(step->inBowl);
        expectNear(ball->getPosition(), step->dippedPlate->convertToNodeSpace(home), "back home");
        const Vec2 at{row.x * rx, row.y * rm};
        move(at);
        frames(1);
        const Vec2 expected = step->dippedPlate->convertToNodeSpace(row.follows ? at : home);
        expectNear(ball->getPosition(), expected, row.follows ? "follows" : "stays");
        expectNear(step->tipProbe->getPosition(), row.follows ? at : home, "probe");
    }
}

// Every rolling move turns the ball by one degree, and a full turn brings
// it back to exactly 0, however fast the moves come.
TEST_F(CrumbBox, TheRolledBallComesRoundToZero) {
    reachBalls();
    crumbs::Playbook book = playbook();
    ASSERT_TRUE(book.intoBowl(1)) << book.failure();
    framesUntil([&] { return inputOn(); }, 5.0);
    press(ballPoint(1));
    frames(1);
    ASSERT_TRUE(step->inBowl);
    Sprite* ball = step->riceBall[1];
    ASSERT_FLOAT_EQ(ball->getRotation(), 0.f);
    const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    // No frame between the moves: one coat unit at most, the turns all the same.
    struct Row {
        int moves;  // in all
        float rotation;
    };
    const Row rows[] = {{1, 1.f}, {90, 90.f}, {359, 359.f}, {360, 0.f}, {361, 1.f}};
    int made = 0;
    for (const Row& row : rows) {
        for (; made < row.moves; ++made) move(zoneCentre() + ring[made % 4]);
        EXPECT_FLOAT_EQ(ball->getRotation(), row.rotation) << row.moves;
    }
    EXPECT_TRUE(step->inBowl);
}

}  // namespace

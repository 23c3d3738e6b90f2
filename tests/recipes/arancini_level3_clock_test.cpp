// The ball shaping step by the clock, in frames: the stage's entries, one
// loop of the drag demonstration and the blink over the palm.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arancini_level3_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class ShapingClock : public ShapingFixture {};

// The rice plate comes in 0.75 s, the cheese bowl 0.75 s later in 0.75 s,
// the palm 0.75 s after that in 0.75 s.
TEST_F(ShapingClock, TheStageComesInPieceByPiece) {
    throughCard();
    int frame = 0;
    std::vector<int> arrivals(3, -1), starts(3, -1);
    const Node* nodes[3] = {step->ricePlate, step->cheeseBowl, step->palmHand};
    const Vec2 to[3] = {step->m(190, 475), step->m(122, 287), step->m(486, 319)};
    Vec2 from[3];
    for (int i = 0; i < 3; ++i) from[i] = nodes[i]->getPosition();
    while (frame < framesOf(3.0)) {
        frames(1);
        ++frame;
        for (int i = 0; i < 3; ++i) {
            const Vec2 p = nodes[i]->getPosition();
            if (starts[i] < 0 && p != from[i]) starts[i] = frame;
            if (arrivals[i] < 0 && std::abs(p.x - to[i].x) < 0.01f && std::abs(p.y - to[i].y) < 0.01f)
                arrivals[i] = frame;
        }
    }
    // The entry runs in the first frame after the card's close; the plate
    // sets off in the next.
    EXPECT_EQ(starts[0], 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(arrivals[i], 1 + framesOf(0.75 * (i + 1))) << i;
}

// One loop of the demonstration: two taps at the source (0.8 s), 1 s to the
// palm, two taps there, a 0.5 s fade to 100, hidden for 0.5 s, again.
TEST_F(ShapingClock, OneLoopOfTheDragDemonstration) {
    reachTurn(1, Turn::kFirstScoopTurn);
    Sprite* hand = step->tapHand.hand;
    const Vec2 palm = step->m(530, 316);
    // Wait for the loop's start: the hand back at the source, shown.
    framesUntil([&] { return !hand->isVisible(); }, 5.0);
    framesUntil([&] { return hand->isVisible(); }, 2.0);
    const Vec2 source = hand->getPosition();
    int frame = 0, left = -1, arrived = -1, faded = -1, hidden = -1, back = -1, halfFaded = -1;
    while (back < 0 && frame < framesOf(5.0)) {
        frames(1);
        ++frame;
        const Vec2 p = hand->getPosition();
        if (left < 0 && p != source) left = frame;
        if (arrived < 0 && std::abs(p.x - palm.x) < 0.01f && std::abs(p.y - palm.y) < 0.01f) arrived = frame;
        if (faded < 0 && arrived > 0 && hand->getOpacity() < 255) faded = frame;
        if (frame == framesOf(2.6 + 0.25)) halfFaded = hand->getOpacity();
        if (hidden < 0 && faded > 0 && !hand->isVisible()) {
            hidden = frame;
            EXPECT_EQ(int(hand->getOpacity()), 255) << "opaque again for the next loop";
        }
        if (hidden > 0 && hand->isVisible()) back = frame;
    }
    // Counted from the frame the hand showed at the source.
    EXPECT_GE(left, framesOf(0.8));
    EXPECT_EQ(arrived, framesOf(0.8 + 1.0));
    EXPECT_GE(faded, framesOf(1.8 + 0.8));
    EXPECT_EQ(hidden, framesOf(1.8 + 0.8 + 0.5));
    EXPECT_NEAR(halfFaded, (255 + 100) / 2, 3) << "half way to 100";
    EXPECT_EQ(back, framesOf(3.1 + 0.5));
}

// Over the palm while a piece is carried: shown 0.6 s, hidden 0.25 s.
TEST_F(ShapingClock, TheBlinkOverThePalm) {
    reachTurn(1, Turn::kFirstScoopTurn);
    press(heapPoint());
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    Sprite* hand = step->tapHand.hand;
    EXPECT_NEAR(hand->getPositionX(), step->m(530, 316).x, 0.01f);
    EXPECT_NEAR(hand->getPositionY(), step->m(530, 316).y, 0.01f);
    EXPECT_FLOAT_EQ(hand->getRotation(), 0.f);
    std::vector<int> changes;
    bool shown = hand->isVisible();
    for (int f = 1; f <= framesOf(3.0); ++f) {
        frames(1);
        if (hand->isVisible() != shown) {
            shown = hand->isVisible();
            changes.push_back(f);
        }
    }
    ASSERT_GE(changes.size(), 5u);
    std::vector<int> runs;
    for (std::size_t i = 1; i < changes.size(); ++i) runs.push_back(changes[i] - changes[i - 1]);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i] + runs[i - 1], framesOf(0.85)) << i;
        EXPECT_TRUE(runs[i] == framesOf(0.6) || runs[i] == framesOf(0.25)) << runs[i];
    }
}

}  // namespace

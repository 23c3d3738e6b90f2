// The pieces of a ball: the stage coming on, the drag demonstrations, picking
// a scoop or the cheese, letting it go away from the palm, and the drop that
// needs the probe within the small circle of the palm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arancini_level3_fixture.h"
#include "engine/audio.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// Drives the step through its public gestures (press, move, release) and reads the result off the
// nodes: tags for which source is armed or used, pictures and visibility for what is shown,
// toolIndex for the turn. The tests get to a turn through throughCard or reachTurn and then
// advance time by frames, so checks depend on how much time has run since the last gesture.
// Carried pieces are children of the palm hand, which is why finger points go through inPalm
// before they are compared with a piece's position.
class ShapingPieces : public ShapingFixture {
protected:
    // Reads the audio call log rather than the trace that count uses. The log may already hold
    // earlier calls, so compare two readings instead of expecting an absolute number.
    static long stopCalls() {
        long n = 0;
        for (const AudioCall& c : Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    // Valid while the palm hand stands still: the conversion uses its position at the moment of
    // the call, so a point converted before the palm has arrived would not match later.
    Vec2 inPalm(Vec2 world) const { return step->palmHand->convertToNodeSpace(world); }
};

using recipetest::expectNear;

}  // namespace

TEST_F(ShapingPieces, TheFirstBallBringsPlateBowlAndPalmInTurn) {
    throughCard();
    // When each "whoo_came.mp3" plays, when the heap is armed and when input
    // opens, in frames from the card's close.
    std::vector<int> whoosh;
    // -1 means not seen yet, and the first frame that matches is kept. If either event never
    // happens, the differences checked below miss their expected values and the test fails instead
    // of passing by accident.
    int armedAt = -1, inputAt = -1;
    for (int f = 0; f < framesOf(3.0); ++f) {
        // The sound count is compared across a single frame, so the index f of that frame is the
        // moment of the sound. Two sounds within one frame would give one entry, which the size
        // check of 3 would then catch.
        const long before = count("sound", "whoo_came.mp3");
        frames(1);
        if (count("sound", "whoo_came.mp3") > before) whoosh.push_back(f);
        if (armedAt < 0 && step->riceHeap->getTag() == recipetest::armedTag) armedAt = f;
        if (inputAt < 0 && inputOn()) inputAt = f;
    }
    ASSERT_EQ(whoosh.size(), 3u);
    EXPECT_NEAR(whoosh[0], 0, 2);
    EXPECT_NEAR(whoosh[1], framesOf(0.75), 2);
    EXPECT_NEAR(whoosh[2], framesOf(1.5), 2);
    // Three entries of 0.75 s each: the heap is armed when the palm, the last to arrive, is in
    // place. Input opens a further 0.3 s later.
    EXPECT_NEAR(armedAt, framesOf(2.25), 2);
    EXPECT_NEAR(inputAt - armedAt, framesOf(0.3), 1);
    expectNear(step->ricePlate->getPosition(), step->m(190, 475), "rice plate");
    expectNear(step->cheeseBowl->getPosition(), step->m(122, 287), "cheese bowl");
    expectNear(step->palmHand->getPosition(), step->m(486, 319), "palm hand");
    EXPECT_EQ(step->toolIndex, Turn::kFirstScoopTurn);
    EXPECT_NE(step->cheeseBowl->getTag(), recipetest::armedTag);
    EXPECT_FALSE(anyHandPointerShown());
}

TEST_F(ShapingPieces, TheTapHandDemonstratesTheDragFromEachSource) {
    struct Case {
        int turn;
        const char* source;
    };
    const float rm = 1.f;  // the design screen
    const Case cases[] = {{Turn::kFirstScoopTurn, "ricePlate"}, {Turn::kCheeseTurn, "cheeseBowl"}};
    throughCard();
    ballshaping::Playbook book = playbook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The cases share one running step, so the cheese case has to play the first scoop to get
        // its turn. Their order must follow the turn order.
        if (c.turn > 1) {
            ASSERT_TRUE(book.playTurn(1, c.turn - 1)) << book.failure();
        }
        // The frame in which input opens is the zero point for the waits below, so nothing may run
        // frames between here and the first wait.
        framesUntil([&] { return step->toolIndex == c.turn && inputOn(); }, 5.0);
        ASSERT_TRUE(inputOn());
        // Input opened 0.3 s after the hint began: the hand is in its first
        // taps at the source.
        const Vec2 start = find(c.source)->getPosition() +
                           (c.turn == Turn::kCheeseTurn ? Vec2{25.f * rm, 0} : Vec2{20.f * rm, 25.f * rm});
        Sprite* hand = step->tapHand.hand;
        EXPECT_TRUE(hand->isVisible());
        EXPECT_EQ(int(hand->getOpacity()), 255);
        expectNear(hand->getPosition(), start, "at the source");
        // Two taps (0.8 s), then 1 s to the palm.
        wait(1.8 - 0.3 + 0.1);
        // The loop is now at about 1.9 s: 0.3 s gone when input opened plus 1.6 s waited. The hand
        // arrives at 1.8 s and taps until 2.6 s, so the check falls inside the second pair of
        // taps.
        expectNear(hand->getPosition(), step->m(530, 316), "over the palm");
        // Two more taps, a 0.5 s fade, hidden for 0.5 s, then again from the
        // source.
        wait(0.8 + 0.5 + 0.2);
        // About 3.4 s into the loop; the hand is hidden from 3.1 s to 3.6 s.
        EXPECT_FALSE(hand->isVisible());
        // This leads to about 3.9 s, which is 0.3 s into the next loop, still within the 0.8 s of
        // taps before the hand leaves the source.
        wait(0.5);
        EXPECT_TRUE(hand->isVisible());
        expectNear(hand->getPosition(), start, "again at the source");
        EXPECT_EQ(int(hand->getOpacity()), 255);
    }
}

TEST_F(ShapingPieces, AScoopLetGoAwayFromThePalmFliesBackAndCanBeTakenAgain) {
    reachTurn(1, Turn::kFirstScoopTurn);
    const Vec2 grip = heapPoint();
    press(grip);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_2.png");
    EXPECT_TRUE(step->firstScoop->isVisible());
    EXPECT_EQ(picture(step->firstScoop), "AR_screen3_hand_ani_1_1.png");
    expectNear(step->firstScoop->getPosition(), inPalm(grip), "scoop at the finger");
    // The anchor is where the piece returns after a failed drag. It keeps the grip point while the
    // scoop follows the finger, as the check after the release shows.
    expectNear(step->carryAnchor, inPalm(grip), "anchor");
    // The tap hand blinks over the palm: shown 0.6 s, hidden 0.25 s.
    Sprite* hand = step->tapHand.hand;
    expectNear(hand->getPosition(), step->m(530, 316), "blinking over the palm");
    // The three waits sample the blink at about 0.3, 0.7 and 0.95 s: in the first shown stretch
    // (to 0.6 s), in the hidden one (to 0.85 s) and in the next shown one.
    wait(0.3);
    EXPECT_TRUE(hand->isVisible());
    wait(0.4);
    EXPECT_FALSE(hand->isVisible());
    wait(0.25);
    EXPECT_TRUE(hand->isVisible());

    const Vec2 away = grip + Vec2{120, 40};
    move(away);
    frames(1);
    expectNear(step->firstScoop->getPosition(), inPalm(away), "scoop follows");
    const long stops = stopCalls();
    release(away);
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_EQ(stopCalls(), stops) << "running effects go on";
    EXPECT_EQ(step->dragging, 0);
    // Input stays closed during the flight back, so the scoop cannot be taken again before it is
    // home.
    EXPECT_FALSE(inputOn());
    wait(0.5);
    EXPECT_FALSE(step->firstScoop->isVisible());
    expectNear(step->firstScoop->getPosition(), inPalm(grip), "back where it was taken");
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_1.png");
    EXPECT_EQ(step->riceHeap->getTag(), recipetest::armedTag);
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_TRUE(inputOn());
    // Picking up does not count as a scoop; the count rises with the drop in the palm.
    EXPECT_EQ(step->scoopCount, 0);

    // Taken again, it goes into the palm.
    press(heapPoint());
    frames(1);
    // No release is sent: the drop is triggered by the move that brings the probe over the palm,
    // with the finger still down.
    move(palmCentre());
    frames(1);
    EXPECT_EQ(step->riceHeap->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->scoopCount, 1);
    EXPECT_FALSE(anyHandPointerShown());
}

// A second finger on the still armed heap while a scoop is carried takes the
// scoop again: the pick-up sound, the scoop and its way back at the second
// finger. A second finger that meets no source does nothing.
TEST_F(ShapingPieces, ASecondFingerOnTheHeapTakesTheScoopAgain) {
    reachTurn(1, Turn::kFirstScoopTurn);
    press(heapPoint());
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    move(step->m(400, 600));
    frames(1);
    // Removes the first finger's pick-up sound, so the counts below cover the extra fingers alone.
    clearTrace();
    press(step->m(700, 900), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0) << "no source there";
    const Vec2 second = heapPoint() + Vec2{6.f, -4.f};
    // Guards the test's own premise. The heap's bounding box is in the space of its parent, the
    // rice plate, so the world point is converted there before the comparison.
    ASSERT_TRUE(step->riceHeap->getBoundingBox().containsPoint(step->ricePlate->convertToNodeSpace(second)));
    press(second, 2);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_2.png");
    expectNear(step->firstScoop->getPosition(), inPalm(second), "scoop at the second finger");
    expectNear(step->carryAnchor, inPalm(second), "anchor at the second finger");
    // The first finger is never lifted; releasing the second one is enough to end the drag. The
    // scoop then flies to the second finger's place because the second pick-up replaced the
    // anchor.
    release(second, 2);
    frames(1);
    wait(0.5);
    expectNear(step->firstScoop->getPosition(), inPalm(second), "back to the second finger's place");
    EXPECT_FALSE(step->firstScoop->isVisible());
}

TEST_F(ShapingPieces, TheCheeseLetGoAwayFliesBackAndTheBowlStaysArmed) {
    reachTurn(1, Turn::kCheeseTurn);
    const Vec2 grip = cheesePoint();
    press(grip);
    frames(1);
    EXPECT_TRUE(step->cheeseCube->isVisible());
    expectNear(step->cheeseCube->getPosition(), inPalm(grip), "cube at the finger");
    // The heap is not touched by the cheese.
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_2.png");
    const Vec2 away = grip + Vec2{150, -30};
    move(away);
    frames(1);
    release(away);
    frames(1);
    wait(0.5);
    EXPECT_FALSE(step->cheeseCube->isVisible());
    expectNear(step->cheeseCube->getPosition(), inPalm(grip), "back where it was taken");
    EXPECT_EQ(step->cheeseBowl->getTag(), recipetest::armedTag);
    // Unlike a returned scoop, returned cheese must not restore the heap's picture: the first
    // scoop is already in the palm, so the heap stays at its second picture.
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_2.png");
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_TRUE(inputOn());
}

TEST_F(ShapingPieces, ADropNeedsTheProbeWithinTheSmallCircleOfThePalm) {
    reachTurn(1, Turn::kFirstScoopTurn);
    const float rm = step->ratioMin;
    // Half the probe's width is used for both axes, so the cases rely on a square probe box.
    const float half = step->tipProbe->getBoundingBox().size.width * 0.5f;
    const Vec2 c = palmCentre();
    // Finger points around the palm; the probe's box is centred on the finger.
    struct Case {
        const char* what;
        Vec2 finger;
        bool drops;
    };
    // What counts is the distance from the palm centre to the nearest point of the probe's box. An
    // offset of 22 on both axes puts the corner 31.1 away, a miss; 20 gives 28.3, a drop. The 22
    // case also tells a circle from a square, since 22 alone is less than the 31 that misses on
    // one axis. The dropping case must stay last, because it ends the drag the others need.
    const Case cases[] = {
        {"beside the circle", c + Vec2{half + 31.f * rm, 0}, false},
        {"below the circle", c - Vec2{0, half + 31.f * rm}, false},
        {"corner just outside", c + Vec2{half + 22.f * rm, half + 22.f * rm}, false},
        {"corner just inside", c - Vec2{half + 20.f * rm, half + 20.f * rm}, true},
    };
    press(heapPoint());
    frames(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        move(k.finger);
        frames(1);
        EXPECT_EQ(step->riceHeap->getTag() == recipetest::usedTag, k.drops);
        EXPECT_EQ(step->dragging, k.drops ? 0 : 1);
    }
}

TEST_F(ShapingPieces, EachDropLaysItsPieceInThePalmAndHandsOver) {
    // Pointers to members let one loop body check different nodes. The cases run on one step in
    // turn order, so the expected scoops add up: 1, still 1 after the cheese, then 2.
    struct Case {
        int turn;
        Sprite* Arancini_Level3::*piece;
        Sprite* Arancini_Level3::*source;
        Vec2 place;
        const char* picture;
        int scoops;
    };
    const Case cases[] = {
        {Turn::kFirstScoopTurn, &Arancini_Level3::firstScoop, &Arancini_Level3::riceHeap, {343, 657},
         "AR_screen3_hand_ani_1.png", 1},
        {Turn::kCheeseTurn, &Arancini_Level3::cheeseCube, &Arancini_Level3::cheeseBowl, {346, 660},
         "AR_screen3_cheese_cube_2.png", 1},
        {Turn::kSecondScoopTurn, &Arancini_Level3::riceBall, &Arancini_Level3::riceHeap, {343, 657},
         "AR_screen3_hand_ani_1_1.png", 2},
    };
    reachTurn(1, Turn::kFirstScoopTurn);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.turn);
        framesUntil([&] { return step->toolIndex == k.turn && inputOn(); }, 5.0);
        ASSERT_EQ(step->toolIndex, k.turn);
        Sprite* piece = step->*k.piece;
        Sprite* source = step->*k.source;
        // Taken anew for each piece, since praise from earlier drops stays in the trace.
        const long praise = praiseCount();
        press(k.turn == Turn::kCheeseTurn ? cheesePoint() : heapPoint());
        frames(1);
        move(palmCentre());
        frames(1);
        EXPECT_EQ(source->getTag(), recipetest::usedTag);
        EXPECT_FALSE(step->tapHand.hand->isVisible());
        EXPECT_EQ(step->tapHand.hand->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        // The first scoop changes picture at the drop, from the one it had while carried, before
        // it has reached its place. The second keeps the carried picture.
        EXPECT_EQ(picture(piece), k.picture);
        EXPECT_EQ(step->scoopCount, k.scoops);
        // Lifting the finger now changes nothing.
        release(palmCentre());
        frames(1);
        EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);
        wait(0.75);
        // The place is in palm hand coordinates. Both scoops end at the same spot, with the cheese
        // 3 units off on each axis.
        expectNear(piece->getPosition(), k.place, "in the palm");
        EXPECT_EQ(particlesNamed(piece, "successBurst"), 1);
        EXPECT_EQ(praiseCount(), praise + 1);
        // The turn moves on once the piece has landed; after the second scoop toolIndex is 4, the
        // rolling turn.
        EXPECT_EQ(step->toolIndex, k.turn + 1);
    }
    // The second scoop covers the cheese once it lies in the palm.
    frames(2);
    EXPECT_FALSE(step->cheeseCube->isVisible());
    EXPECT_TRUE(step->firstScoop->isVisible());
    EXPECT_TRUE(step->riceBall->isVisible());
    EXPECT_EQ(picture(step->riceHeap), "AR_screen3_plate_rice_3.png");
}

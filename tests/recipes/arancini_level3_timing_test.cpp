// The ball shaping step by the clock where a piece lands, the gauge fills
// and the palm hands the ball over, and the drag demonstration's own start.
#include <gtest/gtest.h>

#include <string>

#include "arancini_level3_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class ShapingTiming : public ShapingFixture {
protected:
    // Rubs around the palm until the ball reaches `stage` (at most
    // `seconds`).
    void rubUntilStage(int stage, double seconds) {
        const Vec2 ring[4] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}};
        for (int n = 0; step->ballStage() != stage && n < framesOf(seconds); ++n) {
            move(palmCentre() + ring[n % 4]);
            frames(1);
        }
    }
};

using recipetest::expectNear;

// Each piece's burst and praise wait for it to land in the palm, 0.75 s
// after the drop.
TEST_F(ShapingTiming, APieceIsPraisedWhenItLandsInThePalm) {
    struct Case {
        int turn;
        Sprite* Arancini_Level3::*piece;
    };
    const Case cases[] = {
        {Turn::kFirstScoopTurn, &Arancini_Level3::firstScoop},
        {Turn::kCheeseTurn, &Arancini_Level3::cheeseCube},
        {Turn::kSecondScoopTurn, &Arancini_Level3::riceBall},
    };
    reachTurn(1, Turn::kFirstScoopTurn);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.turn);
        framesUntil([&] { return step->toolIndex == k.turn && inputOn(); }, 5.0);
        ASSERT_EQ(step->toolIndex, k.turn);
        Sprite* piece = step->*k.piece;
        const int burstsBefore = particlesNamed(piece, "successBurst");
        const long praise = praiseCount();
        press(k.turn == Turn::kCheeseTurn ? cheesePoint() : heapPoint());
        frames(1);
        move(palmCentre());
        frames(1);
        ASSERT_FALSE(inputOn());
        release(palmCentre());
        const int landed = framesUntil([&] { return particlesNamed(piece, "successBurst") > burstsBefore; }, 2.0);
        EXPECT_NEAR(landed, framesOf(0.75), 1);
        EXPECT_EQ(praiseCount(), praise + 1);
    }
}

// The gauge's three fills of 0.5 s each, read at their middles.
TEST_F(ShapingTiming, TheGaugeFillsEachThirdEvenlyInHalfASecond) {
    reachTurn(1, Turn::kRollTurn);
    pickRollingHand();
    struct Fill {
        int stage;
        float from, to;
    };
    const Fill fills[] = {{2, 0.f, 33.f}, {3, 34.f, 66.f}, {4, 66.f, 100.f}};
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.stage);
        rubUntilStage(f.stage, 8.0);
        ASSERT_EQ(step->ballStage(), f.stage);
        // The fill started in the frame of the stroke that took the stage.
        wait(0.25);
        EXPECT_NEAR(step->progressBar.fillPercent(), (f.from + f.to) / 2.f, 1.5f);
        const int rest = framesUntil([&] { return step->progressBar.fillPercent() >= f.to; }, 1.0);
        EXPECT_NEAR(rest, framesOf(0.25), 1);
        EXPECT_FLOAT_EQ(step->progressBar.fillPercent(), f.to);
    }
}

// The palm carries the ball down over the plate, rests there a second and
// only then goes back up.
TEST_F(ShapingTiming, ThePalmRestsOverThePlateForASecond) {
    throughCard();
    ballshaping::Playbook book = playbook();
    ASSERT_TRUE(book.playBall(1)) << book.failure();
    framesUntil([&] { return step->toolIndex == Turn::kToPlateTurn; }, 3.0);
    ASSERT_EQ(step->toolIndex, Turn::kToPlateTurn);
    const Vec2 up = step->m(486, 319), down = step->m(436, 569);
    struct Sample {
        double at;  // seconds after the hand-over
        Vec2 palm;
    };
    const Sample samples[] = {
        {0.7, up},
        {2.75, down},
        {3.25, down},
        {3.7, down},
        {4.0, (up + down) * 0.5f},
        {4.25, up},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        expectNear(step->palmHand->getPosition(), s.palm, std::to_string(s.at).c_str());
    }
}

// The demonstration of a drag starts from the point and the upright the
// hint hands it: in the frame the hint comes the hand stands at the origin,
// and it stays upright all through the demonstration.
TEST_F(ShapingTiming, TheDragDemonstrationStartsAtTheGivenPointAndStaysUpright) {
    reachTurn(1, Turn::kFirstScoopTurn);
    Sprite* hand = step->tapHand.hand;
    for (int turn : {Turn::kFirstScoopTurn, Turn::kCheeseTurn, Turn::kSecondScoopTurn}) {
        SCOPED_TRACE(turn);
        if (turn != Turn::kFirstScoopTurn) {
            ASSERT_FALSE(hand->isVisible());
            framesUntil([&] { return hand->isVisible(); }, 3.0);
            ASSERT_TRUE(hand->isVisible());
            ASSERT_EQ(step->toolIndex, turn);
            expectNear(hand->getPosition(), {0, 0}, "given point");
        }
        for (int f = 0; f < framesOf(2.0); ++f) {
            EXPECT_FLOAT_EQ(hand->getRotation(), 0.f) << f;
            frames(1);
        }
        if (turn == Turn::kSecondScoopTurn) break;
        // Drop this turn's piece; the next hint follows when it lands.
        framesUntil([&] { return inputOn(); }, 1.0);
        press(turn == Turn::kCheeseTurn ? cheesePoint() : heapPoint());
        frames(1);
        move(palmCentre());
        frames(1);
        release(palmCentre());
        frames(1);
    }
}

// The rolling hint comes upright when the rolling hand has risen, and again
// only once a hand let go early is back in place; it turns a quarter a
// second.
TEST_F(ShapingTiming, TheRollingHintComesUprightOnceTheHandIsInPlace) {
    reachTurn(1, Turn::kSecondScoopTurn);
    press(heapPoint());
    frames(1);
    move(palmCentre());
    frames(1);
    release(palmCentre());
    framesUntil([&] { return step->toolIndex == Turn::kRollTurn; }, 3.0);
    ASSERT_EQ(step->toolIndex, Turn::kRollTurn);
    for (const char* when : {"risen", "let go"}) {
        SCOPED_TRACE(when);
        ASSERT_FALSE(step->rollHint->isVisible());
        // Risen: 1.5 s up from the hand-over; let go: 0.75 s back.
        const int shown = framesUntil([&] { return step->rollHint->isVisible(); }, 3.0);
        EXPECT_NEAR(shown, framesOf(std::string(when) == "risen" ? 1.5 : 0.75), 1);
        expectNear(step->rollingHand->getPosition(), step->m(497, 312), "hand in place");
        EXPECT_FLOAT_EQ(step->rollHint->getRotation(), 0.f);
        frames(framesOf(1.0));
        EXPECT_NEAR(step->rollHint->getRotation(), 90.f, 0.05f);
        framesUntil([&] { return inputOn(); }, 1.0);
        ASSERT_TRUE(inputOn());
        if (std::string(when) == "let go") break;
        pickRollingHand();
        const Vec2 away = palmCentre() + Vec2{60, -40};
        move(away);
        frames(1);
        release(away);
    }
}

// After the third ball the cheese bowl waits half a second before it
// leaves, and is gone 1.25 s after the finish began.
TEST_F(ShapingTiming, TheCheeseBowlWaitsBeforeItLeavesAtTheFinish) {
    throughCard();
    ballshaping::Playbook book = playbook();
    for (int ball = 1; ball <= ballshaping::kBalls; ++ball) ASSERT_TRUE(book.playBall(ball)) << book.failure();
    const Vec2 platePlace = step->ricePlate->getPosition();
    const Vec2 bowlPlace = step->cheeseBowl->getPosition();
    expectNear(bowlPlace, step->m(122, 287), "bowl in place");
    // The finish begins in the frame the rice plate starts to leave.
    framesUntil([&] { return step->ricePlate->getPosition() != platePlace; }, 10.0);
    ASSERT_NE(step->ricePlate->getPosition(), platePlace);
    const Vec2 away = step->m(-250, 287);
    struct Sample {
        double at;
        Vec2 bowl;
        float within;  // the bowl covers about 8 units a frame on its way
    };
    const Sample samples[] = {
        {0.25, bowlPlace, 0.01f},
        {0.45, bowlPlace, 0.01f},
        {0.875, (bowlPlace + away) * 0.5f, 17.f},
        {1.3, away, 0.01f},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        expectNear(step->cheeseBowl->getPosition(), s.bowl, std::to_string(s.at), s.within);
    }
}

}  // namespace

// The bread crumb step after a ball is let go or coated: every let-go
// brings the hint back only once the ball is where it belongs, a coat
// reached with the finger still down ends the carry, and the last copy is
// praised before the closing sparkles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbRelease : public CrumbFixture {
protected:
    void SetUp() override {
        CrumbFixture::SetUp();
        if (HasFatalFailure()) return;
        reachBalls();
    }
    void waitInput() { framesUntil([&] { return inputOn(); }, 5.0); }
    // Frames from the let-go until the hint shows and until input opens.
    std::pair<int, int> hintAndInputAfterLetGo(Vec2 at) {
        release(at);
        int shown = -1, open = -1;
        for (int f = 1; f <= framesOf(1.5) && open < 0; ++f) {
            frames(1);
            if (shown < 0 && step->handPointer[1]->isVisible()) shown = f;
            if (inputOn()) open = f;
        }
        return {shown, open};
    }
};

}  // namespace

// A plain ball flies home, a ball in the bowl and a coated one go back to
// the middle of the bowl, each in 0.5 s; the hint comes as it arrives and
// input 0.3 s later.
TEST_F(CrumbRelease, TheHintComesBackWhenTheLetGoBallArrives) {
    const std::string phases[] = {"plain", "in the bowl", "coated"};
    for (const std::string& phase : phases) {
        SCOPED_TRACE(phase);
        TearDown();
        SetUp();
        crumbs::Playbook book = playbook();
        if (phase != "plain") {
            ASSERT_TRUE(book.intoBowl(1)) << book.failure();
        }
        if (phase == "coated") {
            ASSERT_TRUE(book.roll(1)) << book.failure();
        }
        waitInput();
        press(ballPoint(1));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        const Vec2 away = phase == "in the bowl" ? zoneCentre() + Vec2{2, 2} : Vec2{700, 150};
        move(away);
        frames(1);
        const auto [shown, open] = hintAndInputAfterLetGo(away);
        EXPECT_NEAR(shown, framesOf(0.5), 1);
        EXPECT_NEAR(open, framesOf(0.8), 1);
    }
}

// The coat completes under the finger: the carry ends there, so the finger
// moving on once input is back leaves the ball, and lifting it does nothing.
TEST_F(CrumbRelease, ACoatReachedWithTheFingerDownEndsTheCarry) {
    crumbs::Playbook book = playbook();
    ASSERT_TRUE(book.intoBowl(1)) << book.failure();
    waitInput();
    press(ballPoint(1));
    frames(1);
    ASSERT_TRUE(step->inBowl);
    const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    for (int i = 0; i < framesOf(10.0) && step->inBowl; ++i) {
        move(zoneCentre() + ring[i % 4]);
        frames(1);
    }
    ASSERT_TRUE(step->coatedWaiting);
    EXPECT_EQ(step->dragging, 0);
    waitInput();
    ASSERT_TRUE(inputOn());
    Sprite* ball = step->riceBall[1];
    const Vec2 there = ball->getPosition();
    move({700, 150});
    frames(1);
    expectNear(ball->getPosition(), there, "the ball stays");
    clearTrace();
    const long stops = stopCalls();
    release({700, 150});
    frames(1);
    EXPECT_EQ(stopCalls(), stops);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

// The last copy on the serving plate gets its burst and praise first, then
// the sparkle in the middle of the screen and Next's own.
TEST_F(CrumbRelease, TheLastCopyIsPraisedBeforeTheSparkles) {
    crumbs::Playbook book = playbook();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(book.intoBowl(n) && book.roll(n)) << book.failure();
        if (n == 3) clearTrace();
        ASSERT_TRUE(book.deliver(n)) << book.failure();
    }
    framesUntil([&] { return step->nextButton->isVisible(); }, 3.0);
    ASSERT_TRUE(step->nextButton->isVisible());
    std::vector<std::string> heard;
    for (const std::string& s : traced("sound")) {
        if (s == "particle.mp3") heard.push_back(s);
        if (recipetest::isPraise(s)) heard.push_back("praise");
    }
    const std::vector<std::string> expected = {"particle.mp3", "praise", "particle.mp3", "particle.mp3"};
    EXPECT_EQ(heard, expected);
}

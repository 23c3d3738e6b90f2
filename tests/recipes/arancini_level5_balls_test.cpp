// The three rice balls of the bread crumb step: picking, carrying, letting
// go off target, dropping into the bowl, rolling in paced units until the
// coat is complete, and carrying the coated ball onto the serving plate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arancini_level5_fixture.h"

using namespace eng;

namespace {

class CrumbBalls : public CrumbFixture {
protected:
    void SetUp() override {
        CrumbFixture::SetUp();
        if (HasFatalFailure()) return;
        reachBalls();
    }

    void grab(int n) {
        press(ballPoint(n));
        frames(1);
    }
    void moveTo(Vec2 at) {
        move(at);
        frames(1);
    }
    void letGo(Vec2 at) {
        release(at);
        frames(1);
    }
    void waitInput() { framesUntil([&] { return inputOn(); }, 5.0); }

    // Ball `n` dropped into the bowl and picked up there again.
    void grabInBowl(int n) {
        crumbs::Playbook book = playbook();
        ASSERT_TRUE(book.intoBowl(n)) << book.failure();
        waitInput();
        ASSERT_TRUE(inputOn());
        grab(n);
        ASSERT_EQ(step->dragging, 1);
    }
    // Rolls the held ball, one move a frame over the zone, `moves` times or
    // until it is coated.
    int roll(int moves) {
        const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
        int made = 0;
        for (; made < moves && step->inBowl; ++made) moveTo(rollingPoint() + ring[made % 4]);
        return made;
    }
    void coatBall(int n) {
        crumbs::Playbook book = playbook();
        ASSERT_TRUE(book.intoBowl(n) && book.roll(n)) << book.failure();
    }
    std::vector<int> tags() const {
        return {step->riceBall[1]->getTag(), step->riceBall[2]->getTag(), step->riceBall[3]->getTag()};
    }
    std::vector<int> zOrders() const {
        return {step->riceBall[1]->getLocalZOrder(), step->riceBall[2]->getLocalZOrder(),
                step->riceBall[3]->getLocalZOrder()};
    }
    // dippedPlate, crumbsTop, bowlFront.
    std::vector<int> bowlLayers() const {
        return {step->dippedPlate->getLocalZOrder(), step->crumbsTop->getLocalZOrder(),
                step->bowlFront->getLocalZOrder()};
    }
    static constexpr int kArmed = recipetest::armedTag;
    static constexpr int kUsed = recipetest::usedTag;
};

}  // namespace

TEST_F(CrumbBalls, APickedBallLeavesTheOthersWaiting) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        clearTrace();
        grab(n);
        EXPECT_EQ(step->dragging, 1);
        EXPECT_EQ(step->currentBall, n);
        std::vector<int> expected(3, kArmed);
        expected[n - 1] = kUsed;
        EXPECT_EQ(tags(), expected);
        EXPECT_EQ(step->riceBall[n]->getLocalZOrder(), 10);
        EXPECT_EQ(count("sound", "button.mp3"), 1);
        Sprite* hand = step->handPointer[1];
        EXPECT_TRUE(hand->isVisible());
        EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
        expectNear(hand->getPosition(), step->m(370, 513), "hint over the bowl", 10.5f);
        // A second finger takes nothing while one ball is carried.
        press(ballPoint(n % 3 + 1));
        frames(1);
        EXPECT_EQ(step->currentBall, n);

        // Let go away from the bowl: it flies home and every ball may be
        // taken again.
        const long stopsBefore = stopCalls();
        letGo({700, 150});
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->handPointer[1]->isVisible() && step->handPointer[1]->getNumberOfRunningActions() == 0);
        EXPECT_GT(stopCalls(), stopsBefore);
        EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);
        EXPECT_EQ(tags(), std::vector<int>(3, kUsed));
        EXPECT_EQ(zOrders(), (std::vector<int>{1, 2, 3}));
        wait(0.5);
        expectNear(step->riceBall[n]->getPosition(), step->homeSpot(n), "home");
        waitInput();
        EXPECT_TRUE(inputOn());
    }
}

TEST_F(CrumbBalls, AMoveOverTheZoneDropsThePlainBallIntoTheBowl) {
    grab(2);
    // Carried: the ball at the finger in the plate's space, the probe at the
    // finger.
    const Vec2 over{200, 300};
    moveTo(over);
    expectNear(step->riceBall[2]->getPosition(), step->dippedPlate->convertToNodeSpace(over), "ball at finger");
    expectNear(step->tipProbe->getPosition(), over, "probe at finger");
    EXPECT_FALSE(step->inBowl);

    moveTo(zoneCentre());
    EXPECT_TRUE(step->inBowl);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(bowlLayers(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(step->riceBall[2]->getLocalZOrder(), 4);
    expectNear(step->riceBall[2]->getPosition(), Arancini_Level5::inBowlSpot(), "in the bowl");
    // Further moves of the same finger do nothing.
    moveTo({100, 100});
    expectNear(step->riceBall[2]->getPosition(), Arancini_Level5::inBowlSpot(), "stays in the bowl");

    wait(0.3);
    waitInput();
    EXPECT_TRUE(inputOn());
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
    EXPECT_NEAR(hand->getPosition().y, step->m(364, 471).y, 1e-3f);
    EXPECT_NEAR(hand->getPosition().x, step->m(364, 471).x, 60.5f * step->ratioX);
    // The others cannot be taken while this one is in the bowl.
    grab(1);
    EXPECT_EQ(step->dragging, 0);
}

TEST_F(CrumbBalls, RollingFollowsTheFingerOnlyInsideTheBowlBox) {
    grabInBowl(1);
    Sprite* ball = step->riceBall[1];
    const Vec2 inside = rollingPoint();
    moveTo(inside);
    expectNear(ball->getPosition(), step->dippedPlate->convertToNodeSpace(inside), "follows inside");
    expectNear(step->tipProbe->getPosition(), inside, "probe inside");
    const Vec2 ballThere = ball->getPosition();
    const int coatBefore = coat(1);
    ASSERT_GT(coatBefore, 0);

    // Outside the box neither moves, and the moves still roll the ball.
    const Rect box = step->rollingArea();
    const Vec2 outside[] = {{box.minX() - 2, inside.y}, {box.maxX() + 2, inside.y},
                            {inside.x, box.minY() - 2}, {inside.x, box.maxY() + 2}};
    for (const Vec2& at : outside) {
        frames(2);
        const float turned = ball->getRotation();
        moveTo(at);
        expectNear(ball->getPosition(), ballThere, "ball stays");
        expectNear(step->tipProbe->getPosition(), inside, "probe stays");
        EXPECT_FLOAT_EQ(ball->getRotation(), turned + 1.f);
    }
    EXPECT_EQ(coat(1), coatBefore + 5 * 4);
}

TEST_F(CrumbBalls, CoatingTakesFiftyOnePacedUnits) {
    grabInBowl(3);
    Sprite* ball = step->riceBall[3];
    int units = 0;
    int moves = 0;
    const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    while (step->inBowl && moves < 400) {
        const int before = coat(3);
        const float turned = ball->getRotation();
        move(rollingPoint() + ring[moves % 4]);
        ++moves;
        if (step->inBowl) {
            EXPECT_FLOAT_EQ(ball->getRotation(), turned + 1.f);
            // A second move in the same frame finds the pace delay running.
            move(rollingPoint());
            ++moves;
            EXPECT_FLOAT_EQ(ball->getRotation(), turned + 2.f);
        }
        const int gained = (step->inBowl ? coat(3) : 255) - before;
        EXPECT_TRUE(gained == 0 || gained == 5) << gained;
        units += gained / 5;
        frames(1);
    }
    EXPECT_EQ(units, 51);
    EXPECT_EQ(coat(3), 255);
    // Each unit needs the 0.025 s delay to have run out: two frames a unit.
    EXPECT_GE(moves, 2 * (51 * 2 - 1) - 2);
}

TEST_F(CrumbBalls, TheRollingSoundStartsAtMostOncePerSecond) {
    grabInBowl(2);
    clearTrace();
    roll(50);
    EXPECT_EQ(count("sound", "swipe.mp3"), 1);
    roll(20);
    ASSERT_TRUE(step->inBowl);
    EXPECT_EQ(count("sound", "swipe.mp3"), 2);
}

TEST_F(CrumbBalls, LettingGoWhileRollingKeepsTheCoatAndTheBallInTheBowl) {
    grabInBowl(1);
    roll(20);
    const int gained = coat(1);
    ASSERT_GT(gained, 0);
    ASSERT_LT(gained, 255);
    const long stopsBefore = stopCalls();
    letGo(rollingPoint());
    EXPECT_GT(stopCalls(), stopsBefore);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(step->inBowl);
    wait(0.5);
    expectNear(step->riceBall[1]->getPosition(), Arancini_Level5::inBowlSpot(), "back in the middle");
    EXPECT_EQ(coat(1), gained);
    waitInput();
    grab(1);
    roll(6);
    EXPECT_GT(coat(1), gained);
}

TEST_F(CrumbBalls, ACompleteCoatSendsTheBallUpAndBringsTheServingPlateOnce) {
    grabInBowl(2);
    const long stopsBefore = stopCalls();
    clearTrace();
    roll(400);
    Sprite* ball = step->riceBall[2];
    EXPECT_FALSE(step->inBowl);
    EXPECT_TRUE(step->coatedWaiting);
    EXPECT_EQ(int(ball->getOpacity()), 254);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_GT(stopCalls(), stopsBefore);
    EXPECT_EQ(bowlLayers(), (std::vector<int>{2, 1, 1}));
    expectNear(step->dropZone->getPosition(), step->m(580, 520), "zone over the serving plate");
    EXPECT_EQ(childrenNamed(ball, "successBurst"), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(step->getTag(), 10);
    // Further moves of the same finger do not roll it.
    const float turned = ball->getRotation();
    moveTo(rollingPoint());
    EXPECT_FLOAT_EQ(ball->getRotation(), turned);

    wait(0.45);
    expectNear(step->servingPlate->getPosition(), step->m(1000, 500), "plate waits");
    wait(0.75);
    expectNear(step->servingPlate->getPosition(), step->m(577, 500), "plate in");
    waitInput();
    Sprite* hand = step->handPointer[1];
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    expectNear(hand->getPosition(), step->m(370, 513), "hint at the coated ball", 10.5f);

    // A coated ball let go off the plate goes back into the middle of the bowl.
    grab(2);
    expectNear(step->handPointer[1]->getPosition(), step->m(540, 712), "hint over the serving plate", 10.5f);
    moveTo({150, 150});
    letGo({150, 150});
    wait(0.5);
    expectNear(ball->getPosition(), Arancini_Level5::inBowlSpot(), "back over the bowl");
    EXPECT_FALSE(step->inBowl);

    // The plate does not come again with the next ball.
    waitInput();
    ASSERT_TRUE(playbook().deliver(2));
    coatBall(1);
    frames(120);
    expectNear(step->servingPlate->getPosition(), step->m(577, 500), "plate stays");
}

TEST_F(CrumbBalls, EachDeliveredBallShowsAtItsOwnPlaceWhateverTheOrder) {
    const int order[] = {3, 1};
    int delivered = 0;
    for (int n : order) {
        SCOPED_TRACE(n);
        coatBall(n);
        crumbs::Playbook book = playbook();
        ASSERT_TRUE(book.waitPickable(n)) << book.failure();
        framesUntil([&] { return step->servingPlate->getNumberOfRunningActions() == 0; });
        grab(n);
        const Vec2 at = zoneCentre();
        moveTo(at);
        ++delivered;
        Sprite* ball = step->riceBall[n];
        Sprite* copy = step->coatedCopy[n];
        EXPECT_FALSE(ball->isVisible());
        EXPECT_EQ(ball->getTag(), kArmed);
        EXPECT_EQ(step->subCount, delivered);
        EXPECT_FALSE(step->coatedWaiting);
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(inputOn());
        expectNear(step->dropZone->getPosition(), step->m(382, 381), "zone over the bowl again");
        // The plain balls may be taken again.
        for (int other = 1; other <= 3; ++other) {
            if (int(step->riceBall[other]->getOpacity()) == 255) {
                EXPECT_EQ(step->riceBall[other]->getTag(), kUsed);
            }
        }
        frames(1);
        EXPECT_TRUE(copy->isVisible());
        // It starts from the finger: a frame or two into its 0.5 s move.
        const Vec2 start = step->servingPlate->convertToNodeSpace(at);
        const Vec2 way = step->homeSpot(n) - start;
        const float stepLength = std::hypot(way.x, way.y) / 30.f;
        expectNear(copy->getPosition(), start, "copy at the finger", 2.5f * stepLength);
        wait(0.5);
        expectNear(copy->getPosition(), step->homeSpot(n), "copy at its place");
        EXPECT_EQ(childrenNamed(copy, "successBurst"), 1);
        std::vector<int> copyZ;
        for (int k = 1; k <= 3; ++k) copyZ.push_back(step->coatedCopy[k]->getLocalZOrder());
        EXPECT_EQ(copyZ, (std::vector<int>{1, 2, 3}));
        waitInput();
        EXPECT_TRUE(inputOn());
        // Not after the second: Next waits for the third ball.
        EXPECT_FALSE(step->nextButton->isVisible());
    }
    // A delivered ball cannot be picked again.
    grab(3);
    EXPECT_EQ(step->dragging, 0);
}

namespace {

// On a wide screen (ratioX, ratioY and ratioMin part ways): every hint of a
// ball's way by place, rotation and kind; the rolling sound's 1 s gate to
// the frame.
class CrumbWide : public CrumbFixture {
protected:
    CrumbWide() : CrumbFixture({1200, 1024}) {}
    recipetest::HintSpot hint() {
        return recipetest::hintSpot(step->handPointer[1], [this] { frames(1); });
    }
    void waitInput() { framesUntil([&] { return inputOn(); }, 5.0); }
};

TEST_F(CrumbWide, EveryHintOfABallsWay) {
    reachBalls();
    const float rx = step->ratioX;
    recipetest::expectHint(hint(), {177.f * rx + 30.f * step->ratioY, 630.f * step->ratioMin}, 210.f, false, rx,
                           "over the plate");
    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    recipetest::expectHint(hint(), step->m(370, 513), 210.f, false, rx, "carried plain");
    move(zoneCentre());
    ASSERT_TRUE(step->inBowl);
    // The hint over the bowl 0.3 s after the ball went in.
    const int toHint = framesUntil([&] { return step->handPointer[1]->isVisible(); }, 1.0);
    EXPECT_EQ(toHint, framesOf(0.3));
    release(zoneCentre());
    waitInput();
    recipetest::expectHint(hint(), step->m(364, 471), 180.f, true, rx, "in the bowl");

    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    // A rolling move every frame: the sound again with the first move a
    // full second after it started.
    const Vec2 ring[4] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    std::vector<int> sounds;
    for (int f = 0; step->inBowl && f < 600; ++f) {
        const long before = count("sound", "swipe.mp3");
        move(rollingPoint() + ring[f % 4]);
        if (count("sound", "swipe.mp3") > before) sounds.push_back(f);
        frames(1);
    }
    ASSERT_FALSE(step->inBowl);
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], 0);
    for (std::size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i] - sounds[i - 1], framesOf(1.0)) << i;
    release(rollingPoint());
    waitInput();
    recipetest::expectHint(hint(), step->m(370, 513), 210.f, false, rx, "coated, waiting");
    press(ballPoint(1));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    recipetest::expectHint(hint(), step->m(540, 712), 210.f, false, rx, "carried coated");
}

}  // namespace

namespace {

// A plain ball let go away from the bowl flies home in 0.5 s, to the frame.
TEST_F(CrumbBalls, APlainBallLetGoFliesHomeInHalfASecond) {
    grab(1);
    ASSERT_EQ(step->dragging, 1);
    moveTo({700, 150});
    ASSERT_NE(step->riceBall[1]->getPosition(), step->homeSpot(1));
    letGo({700, 150});
    // The let-go's frame took the first step.
    EXPECT_EQ(1 + recipetest::slideFrames(step->riceBall[1], step->homeSpot(1), [this] { frames(1); }),
              framesOf(0.5));
}

}  // namespace

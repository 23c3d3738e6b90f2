// The strainer phase of the frying step: lifts in any order with the hint on
// the lowest ball left, one ball at a time, letting go while holding one,
// the deliveries with their praise, and the whole step from the card to the
// serving scene.
#include <array>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level6_fixture.h"

namespace {

class FryingStrainer : public FryingFixture {
protected:
    void pickStrainer() {
        press(dough::worldCentre(step->strainer));
        frames(1);
    }
    // With the strainer picked up and empty: the probe onto spot i.
    void scoop(int i) {
        move(layerToWorld(step->scoopSpot[std::size_t(i)]));
        frames(1);
    }
    // Holding a ball: the probe onto the serving plate's zone.
    void overPlate() {
        const eng::Vec2 zone = step->plateDropZone->getPosition();
        move(layerToWorld(zone + eng::Vec2{130.f * step->ratioMin, 45.f * step->ratioMin}));
        frames(1);
    }
    void waitInput() { framesUntil([&] { return inputOn(); }, 3.0); }
    eng::Node* hand() const { return step->handPointer[1]; }
    // Where the pick-up hint points for ball i.
    eng::Vec2 ballHint(int i) const {
        const eng::Vec2 at = step->fryingBall[std::size_t(i)]->getPosition();
        return {at.x - 25.f * step->ratioMin, at.y + 90.f * step->ratioMin};
    }
};

TEST_F(FryingStrainer, BallsMayBeLiftedInAnyOrderAndTheHintSuggestsTheLowestLeft) {
    const std::array<std::array<int, 3>, 3> orders = {{{2, 0, 1}, {1, 2, 0}, {0, 1, 2}}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        TearDown();
        SetUp();
        reachTurn(Turn::kStrainerTurn);
        std::vector<int> left = {0, 1, 2};
        for (int ball : order) {
            waitInput();
            pickStrainer();
            EXPECT_EQ(step->carryAnchor, step->m(580, 530));
            EXPECT_TRUE(hand()->isVisible());
            // The hand bobs up to 10 units around its point.
            EXPECT_TRUE(near(hand()->getPosition(), ballHint(left.front()), 10.5f));
            EXPECT_FLOAT_EQ(hand()->getRotation(), 210.f);
            scoop(ball);
            ASSERT_EQ(step->fryingBall[std::size_t(ball)]->getTag(), 99);
            left.erase(std::find(left.begin(), left.end(), ball));
            EXPECT_TRUE(step->ballInStrainer);
            waitInput();
            overPlate();
            release(layerToWorld(step->strainer->getPosition()));
            frames(1);
        }
        framesUntil([&] { return step->toolIndex == Turn::kStoveOffTurn; }, 5.0);
        EXPECT_EQ(step->toolIndex, Turn::kStoveOffTurn);
        EXPECT_EQ(step->deliveredCount(), 3);
        for (eng::Sprite* ball : step->plateBall) {
            EXPECT_TRUE(ball->isVisible());
            EXPECT_FLOAT_EQ(ball->getScaleX(), 1.23f);
        }
    }
}

TEST_F(FryingStrainer, ALiftLocksInputForHalfASecondWhileTheFingerStaysDown) {
    reachTurn(Turn::kStrainerTurn);
    pickStrainer();
    clearTrace();
    scoop(1);
    EXPECT_EQ(count("sound", "whoo_came.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 1);
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_TRUE(near(step->strainer->getPosition(), step->scoopSpot[1]));
    EXPECT_TRUE(step->fryingBall[1]->isVisible());
    EXPECT_FALSE(step->strainerBall->isVisible());
    const int locked = framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_NEAR(locked, framesOf(0.5), 2);
    EXPECT_FALSE(step->fryingBall[1]->isVisible());
    EXPECT_TRUE(step->strainerBall->isVisible());
    EXPECT_FLOAT_EQ(step->strainer->getRotation(), 0.f);
    // The hint now points at the serving plate.
    const eng::Vec2 plate = step->servingPlate->getPosition();
    EXPECT_TRUE(near(hand()->getPosition(), {plate.x, plate.y + 100.f * step->ratioMin}, 12.f));
    EXPECT_FLOAT_EQ(hand()->getRotation(), 230.f);
    EXPECT_EQ(praiseCount(), 0);
}

TEST_F(FryingStrainer, HoldingABallTheStrainerIgnoresTheOtherSpotsAndIsTestedAtItsFarEnd) {
    reachTurn(Turn::kStrainerTurn);
    pickStrainer();
    scoop(0);
    waitInput();
    for (int other : {1, 2}) {
        // The probe itself onto the other spot.
        const eng::Vec2 spot = step->scoopSpot[std::size_t(other)];
        move(layerToWorld(spot + eng::Vec2{130.f * step->ratioMin, 45.f * step->ratioMin}));
        frames(1);
        EXPECT_TRUE(near(step->tipProbe->getPosition(), spot, 0.01f));
        EXPECT_EQ(step->fryingBall[std::size_t(other)]->getTag(), 0) << other;
        EXPECT_TRUE(step->fryingBall[std::size_t(other)]->isVisible()) << other;
    }
    EXPECT_TRUE(step->ballInStrainer);
    EXPECT_EQ(step->deliveredCount(), 0);
    // The finger itself over the plate's zone is not enough while holding.
    move(layerToWorld(step->plateDropZone->getPosition()));
    frames(1);
    EXPECT_EQ(step->deliveredCount(), 0);
}

TEST_F(FryingStrainer, LetGoWithABallTheStrainerStaysArmedWhereItIs) {
    reachTurn(Turn::kStrainerTurn);
    pickStrainer();
    scoop(2);
    waitInput();
    const eng::Vec2 dropAt = layerToWorld({500, 300});
    move(dropAt);
    frames(1);
    clearTrace();
    release(dropAt);
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->strainer->getTag(), recipetest::armedTag);
    const eng::Vec2 at = step->strainer->getPosition();
    EXPECT_TRUE(near(at, step->convertToNodeSpace(dropAt), 0.01f));
    wait(1.0);
    EXPECT_TRUE(near(step->strainer->getPosition(), at, 0.01f));
    EXPECT_TRUE(near(hand()->getPosition(), {at.x + 80.f * step->ratioMin, at.y + 85.f * step->ratioMin}, 12.f));
    EXPECT_FLOAT_EQ(hand()->getRotation(), 180.f);
    // Taken up again, it points at the plate and returns to its usual spot.
    pickStrainer();
    EXPECT_EQ(step->carryAnchor, step->m(580, 530));
    const eng::Vec2 plate = step->servingPlate->getPosition();
    EXPECT_TRUE(near(hand()->getPosition(), {plate.x, plate.y + 100.f * step->ratioMin}, 12.f));
    overPlate();
    EXPECT_EQ(step->deliveredCount(), 1);
}

TEST_F(FryingStrainer, TheFirstTwoDeliveriesPraiseWithoutABurstTheThirdBurstsAndMovesOn) {
    reachTurn(Turn::kStrainerTurn);
    struct Delivery {
        int ball;
        int burstsAfter;
        bool movesOn;
    };
    const Delivery deliveries[] = {{0, 0, false}, {1, 0, false}, {2, 1, true}};
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.ball);
        ASSERT_TRUE(inputOn());
        pickStrainer();
        scoop(d.ball);
        waitInput();
        clearTrace();
        overPlate();
        EXPECT_EQ(count("sound", "whoo_came.mp3"), 1);
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(step->ballInStrainer);
        EXPECT_EQ(step->deliveredCount(), d.ball + 1);
        EXPECT_TRUE(near(step->strainer->getPosition(), step->m(690, 495)));
        EXPECT_EQ(step->strainer->getTag(), d.movesOn ? recipetest::usedTag : recipetest::armedTag);
        EXPECT_TRUE(step->plateBall[std::size_t(d.ball)]->isVisible());
        // The lifted ball leaves the strainer as it lands on the plate.
        wait(0.75);
        EXPECT_FALSE(step->strainerBall->isVisible());
        EXPECT_FLOAT_EQ(step->plateBall[std::size_t(d.ball)]->getScaleX(), 1.23f);
        wait(0.5);  // rotations 0.4 s, then 0.6 s
        EXPECT_EQ(praiseCount(), 1);
        EXPECT_EQ(particlesNamed(step->servingPlate, "successBurst"), d.burstsAfter);
        if (d.movesOn) {
            framesUntil([&] { return step->toolIndex == Turn::kStoveOffTurn; }, 3.0);
            EXPECT_EQ(step->toolIndex, Turn::kStoveOffTurn);
            EXPECT_NEAR(step->strainer->getPosition().x, 1000.f, 0.5f);
            EXPECT_EQ(step->stoveKnob->getTag(), recipetest::armedTag);
        } else {
            waitInput();
            EXPECT_TRUE(near(step->strainer->getPosition(), step->m(580, 530), 0.5f));
        }
    }
}

TEST_F(FryingStrainer, TheWholeStepFromTheCardToTheServingScene) {
    closeCard();
    frying::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestPizzaEatServe);
    // A burst after the pour, both knob taps and the third delivery, each
    // with its praise; a praise alone after the first two deliveries; the
    // completion's own praise.
    EXPECT_EQ(praiseCount(), 4 + 2 + 1);
}

}  // namespace

// A ball is lifted when the probe's box comes within 35 of its spot: just
// outside that nothing happens, just inside it lifts.
TEST_F(FryingStrainer, TheLiftCircleHasARadiusOfThirtyFive) {
    reachTurn(Turn::kStrainerTurn);
    pickStrainer();
    const eng::Vec2 spot = step->scoopSpot[0];
    move(layerToWorld(spot + eng::Vec2{-200.f, 0.f}));
    frames(1);
    const float half = step->tipProbe->getBoundingBox().size.width / 2;
    const float reach = 35.f * step->ratioMin + half;
    move(layerToWorld(spot - eng::Vec2{reach + 0.5f, 0.f}));
    frames(1);
    EXPECT_FALSE(step->ballInStrainer) << "just outside";
    move(layerToWorld(spot - eng::Vec2{reach - 0.5f, 0.f}));
    frames(1);
    EXPECT_TRUE(step->ballInStrainer) << "just inside";
    EXPECT_EQ(step->fryingBall[0]->getTag(), 99);
    // The lift tips the strainer to -10 and back, 0.25 s (15 frames) each
    // way; one frame has run with the lift.
    frames(5);
    EXPECT_NEAR(step->strainer->getRotation(), -4.f, 0.01f);
    frames(9);
    EXPECT_NEAR(step->strainer->getRotation(), -10.f, 0.01f);
    frames(6);
    EXPECT_NEAR(step->strainer->getRotation(), -6.f, 0.01f);
    frames(9);
    EXPECT_NEAR(step->strainer->getRotation(), 0.f, 0.01f);
}

// Each delivery sampled from the drop over the plate: the strainer's shake,
// the ball leaving it and growing on the plate, the praise (or, for the
// last, the burst) at 1 s, and the strainer's way back (or off the table).
TEST_F(FryingStrainer, EachDeliveryByTheClock) {
    reachTurn(Turn::kStrainerTurn);
    const eng::Vec2 drop = step->m(690, 495), anchor = step->m(580, 530);
    const eng::Vec2 away{1000.f * step->ratioX, anchor.y};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const bool last = n == 2;
        waitInput();
        pickStrainer();
        scoop(n);
        waitInput();
        eng::Sprite* ball = step->plateBall[std::size_t(n)];
        const float ballScale = ball->getScaleX();
        clearTrace();
        const int bursts = particlesNamed(step->servingPlate, "successBurst");
        overPlate();
        int elapsed = 1;
        const auto until = [&](double t) {
            frames(framesOf(t) - elapsed);
            elapsed = framesOf(t);
        };
        until(0.1);
        EXPECT_NEAR(step->strainer->getRotation(), -5.f, 0.5f);
        until(0.2);
        EXPECT_NEAR(step->strainer->getRotation(), -10.f, 0.01f);
        until(0.4);
        EXPECT_NEAR(step->strainer->getRotation(), 0.f, 0.01f);
        EXPECT_FLOAT_EQ(step->strainerBall->getScaleX(), 0.8f);
        EXPECT_FLOAT_EQ(ball->getScaleX(), ballScale);
        until(0.5);
        EXPECT_NEAR(step->strainerBall->getScaleX(), 0.4f, 0.01f);
        EXPECT_TRUE(step->strainerBall->isVisible());
        until(0.6);
        EXPECT_NEAR(ball->getScaleX(), (ballScale + 1.23f) / 2, 0.01f);
        until(0.62);
        EXPECT_FALSE(step->strainerBall->isVisible());
        until(0.7);
        EXPECT_FLOAT_EQ(ball->getScaleX(), 1.23f);
        until(0.98);
        EXPECT_EQ(praiseCount(), 0);
        until(1.02);
        EXPECT_EQ(praiseCount(), 1);
        EXPECT_EQ(particlesNamed(step->servingPlate, "successBurst"), bursts + (last ? 1 : 0));
        if (!last) {
            until(1.24);
            EXPECT_TRUE(near(step->strainer->getPosition(), drop));
            until(1.4);
            EXPECT_TRUE(near(step->strainer->getPosition(), (drop + anchor) * 0.5f, 0.5f));
            until(1.55);
            EXPECT_TRUE(near(step->strainer->getPosition(), anchor));
            EXPECT_EQ(step->strainer->getTag(), recipetest::armedTag);
            EXPECT_EQ(step->toolIndex, Turn::kStrainerTurn);
        } else {
            until(1.49);
            EXPECT_TRUE(near(step->strainer->getPosition(), drop));
            until(1.75);
            EXPECT_TRUE(near(step->strainer->getPosition(), (drop + anchor) * 0.5f, 0.5f));
            until(2.0);
            EXPECT_TRUE(near(step->strainer->getPosition(), anchor));
            until(2.25);
            EXPECT_TRUE(near(step->strainer->getPosition(), (anchor + away) * 0.5f, 0.5f));
            EXPECT_EQ(step->toolIndex, Turn::kStrainerTurn);
            until(2.5 + 1.0 / 60);
            EXPECT_TRUE(near(step->strainer->getPosition(), away));
            EXPECT_EQ(step->toolIndex, Turn::kStoveOffTurn);
        }
    }
}

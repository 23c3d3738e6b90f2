// The frying step's oil, stove and breaded-ball turns, their releases off
// target and the stove switching off into the completion.
#include <cmath>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "arancini_level6_fixture.h"
#include "test_helpers.h"

namespace {

using FryingTurns = FryingFixture;

TEST_F(FryingTurns, TheBottleIsTestedWithItsOwnBoxAndPoursForAboutFourSeconds) {
    reachTurn(Turn::kOilTurn);
    const eng::Vec2 home = step->oilBottle->getPosition();
    press(dough::worldCentre(step->oilBottle));
    frames(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->oilBottle->pictureName(), "AR_screen6_oliv_oil.png");
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    // The probe stays where it was: the bottle itself is tested.
    const eng::Vec2 probeBefore = step->tipProbe->getPosition();
    const eng::Vec2 zone = step->panDropZone->getPosition();
    move(layerToWorld(zone));
    frames(1);
    EXPECT_TRUE(near(step->tipProbe->getPosition(), probeBefore));
    ASSERT_EQ(step->oilBottle->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    ASSERT_NE(step->oilStream, nullptr);
    EXPECT_EQ(step->oilStream->getParent(), step->oilBottle);
    EXPECT_FLOAT_EQ(step->oilStream->getRotation(), 90.f);

    wait(0.6);
    EXPECT_EQ(step->oilStream->getOpacity(), 255);
    EXPECT_EQ(count("sound", "pouring_juice.mp3"), 1);
    EXPECT_FLOAT_EQ(step->oilBottle->getRotation(), -90.f);
    wait(3.0);  // 3.6 s: the stream stopped, the oil in the pan full
    EXPECT_EQ(step->oilStream->getOpacity(), 0);
    EXPECT_EQ(step->panOil->getOpacity(), 255);
    EXPECT_EQ(particlesNamed(step->panOil, "successBurst"), 1);
    EXPECT_EQ(praiseCount(), 1);
    // Tilt back at 4.2-4.4 s, then home and off the table; the resting
    // picture comes back.
    wait(1.2);
    EXPECT_FLOAT_EQ(step->oilBottle->getRotation(), 0.f);
    EXPECT_EQ(step->oilBottle->pictureName(), "AR_screen6_oliv_oil_shadow.png");
    framesUntil([&] { return step->toolIndex == Turn::kStoveOnTurn; }, 3.0);
    EXPECT_EQ(step->toolIndex, Turn::kStoveOnTurn);
    EXPECT_NEAR(step->oilBottle->getPosition().x, 1000.f, 0.5f);
    EXPECT_NEAR(step->oilBottle->getPosition().y, home.y, 0.5f);
    EXPECT_EQ(step->stoveKnob->getTag(), recipetest::armedTag);
}

// Let go off target, each carried tool flies back to where it was taken,
// plays the return sound without cutting other effects and is armed again.
struct ReleaseCase {
    int turn;  // its toolIndex
    // Node name looked up with find().
    const char* tool;
    // Picture expected once the tool is back. For the bottle it differs from the one shown while
    // it is carried, so the return has to restore it.
    const char* restingPicture;
};

class FryingRelease : public FryingFixture, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(FryingRelease, OffTargetTheToolFliesBackWithoutStoppingEffects) {
    const ReleaseCase& c = GetParam();
    reachTurn(c.turn);
    auto* tool = dynamic_cast<eng::Sprite*>(find(c.tool));
    ASSERT_NE(tool, nullptr);
    const eng::Vec2 taken = tool->getPosition();
    press(dough::worldCentre(tool));
    frames(1);
    const eng::Vec2 away = layerToWorld({700, 100});
    move(away);
    frames(1);
    const long stopsBefore = stopCalls();
    clearTrace();
    release(away);
    const eng::Vec2 anchor = c.turn == Turn::kStrainerTurn ? step->m(580, 530) : taken;
    // Every tool flies back in 0.5 s, to the frame.
    EXPECT_EQ(recipetest::slideFrames(tool, anchor, [this] { frames(1); }), framesOf(0.5));
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_EQ(stopCalls(), stopsBefore);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(near(tool->getPosition(), anchor, 0.5f));
    EXPECT_EQ(tool->getTag(), recipetest::armedTag);
    EXPECT_EQ(tool->pictureName(), c.restingPicture);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
}

// A second finger landing on the carried tool picks nothing: the tool's way
// back stays where it was taken, not where it is being carried.
TEST_P(FryingRelease, ASecondFingerOnTheCarriedToolLeavesItsWayBack) {
    const ReleaseCase& c = GetParam();
    reachTurn(c.turn);
    auto* tool = dynamic_cast<eng::Sprite*>(find(c.tool));
    ASSERT_NE(tool, nullptr);
    press(dough::worldCentre(tool));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    // carryAnchor is set by the pick-up and is where the flight back ends. A second pick-up in
    // mid-carry would overwrite it with the tool's carried position.
    const eng::Vec2 anchor = step->carryAnchor;
    const eng::Vec2 away = layerToWorld({700, 100});
    move(away);
    frames(1);
    // Drops the first finger's pick-up sound, so a count of 0 below speaks for the second finger
    // alone.
    clearTrace();
    // The 1 makes this a second touch while the first is still down.
    press(dough::worldCentre(tool), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0) << "no second pick-up";
    EXPECT_EQ(step->carryAnchor, anchor);
    // Given without a finger number, like the first press, so it ends the carrying touch while the
    // second finger stays down.
    release(away);
    frames(1);
    framesUntil([&] { return inputOn(); }, 2.0);
    EXPECT_TRUE(near(tool->getPosition(), anchor, 0.5f));
}

INSTANTIATE_TEST_SUITE_P(CarriedTools, FryingRelease,
                         ::testing::Values(ReleaseCase{1, "oilBottle",
                                                       "AR_screen6_oliv_oil_shadow.png"},
                                           ReleaseCase{3, "breadedPlate",
                                                       "AR_screen3_plate.png"},
                                           ReleaseCase{5, "strainer",
                                                       "AR_screen6_strainer.png"}));

// The knob turns on over 1 s while the glow fades in over 0.5 s, after which
// the plate's turn comes; the oil starts bubbling 0.5 s after the tap.
TEST_F(FryingTurns, TheKnobTurnsAndTheGlowFadesByTheClock) {
    reachTurn(Turn::kStoveOnTurn);
    press(knobPoint());
    ASSERT_EQ(step->stoveKnob->getTag(), recipetest::usedTag);
    release(knobPoint());
    int elapsed = 0;
    const auto until = [&](double t) {
        frames(framesOf(t) - elapsed);
        elapsed = framesOf(t);
    };
    until(0.25);
    EXPECT_NEAR(step->stoveKnob->getRotation(), -67.5f, 0.01f);
    EXPECT_NEAR(int(step->stoveGlow->getOpacity()), 128, 1);
    until(0.49);
    EXPECT_FALSE(step->fryOilParticle->isVisible());
    EXPECT_EQ(step->toolIndex, Turn::kStoveOnTurn);
    until(0.5);
    EXPECT_NEAR(step->stoveKnob->getRotation(), -45.f, 0.01f);
    EXPECT_EQ(int(step->stoveGlow->getOpacity()), 255);
    EXPECT_EQ(step->toolIndex, Turn::kBallsTurn);
    EXPECT_TRUE(step->fryOilParticle->isVisible());
    until(0.99);
    EXPECT_NE(step->stoveKnob->getRotation(), 0.f);
    until(1.0);
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 0.f);
}

TEST_F(FryingTurns, TheKnobSwitchesOnWithABurstAPraiseAndTheOilBubbling) {
    reachTurn(Turn::kStoveOnTurn);
    EXPECT_TRUE(step->tapHand.hand->isVisible());
    EXPECT_TRUE(near(step->tapHand.hand->getPosition(), step->m(290, 275)));
    // Taps elsewhere do nothing, not even a sound.
    tap(layerToWorld({700, 100}));
    frames(1);
    EXPECT_EQ(count("sound", "beep.mp3"), 0);
    const long praiseBefore = praiseCount();
    tap(knobPoint());
    frames(1);
    EXPECT_EQ(count("sound", "beep.mp3"), 1);
    EXPECT_EQ(step->stoveKnob->getTag(), recipetest::usedTag);
    EXPECT_FALSE(step->tapHand.hand->isVisible());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(particlesNamed(step->fryingPan, "successBurst"), 1);
    EXPECT_EQ(praiseCount(), praiseBefore + 1);
    wait(0.55);
    EXPECT_TRUE(step->fryOilParticle->isVisible());
    EXPECT_EQ(step->stoveGlow->getOpacity(), 255);
    EXPECT_EQ(step->toolIndex, Turn::kBallsTurn);
    wait(0.5);
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 0.f);
}

TEST_F(FryingTurns, TheBreadedPlateLeadsToTheStrainerExactlyThirteenAndAHalfSecondsAfterItsDrop) {
    reachTurn(Turn::kBallsTurn);
    press(dough::worldCentre(step->breadedPlate));
    frames(1);
    const eng::Vec2 zone = step->panDropZone->getPosition();
    // The finger on the zone puts the probe 50 units below it: off the flat
    // zone, so no drop yet.
    move(layerToWorld(zone + eng::Vec2{0, 95.f * step->ratioMin}));
    frames(1);
    EXPECT_TRUE(near(step->tipProbe->getPosition(), zone + eng::Vec2{0, 45.f * step->ratioMin}));
    EXPECT_EQ(step->breadedPlate->getTag(), recipetest::armedTag);
    const eng::Vec2 anchor = step->carryAnchor;
    move(layerToWorld(zone + eng::Vec2{0, 50.f * step->ratioMin}));
    frames(1);
    ASSERT_EQ(step->breadedPlate->getTag(), recipetest::usedTag);
    clearTrace();

    struct Check {
        double at;
        std::vector<bool> fryingShown;
        std::vector<bool> breadedShown;
    };
    // Sampled a little after each event.
    const Check checks[] = {
        {1.4, {false, false, false}, {true, true, true}},
        {1.6, {true, false, false}, {true, true, false}},
        {2.6, {true, true, false}, {true, false, false}},
        {3.6, {true, true, true}, {false, false, false}},
    };
    int elapsed = 0;
    const auto run = [&](double seconds) {
        frames(framesOf(seconds));
        elapsed += framesOf(seconds);
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.at);
        run(c.at - double(elapsed) / 60.0);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(step->fryingBall[i]->isVisible(), c.fryingShown[i]) << i;
            EXPECT_EQ(step->breadedBall[i]->isVisible(), c.breadedShown[i]) << i;
        }
    }
    EXPECT_EQ(count("sound", "whoo_came.mp3"), 3);
    EXPECT_EQ(count("sound", "waterSplash.mp3"), 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(particlesNamed(step->fryingBall[i], "oilSplash"), 1) << i;
    EXPECT_EQ(count("sound", "fry_donut.mp3"), 0);
    run(1.0);  // 4.6 s
    EXPECT_EQ(count("sound", "fry_donut.mp3"), 1);
    EXPECT_EQ(praiseCount(), 0);
    // The plate goes home, waits, is rescaled and leaves the table.
    run(2.0);  // 6.6 s
    EXPECT_NEAR(step->breadedPlate->getPosition().x, 1000.f, 0.5f);
    EXPECT_NEAR(step->breadedPlate->getPosition().y, anchor.y, 0.5f);
    EXPECT_FLOAT_EQ(step->breadedPlate->getScaleX(), step->ratioMin);
    // The frying pictures step by 3 s and keep the last.
    run(6.5);  // 13.1 s
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(step->fryingBall[i]->pictureName(), "AR_screen6_fry_ani_4_1.png") << i;
    EXPECT_EQ(step->toolIndex, Turn::kBallsTurn);
    EXPECT_FALSE(inputOn());
    elapsed += framesUntil([&] { return step->toolIndex != Turn::kBallsTurn; }, 2.0);
    EXPECT_NEAR(elapsed, framesOf(13.5), 2);
    // Never 4: the strainer comes at once.
    EXPECT_EQ(step->toolIndex, Turn::kStrainerTurn);
    EXPECT_EQ(step->strainer->getTag(), recipetest::armedTag);
}

TEST_F(FryingTurns, EachBreadedBallVanishesWhereAFriedBallAppearsThatMoment) {
    reachTurn(Turn::kBallsTurn);
    press(dough::worldCentre(step->breadedPlate));
    frames(1);
    move(layerToWorld(step->panDropZone->getPosition() + eng::Vec2{0, 50.f * step->ratioMin}));
    frames(1);
    ASSERT_EQ(step->breadedPlate->getTag(), recipetest::usedTag);

    struct Landing {
        std::size_t breaded;
        eng::Vec2 spot;  // in the plate
        std::size_t fried;
        double at;  // seconds after the drop
    };
    // Balls 2, 1, 0 in turn, each onto the spot of the fried ball that shows
    // as it lands.
    const Landing landings[] = {
        {2, {-63, -68}, 0, 1.5},
        {1, {87, -58}, 1, 2.5},
        {0, {10, -119}, 2, 3.5},
    };
    int elapsed = 0;
    const auto until = [&](double seconds) {
        const int n = framesOf(seconds) - elapsed;
        frames(n);
        elapsed += n;
    };
    for (const Landing& l : landings) {
        SCOPED_TRACE(l.breaded);
        eng::Sprite* ball = step->breadedBall[l.breaded];
        eng::Sprite* fried = step->fryingBall[l.fried];
        until(l.at - 0.1);
        EXPECT_TRUE(ball->isVisible());
        EXPECT_FALSE(fried->isVisible());
        EXPECT_FALSE(near(ball->getPosition(), l.spot, 1.f));
        until(l.at + 0.05);
        EXPECT_FALSE(ball->isVisible());
        EXPECT_TRUE(fried->isVisible());
        EXPECT_TRUE(near(ball->getPosition(), l.spot)) << ball->getPosition().x << "," << ball->getPosition().y;
        EXPECT_FLOAT_EQ(ball->getScaleX(), 0.75f);
        // On the table, the spot is where the fried ball stands.
        const eng::Vec2 landed = step->breadedPlate->convertToWorldSpace(ball->getPosition());
        EXPECT_TRUE(near(landed, layerToWorld(fried->getPosition()), 4.f * step->ratioMin))
            << landed.x << "," << landed.y;
    }
}

TEST_F(FryingTurns, TheBallsWobbleAgainstEachOther) {
    reachTurn(Turn::kStrainerTurn);
    // 0.5 s into a wobble leg after the frying started: balls 0 and 2 lean
    // one way, ball 1 the other (the legs run in step).
    const float r0 = step->fryingBall[0]->getRotation();
    const float r1 = step->fryingBall[1]->getRotation();
    const float r2 = step->fryingBall[2]->getRotation();
    // Equal turns for balls 0 and 2 and the opposite for ball 1, compared within the same frame
    // because the angles keep changing.
    EXPECT_FLOAT_EQ(r0, r2);
    EXPECT_FLOAT_EQ(r1, -r0);
    wait(0.25);
    // Three balls at rest would satisfy the equalities above; a non-zero angle shows that they
    // really move.
    EXPECT_NE(step->fryingBall[0]->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(step->fryingBall[1]->getRotation(), -step->fryingBall[0]->getRotation());
}

TEST_F(FryingTurns, FryingPicturesStepByThreeSecondsWhileTheBallsWobbleOneDegreeEachWay) {
    closeCard();
    step->DelayTask(12);
    struct Sample {
        double at;
        float lean;  // balls 0 and 2; ball 1 leans the other way
        const char* picture;
    };
    // Legs of 0.5 s to -1, 0, +1, 0, again and again; pictures by 3 s.
    const Sample samples[] = {
        {0.25, -0.5f, "AR_screen6_fry_ani_2_1.png"}, {0.5, -1.f, "AR_screen6_fry_ani_2_1.png"},
        {0.75, -0.5f, "AR_screen6_fry_ani_2_1.png"}, {1.0, 0.f, "AR_screen6_fry_ani_2_1.png"},
        {1.25, 0.5f, "AR_screen6_fry_ani_2_1.png"},  {1.5, 1.f, "AR_screen6_fry_ani_2_1.png"},
        {2.0, 0.f, "AR_screen6_fry_ani_2_1.png"},    {2.5, -1.f, "AR_screen6_fry_ani_2_1.png"},
        {2.9, 0.f, "AR_screen6_fry_ani_2_1.png"},    {3.1, 0.f, "AR_screen6_fry_ani_3_1.png"},
        {5.9, 0.f, "AR_screen6_fry_ani_3_1.png"},    {6.1, 0.f, "AR_screen6_fry_ani_4_1.png"},
        {9.5, 1.f, "AR_screen6_fry_ani_4_1.png"},    {12.5, -1.f, "AR_screen6_fry_ani_4_1.png"},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        const bool checkLean = s.at - std::floor(s.at / 0.25) * 0.25 < 1e-9;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(step->fryingBall[i]->pictureName(), s.picture) << i;
            if (checkLean) {
                EXPECT_NEAR(step->fryingBall[i]->getRotation(), i == 1 ? -s.lean : s.lean, 0.05f) << i;
            }
        }
    }
}

TEST_F(FryingTurns, StoveOffSilencesEverythingThenBeepsAndCompletes) {
    reachTurn(Turn::kStoveOffTurn);
    ASSERT_NE(step->fryOilParticle, nullptr);
    clearTrace();
    eng::Audio::instance().reset();
    const long praiseBefore = praiseCount();
    tap(knobPoint());
    frames(1);
    // The frying loop is silenced first, so the beep is heard.
    const std::vector<std::string> calls = eng::Audio::instance().callNames();
    const auto stop = std::find(calls.begin(), calls.end(), "stopAllEffects");
    const auto beep = std::find(calls.begin(), calls.end(), "playEffect");
    ASSERT_NE(beep, calls.end());
    ASSERT_NE(stop, calls.end());
    EXPECT_LT(stop, beep);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "stopAllEffects"), 1);
    EXPECT_EQ(eng::Audio::instance().effectsPlayed().front(), "beep.mp3");
    EXPECT_EQ(step->stoveKnob->getTag(), recipetest::usedTag);
    EXPECT_EQ(particlesNamed(step->fryingPan, "successBurst"), 2);
    EXPECT_EQ(praiseCount(), praiseBefore + 1);
    wait(0.55);
    EXPECT_EQ(step->stoveGlow->getOpacity(), 0);
    EXPECT_EQ(step->toolIndex, Turn::kDoneTurn);
    EXPECT_EQ(step->fryOilParticle, nullptr);
    EXPECT_EQ(particlesNamed(step->fryingPan, "fryOilParticle"), 0);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(inputOn());
    wait(0.5);
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), -90.f);
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    wait(1.1);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(inputOn());
}

TEST_F(FryingTurns, NextGoesStraightToTheServingSceneAfterWritingTheAdCheck) {
    reachTurn(Turn::kStoveOffTurn);
    // The playbook's calls return false when they fail, and failure() then holds the reason shown
    // in the message.
    frying::Playbook book = playbook();
    ASSERT_TRUE(book.playTurn(Turn::kStoveOffTurn)) << book.failure();
    clearTrace();
    ASSERT_TRUE(book.tapNext()) << book.failure();
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_TRUE(step->nextButton->isEnabled());
    // The whole list is compared, so another switch before or after this one would fail.
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestPizzaEatServe);
}

}  // namespace

namespace {

// Every turn's hint (place, rotation, bob or the tap hand standing still)
// and where the hand points once the bottle or the plate is picked up.
// On a wide screen, where ratioX and ratioMin part ways.
class FryingHints : public FryingFixture {
protected:
    FryingHints() : FryingFixture({1200, 1024}) {}
};

TEST_F(FryingHints, EveryTurnPointsWhereItsTableSays) {
    struct Row {
        int turn;
        bool tapHand;
        eng::Vec2 at;  // in layer units
        float rotation;
    };
    const auto rows = [this] {
        const float rx = step->ratioX, rm = step->ratioMin;
        return std::vector<Row>{
            {Turn::kOilTurn, false, {630.f * rx - 28.f * rm, 706.f * rm}, 180},
            {Turn::kStoveOnTurn, true, step->m(290, 275), 0},
            {Turn::kBallsTurn, false, {600.f * rx, 555.f * rm}, 180},
            {Turn::kStrainerTurn, false, {580.f * rx + 80.f * rm, 615.f * rm}, 180},
            {Turn::kStoveOffTurn, true, step->m(290, 275), 0},
        };
    };
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        const auto tick = [this] { frames(1); };
        if (row.tapHand) {
            const recipetest::HintSpot spot = recipetest::hintSpot(step->tapHand.hand, tick);
            EXPECT_TRUE(near(spot.centre, row.at));
            EXPECT_TRUE(near(spot.swing, {0, 0}));
            EXPECT_FLOAT_EQ(spot.rotation, row.rotation);
            EXPECT_FALSE(step->handPointer[1]->isVisible());
            continue;
        }
        recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), row.at, row.rotation, false,
                               step->ratioX, "armed");
        if (row.turn == Turn::kStrainerTurn) continue;
        press(dough::worldCentre(turnTarget(row.turn)));
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        const eng::Vec2 zone = step->panDropZone->getPosition();
        recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick),
                               zone + eng::Vec2{0, 80.f * step->ratioMin}, 180, false, step->ratioX, "carried");
    }
}

}  // namespace

namespace {

using FryingClock = FryingFixture;

// The bottle's pour sampled from the hit: at the pour point at once, tilted
// over 0.5 s, the stream from 0.5 s to 3.5 s, the oil fading in over 3 s from
// 0.5 s, upright again over 4.2-4.4 s, home by 4.9 s and off by 5.4 s.
TEST_F(FryingClock, TheOilPourByTheClock) {
    reachTurn(Turn::kOilTurn);
    press(dough::worldCentre(step->oilBottle));
    frames(1);
    const eng::Vec2 anchor = step->carryAnchor;
    move(layerToWorld(step->panDropZone->getPosition()));
    ASSERT_EQ(step->oilBottle->getTag(), recipetest::usedTag);
    int elapsed = 0;
    const auto until = [&](double t) {
        frames(framesOf(t) - elapsed);
        elapsed = framesOf(t);
    };
    frames(1);
    elapsed = 1;
    EXPECT_TRUE(near(step->oilBottle->getPosition(), step->m(340, 625)));
    until(0.25);
    EXPECT_NEAR(step->oilBottle->getRotation(), -45.f, 0.01f);
    until(0.48);
    EXPECT_EQ(step->oilStream->getOpacity(), 0);
    until(0.52);
    EXPECT_EQ(step->oilStream->getOpacity(), 255);
    EXPECT_FLOAT_EQ(step->oilBottle->getRotation(), -90.f);
    until(2.0);
    EXPECT_NEAR(int(step->panOil->getOpacity()), 128, 1);
    until(3.48);
    EXPECT_EQ(step->oilStream->getOpacity(), 255);
    until(3.52);
    EXPECT_EQ(step->oilStream->getOpacity(), 0);
    until(4.18);
    EXPECT_FLOAT_EQ(step->oilBottle->getRotation(), -90.f);
    until(4.3);
    EXPECT_NEAR(step->oilBottle->getRotation(), -45.f, 0.01f);
    until(4.4);
    EXPECT_FLOAT_EQ(step->oilBottle->getRotation(), 0.f);
    EXPECT_TRUE(near(step->oilBottle->getPosition(), step->m(340, 625)));
    until(4.9);
    EXPECT_TRUE(near(step->oilBottle->getPosition(), anchor));
    EXPECT_EQ(step->toolIndex, Turn::kOilTurn);
    until(5.4);
    EXPECT_TRUE(near(step->oilBottle->getPosition(), {1000.f * step->ratioX, anchor.y}));
    EXPECT_EQ(step->toolIndex, Turn::kStoveOnTurn);
}

// The breaded plate, then the serving plate and the strainer come in over
// 0.7 s, in frames.
TEST_F(FryingClock, ThePlatesAndTheStrainerComeInOverSevenTenths) {
    reachTurn(Turn::kStoveOnTurn);
    tap(knobPoint());
    EXPECT_EQ(recipetest::slideFrames(step->breadedPlate, step->m(600, 455), [this] { frames(1); }),
              framesOf(0.7));
    framesUntil([&] { return inputOn(); }, 2.0);
    frying::Playbook book = playbook();
    ASSERT_TRUE(book.playTurn(Turn::kBallsTurn)) << book.failure();
    EXPECT_EQ(recipetest::slideFrames(step->strainer, step->m(580, 530), [this] { frames(1); }, 1200),
              framesOf(0.7));
    EXPECT_TRUE(near(step->servingPlate->getPosition(), step->m(600, 455)));
}

}  // namespace

namespace {

using FryingPieces = FryingHints;

// The pan slides in over 0.75 s; the breaded plate is over the pan by 0.5 s
// after its drop, back home by 5 s and off the table by 6 s.
TEST_F(FryingPieces, ThePanAndTheBreadedPlateByTheClock) {
    closeCard();
    EXPECT_EQ(recipetest::slideFrames(step->fryingPan, {210, 254}, [this] { frames(1); }), framesOf(0.75));

    TearDown();
    SetUp();
    reachTurn(Turn::kBallsTurn);
    press(dough::worldCentre(step->breadedPlate));
    frames(1);
    const eng::Vec2 anchor = step->carryAnchor;
    move(layerToWorld(step->panDropZone->getPosition() + eng::Vec2{0, 50.f * step->ratioMin}));
    ASSERT_EQ(step->breadedPlate->getTag(), recipetest::usedTag);
    int over = -1, home = -1, gone = -1;
    for (int f = 1; f <= framesOf(7.0); ++f) {
        frames(1);
        const eng::Vec2 p = step->breadedPlate->getPosition();
        if (over < 0 && near(p, step->m(375, 680))) over = f;
        if (home < 0 && over > 0 && near(p, anchor)) home = f;
        if (gone < 0 && near(p, {1000.f * step->ratioX, anchor.y})) gone = f;
    }
    EXPECT_EQ(over, framesOf(0.5));
    EXPECT_EQ(home, framesOf(5.0));
    EXPECT_EQ(gone, framesOf(6.0));
}

// The strainer's hints: at the first ball left while empty, over the
// serving plate once it holds a ball, at the strainer when let go with it.
TEST_F(FryingPieces, TheStrainersHints) {
    reachTurn(Turn::kStrainerTurn);
    press(dough::worldCentre(step->strainer));
    frames(1);
    const auto tick = [this] { frames(1); };
    const float rm = step->ratioMin;
    const eng::Vec2 ball = step->fryingBall[0]->getPosition();
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), ball + eng::Vec2{-25.f * rm, 90.f * rm},
                           210.f, false, step->ratioX, "at the first ball");
    move(layerToWorld(step->scoopSpot[0]));
    frames(1);
    ASSERT_TRUE(step->ballInStrainer);
    framesUntil([&] { return inputOn(); }, 2.0);
    const eng::Vec2 plate = step->servingPlate->getPosition();
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), plate + eng::Vec2{0, 100.f * rm}, 230.f,
                           false, step->ratioX, "over the serving plate");
    // Let go holding the ball: the strainer stays, the hand points at it.
    release(layerToWorld(step->strainer->getPosition()));
    frames(1);
    const eng::Vec2 strainer = step->strainer->getPosition();
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick),
                           strainer + eng::Vec2{80.f * rm, 85.f * rm}, 180.f, false, step->ratioX, "at the strainer");
    // Picked up again with its ball: over the serving plate.
    press(layerToWorld(strainer));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), plate + eng::Vec2{0, 100.f * rm}, 230.f,
                           false, step->ratioX, "picked up holding the ball");
}

}  // namespace

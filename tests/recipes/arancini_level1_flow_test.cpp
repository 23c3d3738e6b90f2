// The rice boiling step's turns: the jug's pour, the two knob taps, the rice
// pour, the boiling under the gauge, the completion and Next. Times are
// counted from the event that starts each stretch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arancini_level1_fixture.h"
#include "engine/particles.h"
#include "test_helpers.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

class RiceFlow : public RiceFixture {};

using recipetest::expectNear;

// A bobbing hint hand is within its 10-unit bob of its point.
void expectHintAt(const Node* hand, Vec2 expected, const char* what) {
    EXPECT_TRUE(hand->isVisible()) << what;
    EXPECT_NEAR(hand->getPositionX(), expected.x, 1e-3f) << what;
    EXPECT_NEAR(hand->getPositionY(), expected.y, 10.01f) << what;
}

}  // namespace

TEST_F(RiceFlow, TheJugComesInWithItsVoiceAndHint) {
    throughCard();
    clearTrace();
    const int took = framesUntil([&] { return step->waterJug->getTag() == armedTag; }, 3.0);
    // The hand-over runs on the frame after the close, then the 0.75 s move.
    EXPECT_NEAR(took, framesOf(0.75), 2);
    EXPECT_EQ(step->toolIndex, Turn::kWaterTurn);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"add water in pot.mp3"});
    expectNear(step->waterJug->getPosition(), step->t(655, 750), "jug ready");
    Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    expectHintAt(hand, step->t(620, 950), "jug hint");
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
}

TEST_F(RiceFlow, TheJugPoursOnTheFirstMoveOverThePan) {
    reachTurn(Turn::kWaterTurn);
    clearTrace();
    const Vec2 home = step->waterJug->getPosition();
    press(home);
    frames(1);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_EQ(step->waterJug->pictureName(), "pizza_water_jug1.png");
    Node* hand = step->handPointer[1];
    expectHintAt(hand, step->t(380, 650), "hint over the pan");
    EXPECT_FLOAT_EQ(hand->getRotation(), 180.f);
    expectNear(step->carryAnchor, home, "carry anchor");

    // Off the pan both jug and probe follow the finger, nothing pours.
    const Vec2 off = step->t(650, 300);
    move(off);
    frames(1);
    expectNear(step->waterJug->getPosition(), off, "jug at the finger");
    expectNear(step->jugProbe->getPosition(), off, "probe at the finger");
    EXPECT_EQ(step->waterJug->getTag(), armedTag);

    move(step->dropZone->getPosition());
    frames(1);
    EXPECT_EQ(step->waterJug->getTag(), usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(hand->isVisible());
    // The jug jumps to its pour point at once and tilts.
    expectNear(step->waterJug->getPosition(), step->t(551, 658), "pour point");
    release(step->dropZone->getPosition());
    frames(1);
    EXPECT_EQ(step->waterJug->pictureName(), "pizza_water_jug1.png");
}

TEST_F(RiceFlow, WaterPourTimeline) {
    reachTurn(Turn::kWaterTurn);
    carryOntoPan(step->waterJug);
    release(step->dropZone->getPosition());
    clearTrace();
    const long stopsBefore = stopCalls();
    // t = 0 is the hit frame (one frame ago).
    wait(1.15);
    EXPECT_FALSE(step->jugStream->isVisible());
    EXPECT_EQ(count("sound", "pouring_juice.mp3"), 0);
    wait(0.1);
    EXPECT_TRUE(step->jugStream->isVisible());
    EXPECT_EQ(count("sound", "pouring_juice.mp3"), 1);
    EXPECT_FLOAT_EQ(step->waterJug->getRotation(), -60.f);
    wait(1.7);  // 2.95 s: half way through the water's 3.5 s fade
    EXPECT_NEAR(int(step->panWater->getOpacity()), 128, 4);
    wait(1.7);  // 4.65 s
    EXPECT_TRUE(step->jugStream->isVisible());
    EXPECT_EQ(stopCalls(), stopsBefore);
    wait(0.1);  // 4.75 s
    EXPECT_FALSE(step->jugStream->isVisible());
    EXPECT_EQ(stopCalls(), stopsBefore + 1);
    EXPECT_EQ(int(step->panWater->getOpacity()), 255);
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), 0);
    // The burst in the pan, over everything, 0.2 s after the fade: 4.9 s to
    // the frame (this clock runs a frame behind the hit), then on to 4.95 s.
    const int toBurst = framesUntil([&] { return particlesNamed(step->ricePan, "successBurst") == 1; }, 1.0);
    EXPECT_EQ(toBurst, framesOf(4.9) - framesOf(4.75) - 1);
    frames(framesOf(4.95) - framesOf(4.9) + 1);
    ASSERT_EQ(particlesNamed(step->ricePan, "successBurst"), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    for (Node* child : step->ricePan->getChildren()) {
        if (child->getName() == "successBurst") {
            EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
            expectNear(child->getPosition(), RecipeStep::centreOf(step->ricePan), "burst at the pan's centre");
        }
    }
    // Back home the jug takes its resting picture, then leaves the table.
    // 4.7-4.9 s the jug turns back, then 0.5 s home and 0.5 s away: 7
    // frames of the 30 home (the clock runs a frame behind the hit).
    wait(0.05);  // 5.0 s
    EXPECT_FLOAT_EQ(step->waterJug->getRotation(), 0.f);
    const Vec2 pour = step->t(551, 658);
    expectNear(step->waterJug->getPosition(), pour + (step->carryAnchor - pour) * (7.f / 30.f), "on its way home",
               0.5f);
    wait(0.45);  // 5.45 s
    EXPECT_EQ(step->waterJug->pictureName(), "pizza_water_jug.png");
    EXPECT_FALSE(step->tapHand.hand->isVisible());
    wait(0.4);  // 5.85 s
    EXPECT_NE(step->stoveKnob->getTag(), armedTag);
    wait(0.1);  // 5.95 s: the stove-on hint
    EXPECT_EQ(step->toolIndex, Turn::kStoveOnTurn);
    EXPECT_EQ(step->stoveKnob->getTag(), armedTag);
    expectNear(step->waterJug->getPosition(), {1000.f * step->ratioX, step->carryAnchor.y}, "jug gone");
    Node* hand = step->tapHand.hand;
    EXPECT_TRUE(hand->isVisible());
    expectNear(hand->getPosition(), step->t(444, 202), "knob hint");
    EXPECT_FLOAT_EQ(hand->getRotation(), 0.f);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    wait(0.3);
    EXPECT_TRUE(inputOn());
}

TEST_F(RiceFlow, AReleasedJugGoesBackSilentlyAndTakesItsPictureBeforeItsHint) {
    reachTurn(Turn::kWaterTurn);
    press(step->waterJug->getPosition());
    frames(1);
    const Vec2 off = step->t(600, 250);
    move(off);
    frames(1);
    clearTrace();
    const long stopsBefore = stopCalls();
    release(off);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // No return sound, and the effects go on.
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(stopCalls(), stopsBefore);
    EXPECT_EQ(step->waterJug->pictureName(), "pizza_water_jug1.png");
    wait(0.5);
    expectNear(step->waterJug->getPosition(), step->t(655, 750), "jug back");
    EXPECT_EQ(step->waterJug->pictureName(), "pizza_water_jug.png");
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    expectHintAt(step->handPointer[1], step->t(620, 950), "jug hint again");
    EXPECT_EQ(step->waterJug->getTag(), armedTag);
    wait(0.3);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, Turn::kWaterTurn);
}

// A second finger landing on the carried jug or bowl picks nothing: the
// tool's way back (and home after its pour) stays where it was taken.
TEST_F(RiceFlow, ASecondFingerOnTheCarriedToolLeavesItsWayBack) {
    struct Row {
        int turn;
        Sprite* Arancini_Level1::*tool;
    };
    const Row rows[] = {{Turn::kWaterTurn, &Arancini_Level1::waterJug}, {Turn::kRiceTurn, &Arancini_Level1::riceBowl}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        Sprite* tool = step->*row.tool;
        const Vec2 taken = tool->getPosition();
        press(taken);
        frames(1);
        ASSERT_EQ(step->dragging, 1);
        const Vec2 off = step->t(600, 250);
        move(off);
        frames(1);
        clearTrace();
        press(off, 1);
        frames(1);
        EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0) << "no second pick-up";
        expectNear(step->carryAnchor, taken, "anchor kept");
        release(off);
        frames(1);
        wait(0.5);
        expectNear(tool->getPosition(), taken, "back where it was taken");
    }
}

TEST_F(RiceFlow, TheKnobSwitchesTheStoveOnAndBringsTheRice) {
    reachTurn(Turn::kStoveOnTurn);
    clearTrace();
    const int burstsBefore = particlesNamed(step->ricePan, "successBurst");
    tapKnob();
    const auto sounds = traced("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "beep.mp3");
    EXPECT_EQ(step->stoveKnob->getTag(), usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->tapHand.hand->isVisible());
    EXPECT_EQ(step->tapHand.hand->getNumberOfRunningActions(), 0u);
    // The burst at once, in the pan.
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), burstsBefore + 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    wait(1.0);
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 90.f);
    EXPECT_EQ(int(step->stoveFlame->getOpacity()), 255);
    EXPECT_EQ(step->toolIndex, Turn::kRiceTurn);
    // The rice bowl's voice after 0.25 s, its hint after its 0.7 s move.
    wait(0.3);
    EXPECT_EQ(count("sound", "add rice.mp3"), 1);
    framesUntil([&] { return step->riceBowl->getTag() == armedTag; }, 2.0);
    expectNear(step->riceBowl->getPosition(), step->t(630, 700), "bowl ready");
    expectHintAt(step->handPointer[1], step->t(630, 845), "bowl hint");
    EXPECT_FLOAT_EQ(step->handPointer[1]->getRotation(), 210.f);
    // The stove stays on.
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 90.f);
}

TEST_F(RiceFlow, TapsThatFindNothingArmedDoNothing) {
    reachTurn(Turn::kWaterTurn);
    clearTrace();
    // The knob is not armed while the jug is.
    tapKnob();
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_NE(step->stoveKnob->getTag(), usedTag);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, Turn::kWaterTurn);
    // Nor is the bowl, still off screen, nor empty table.
    tap(step->riceBowl->getPosition());
    tap(step->t(200, 100));
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(step->dragging, 0);

    // A second tap on a knob that has just fired does nothing either.
    ASSERT_TRUE(playbook().playTurn(Turn::kWaterTurn));
    framesUntil([&] { return step->stoveKnob->getTag() == armedTag && inputOn(); }, 10.0);
    tapKnob();
    clearTrace();
    tapKnob();
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(step->toolIndex, Turn::kStoveOnTurn);
}

TEST_F(RiceFlow, ARiceDropPraisesAtOnceAndPours) {
    reachTurn(Turn::kRiceTurn);
    clearTrace();
    const Vec2 anchor = step->riceBowl->getPosition();
    carryOntoPan(step->riceBowl);
    EXPECT_EQ(step->riceBowl->getTag(), usedTag);
    EXPECT_EQ(step->riceBowl->pictureName(), "AR_screen1_rice_bowl_back.png");
    expectNear(step->carryAnchor, anchor, "carry anchor");
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 0);
    EXPECT_FALSE(inputOn());
    release(step->dropZone->getPosition());
    wait(0.75);
    expectNear(step->riceBowl->getPosition(), step->t(395, 705), "bowl over the pan");
    EXPECT_FLOAT_EQ(step->riceBowl->getScaleY(), 0.9f * step->ratioMin);
    wait(0.3);  // 1.05 s: grains fall and the pan fills
    EXPECT_TRUE(step->riceParticle->isVisible());
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
    EXPECT_GT(step->panRice->getScaleX(), 0.f);
    wait(4.0);  // 5.05 s
    EXPECT_FALSE(step->riceParticle->isVisible());
    EXPECT_FLOAT_EQ(step->panRice->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(step->bowlRice->getScaleX(), 0.8f);
    EXPECT_EQ(step->toolIndex, Turn::kRiceTurn);
    // The boiling starts 6.75 s after the drop.
    wait(1.65);  // 6.7 s
    EXPECT_EQ(step->toolIndex, Turn::kRiceTurn);
    EXPECT_FALSE(step->progressBar.frame()->isVisible());
    wait(0.1);  // 6.8 s
    EXPECT_EQ(step->toolIndex, Turn::kBoilTurn);
    EXPECT_TRUE(step->progressBar.frame()->isVisible());
    EXPECT_FALSE(inputOn());
}

TEST_F(RiceFlow, AReleasedBowlGoesBackWhereItWasPickedUp) {
    reachTurn(Turn::kRiceTurn);
    const Vec2 anchor = step->riceBowl->getPosition();
    press(anchor + Vec2{5, 5});
    frames(1);
    const Vec2 off = step->t(650, 250);
    move(off);
    frames(1);
    clearTrace();
    release(off);
    frames(1);
    EXPECT_TRUE(traced("sound").empty());
    wait(0.5);
    expectNear(step->riceBowl->getPosition(), anchor, "bowl back");
    EXPECT_EQ(step->riceBowl->pictureName(), "AR_screen1_rice_bowl_back.png");
    EXPECT_EQ(step->riceBowl->getTag(), armedTag);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    wait(0.3);
    EXPECT_TRUE(inputOn());
}

TEST_F(RiceFlow, BoilingUnderTheGaugeThenTheStoveOffHint) {
    reachTurn(Turn::kRiceTurn);
    carryOntoPan(step->riceBowl);
    release(step->dropZone->getPosition());
    framesUntil([&] { return step->toolIndex == Turn::kBoilTurn; }, 8.0);
    // t = 0: the boiling began in the frame just run.
    clearTrace();
    const long praiseBefore = praiseCount();
    const int burstsBefore = particlesNamed(step->ricePan, "successBurst");
    wait(0.95);
    EXPECT_FLOAT_EQ(step->progressBar.fillPercent(), 0.f);
    wait(1.0);  // ~2 s: a quarter of the 4 s fill
    EXPECT_NEAR(step->progressBar.fillPercent(), 25.f, 2.f);
    expectNear(step->progressBar.frame()->getPosition(), step->s(100, 512), "gauge at rest");
    EXPECT_EQ(step->boiledRice, nullptr);
    wait(0.6);  // ~2.55 s: the boiled rice is made and fades in
    ASSERT_NE(step->boiledRice, nullptr);
    EXPECT_EQ(step->boiledRice->getParent(), step->ricePan);
    expectNear(step->boiledRice->getPosition(), {137, 174}, "boiled rice");
    EXPECT_EQ(step->boiledRice->pictureName(), "AR_screen1_pan_boil_rice.png");
    EXPECT_LT(int(step->boiledRice->getOpacity()), 20);
    // 3.75 s: half way through the boiled rice's 2.5 s, 1.25 s into the raw
    // rice's 3.5 s, 2.75 s into the bar's 4 s.
    wait(1.2);
    EXPECT_NEAR(int(step->boiledRice->getOpacity()), 128, 4);
    EXPECT_NEAR(int(step->panRice->getOpacity()), 164, 4);
    EXPECT_NEAR(step->progressBar.fillPercent(), 68.75f, 1.f);
    wait(1.3);  // ~5.05 s
    EXPECT_FLOAT_EQ(step->progressBar.fillPercent(), 100.f);
    EXPECT_EQ(int(step->boiledRice->getOpacity()), 255);
    EXPECT_GT(int(step->panRice->getOpacity()), 0);
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), burstsBefore);
    wait(0.5);  // ~5.55 s: gauge gone, burst, praise, stove-off hint
    EXPECT_FALSE(step->progressBar.frame()->isVisible());
    expectNear(step->progressBar.frame()->getPosition(), step->s(-100, 512), "gauge out");
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), burstsBefore + 1);
    EXPECT_EQ(praiseCount(), praiseBefore + 1);
    EXPECT_EQ(step->toolIndex, Turn::kStoveOffTurn);
    EXPECT_EQ(step->stoveKnob->getTag(), armedTag);
    EXPECT_TRUE(step->tapHand.hand->isVisible());
    EXPECT_EQ(step->tapHand.hand->getNumberOfRunningActions(), 1u);
    wait(0.5);  // 6.05 s: the raw rice is gone
    EXPECT_EQ(int(step->panRice->getOpacity()), 0);
    EXPECT_TRUE(inputOn());
}

TEST_F(RiceFlow, NothingCanBeTappedFromTheRiceDropUntilTheStoveOffHint) {
    reachTurn(Turn::kRiceTurn);
    carryOntoPan(step->riceBowl);
    release(step->dropZone->getPosition());
    const int took = framesUntil([&] { return inputOn(); }, 20.0);
    // 6.75 s to the boiling, 5.5 s of boiling, the hint's 0.3 s.
    EXPECT_NEAR(took, framesOf(12.25 + 0.3), 3);
    EXPECT_EQ(step->toolIndex, Turn::kStoveOffTurn);
}

TEST_F(RiceFlow, TheSecondKnobTapSwitchesOffAndCompletes) {
    reachTurn(Turn::kStoveOffTurn);
    clearTrace();
    const int burstsBefore = particlesNamed(step->ricePan, "successBurst");
    tapKnob();
    ASSERT_FALSE(traced("sound").empty());
    EXPECT_EQ(traced("sound").front(), "beep.mp3");
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), burstsBefore + 1);
    EXPECT_FALSE(step->tapHand.hand->isVisible());
    wait(1.0);
    EXPECT_FLOAT_EQ(step->stoveKnob->getRotation(), 0.f);
    EXPECT_EQ(int(step->stoveFlame->getOpacity()), 0);
    EXPECT_EQ(step->toolIndex, Turn::kDoneTurn);
    // Next enabled at once, input stays off until the Next sequence ends.
    auto* next = step->nextButton;
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(inputOn());
    const long praiseBefore = praiseCount();
    wait(0.55);
    EXPECT_NE(find("fullScreenSparkle", step->background), nullptr);
    EXPECT_FALSE(next->isVisible());
    wait(1.0);
    EXPECT_TRUE(next->isVisible());
    EXPECT_NE(find("winnerStars", next), nullptr);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praiseCount(), praiseBefore + 1);
}

TEST_F(RiceFlow, NextLeavesForTheSecondStepAndKeepsItsEnabledState) {
    reachTurn(Turn::kStoveOffTurn);
    ricepot::Playbook book = playbook();
    ASSERT_TRUE(book.playTurn(Turn::kStoveOffTurn)) << book.failure();
    framesUntil([&] { return step->nextButton->isVisible() && inputOn(); }, 5.0);
    clearTrace();
    tapNode(step->nextButton);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(inputOn());
    // The endless pulse is stopped; only the tap pulse runs.
    EXPECT_EQ(step->nextButton->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_TRUE(traced("switch").empty());
    wait(0.45);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level2"});
    EXPECT_FLOAT_EQ(step->nextButton->getScaleX(), step->ratioMin);
    // Straight to the switch: no globals for a loading screen.
    EXPECT_EQ(adTypeIndex, 0);
    EXPECT_EQ(loadingScreenTag, 0);
}

TEST_F(RiceFlow, PlayedEndToEndByThePlaybook) {
    throughCard();
    ricepot::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onArancini_Level2"});
    // Bursts: water, both knob taps, the end of the boiling; all over the
    // stove.
    EXPECT_EQ(particlesNamed(step->ricePan, "successBurst"), 4);
    for (Node* child : step->ricePan->getChildren()) {
        if (child->getName() == "successBurst") {
            EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
        }
    }
    // Praise: the rice drop, the end of the boiling, the completion.
    EXPECT_EQ(praiseCount(), 3);
    EXPECT_EQ(count("sound", "beep.mp3"), 2);
}

TEST_F(RiceFlow, MenuButtonsIgnoreTapsWhileTheBoardShows) {
    // The board presentation of the build is on.
    ASSERT_TRUE(step->ingredientsBoard->isVisible());
    step->TouchStatus(true);
    clearTrace();
    step->onHome(step->homeButton);
    step->onMoreGame(step->moreGamesButton);
    step->onNextLevel(step->nextButton);
    frames(30);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_EQ(hostCount("showMoreApps"), 0);
    EXPECT_EQ(count("sound", "button.mp3"), 0);
    // Once the board is gone the same calls act.
    framesUntil([&] { return !step->ingredientsBoard->isVisible(); }, 6.0);
    step->onMoreGame(step->moreGamesButton);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(hostCount("showMoreApps"), 1);
}

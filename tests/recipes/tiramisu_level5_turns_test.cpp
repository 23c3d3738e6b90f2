// The freezer step turn by turn: the door's two tap areas, the tray carried
// in by its own box, the power switch that keeps its position in its
// opacity, the timed freezing chain and the second opening that brings the
// frozen tray out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "test_helpers.h"
#include "tiramisu_level5_fixture.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

class FreezerTurns : public FreezerFixture {};

// The same tap area serves the first and the last turn. This test covers what the first opening
// does and checks that nothing of the last one happens with it: no inner tray and no Next button.
TEST_F(FreezerTurns, FirstOpeningOnlyOpensTheDoorAndBringsTheTray) {
    reachTurn(Turn::kOpenTurn);
    clearTrace();
    tapOn(step->openTapArea.area);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"whoo_came.mp3"});
    EXPECT_EQ(step->openTapArea.area->getTag(), usedTag);
    EXPECT_FALSE(step->doorClosed());
    // Opening is a swap of opacities made within the tap: the inside goes from 0 to 255 and the
    // door from 255 to 0.
    EXPECT_EQ(int(step->freezerInside->getOpacity()), 255);
    EXPECT_EQ(int(step->freezerDoor->getOpacity()), 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(int(step->openTapArea.hand.hand->getOpacity()), 0);
    // The hand only fades out: it keeps tapping inside its area.
    EXPECT_EQ(step->openTapArea.hand.hand->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(recipe::firstUseDone(step));
    // Nothing of the second opening.
    EXPECT_FALSE(step->innerTray->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());

    // The tray's turn starts 0.1 s after the tap and its slide takes 0.5 s. At 0.12 s the turn
    // number has therefore changed while the tray is still on its way.
    wait(0.12);
    EXPECT_EQ(step->toolIndex, Turn::kTrayTurn);
    EXPECT_NE(step->tray->getTag(), armedTag) << "armed only once it has arrived";
    wait(0.5);
    expectAt(step->tray, step->m(284, 335));
    EXPECT_EQ(step->tray->getTag(), armedTag);
    Sprite* hand = step->handPointer[1];
    ASSERT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPosition().x, step->m(256, 500).x, 0.5f);
    // The wide tolerance is for the bob, which moves the hand up and down. Its x stays put and is
    // held to half a unit.
    EXPECT_NEAR(hand->getPosition().y, step->m(256, 500).y, 10.5f);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    wait(0.32);
    EXPECT_TRUE(inputOn());
}

// A target reacts only while it has the armed tag. During the first turn that is the open area
// alone, so the other targets must leave sound, input, turn, switch, door and drag as they were.
TEST_F(FreezerTurns, TargetsThatAreNotArmedIgnoreTaps) {
    reachTurn(Turn::kOpenTurn);
    clearTrace();
    struct Case {
        const char* what;
        Vec2 at;
    };
    const Case cases[] = {
        {"close area", centre(step->closeTapArea.area)},
        {"switch", centre(step->powerSwitch)},
        {"tray still off stage", centre(step->tray)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.at);
        EXPECT_TRUE(traced("sound").empty());
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(step->toolIndex, Turn::kOpenTurn);
        EXPECT_EQ(int(step->powerSwitch->getOpacity()), 255);
        EXPECT_TRUE(step->doorClosed());
        EXPECT_EQ(step->dragging, 0);
    }
    // A tap beside the armed area (in the freezer's space it ends at x 529).
    tap(inFreezer({532, 323}));
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(step->openTapArea.area->getTag(), armedTag);

    // Fired once, the area ignores the next tap even with input back.
    tapOn(step->openTapArea.area);
    ASSERT_EQ(step->openTapArea.area->getTag(), usedTag);
    // Input has to be back before the second tap. Otherwise the tap would be lost for want of
    // input and would prove nothing about the used tag.
    framesUntil([&] { return inputOn(); }, 2.0);
    clearTrace();
    tapOn(step->openTapArea.area);
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, Turn::kTrayTurn);
    EXPECT_FALSE(step->innerTray->isVisible());
}

// What counts is the overlap of the tray's bounding box with the zone, tested while the finger
// moves. The tray goes in without being let go.
TEST_F(FreezerTurns, TheTrayGoesInWhenItsOwnBoxMeetsTheZone) {
    reachTurn(Turn::kTrayTurn);
    clearTrace();
    press(centre(step->tray));
    frames(1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(step->dragging, 1);
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPosition().x, step->m(381, 720).x, 0.5f);
    EXPECT_NEAR(hand->getPosition().y, step->m(381, 720).y, 1.f);  // a frame into its bob
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u) << "it bobs over the place";

    // The finger (and the tray's centre) stays right of the zone; only the
    // tray's left half reaches over the zone's right edge.
    const Rect zone = step->dropZone->getBoundingBox();
    const float halfTray = step->tray->getBoundingBox().size.width * 0.5f;
    const Vec2 clear{zone.maxX() + halfTray + 2.f, zone.midY()};
    move(clear);
    frames(1);
    EXPECT_EQ(step->tray->getTag(), armedTag);
    expectAt(step->tray, clear);
    const Vec2 touching{zone.maxX() + halfTray - 2.f, zone.midY()};
    // Makes sure that the finger itself is outside the zone, so that only the box can bring the
    // tray in.
    ASSERT_FALSE(zone.containsPoint(touching));
    move(touching);
    frames(1);
    EXPECT_EQ(step->tray->getTag(), usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(step->subCount, 1);
    // There are two trays: the carried one on the stage is hidden and the one inside the freezer
    // takes its place.
    EXPECT_FALSE(step->tray->isVisible());
    EXPECT_TRUE(step->innerTray->isVisible());

    // Later moves and the release are no longer the tray's.
    move(clear);
    frames(1);
    // Though hidden, the stage tray still has a position. It must stay where it was accepted,
    // which shows that the drag is over.
    expectAt(step->tray, touching);
    release(clear);
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);

    // The inner tray shrinks from 0.8 x 0.55 to 0.7 x 0.5 in 0.4 s. The turn number changes only
    // 0.5 s after that, so it is checked on both sides of the second wait.
    wait(0.4);
    EXPECT_NEAR(step->innerTray->getScaleX(), 0.7f, 1e-4f);
    EXPECT_NEAR(step->innerTray->getScaleY(), 0.5f, 1e-4f);
    EXPECT_EQ(particlesNamed(step->innerTray, "successBurst"), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_EQ(step->toolIndex, Turn::kTrayTurn);
    wait(0.5);
    EXPECT_EQ(step->toolIndex, Turn::kCloseTurn);
    EXPECT_EQ(step->closeTapArea.area->getTag(), armedTag);
    EXPECT_EQ(int(step->closeTapArea.hand.hand->getOpacity()), 255);
    EXPECT_FALSE(hand->isVisible()) << "the door's own hand is the hint";
    wait(0.32);
    EXPECT_TRUE(inputOn());
}

// A second finger on the carried tray is a pick-up again (its sound and the
// hint over the freezer); one elsewhere does nothing. The first finger
// still carries the tray in.
TEST_F(FreezerTurns, ASecondFingerOnTheCarriedTrayPicksItUpAgain) {
    reachTurn(Turn::kTrayTurn);
    press(centre(step->tray));
    frames(1);
    ASSERT_EQ(step->dragging, 1);
    // Only 40 units sideways: the tray keeps its resting height, where its box does not reach the
    // zone, so the first finger's move cannot bring it in yet.
    const Vec2 carried = step->tray->getPosition() + Vec2{40.f, 0.f};
    move(carried);
    frames(1);
    Sprite* hand = step->handPointer[1];
    clearTrace();
    press(step->s(80, 900), 1);
    frames(1);
    EXPECT_TRUE(traced("sound").empty()) << "off the tray";
    press(carried, 2);
    frames(1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    // The value stays 1 and is not raised to 2: a second pick-up renews the sound and the hint but
    // not the drag.
    EXPECT_EQ(step->dragging, 1);
    expectAt(step->tray, carried);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPosition().x, step->m(381, 720).x, 0.5f);
    EXPECT_NEAR(hand->getPosition().y, step->m(381, 720).y, 1.f);  // a frame into its bob
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    move(dough::worldCentre(step->dropZone));
    frames(1);
    EXPECT_EQ(step->tray->getTag(), usedTag);
    // Picked up twice, the tray is still counted once.
    EXPECT_EQ(step->subCount, 1);
}

TEST_F(FreezerTurns, ATrayLetGoOffTheFreezerFliesBackSilently) {
    reachTurn(Turn::kTrayTurn);
    press(centre(step->tray));
    frames(1);
    const Vec2 away = step->m(650, 250);
    move(away);
    frames(1);
    // A looping effect gives the release something to stop. The trace is cleared afterwards so
    // that the start of this loop does not count as a sound of the release.
    game::playEffect("some_loop.mp3", true);
    clearTrace();
    // stopCalls() adds up every stop in the audio call list, including those of earlier turns, so
    // only the difference across the release says anything.
    const long stopsBefore = stopCalls();
    release(away);
    frames(1);
    EXPECT_TRUE(traced("sound").empty()) << "no return sound";
    EXPECT_EQ(stopCalls(), stopsBefore + 1) << "running effects stopped";
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(step->subCount, 0);
    EXPECT_TRUE(step->tray->isVisible());

    // After the 0.5 s flight the tray is armed again at its resting place, with the hint beside
    // it. The turn is repeated from its start, not skipped.
    wait(0.5);
    expectAt(step->tray, step->m(284, 335));
    EXPECT_EQ(step->tray->getTag(), armedTag);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    EXPECT_NEAR(step->handPointer[1]->getPosition().x, step->m(256, 500).x, 0.5f);
    wait(0.32);
    ASSERT_TRUE(inputOn());
    // A move without a carried tray does nothing; the tray can go in after all.
    move(centre(step->dropZone));
    frames(1);
    expectAt(step->tray, step->m(284, 335));
    freezer::Playbook book = playbook();
    EXPECT_TRUE(book.carryTray()) << book.failure();
}

TEST_F(FreezerTurns, ClosingTheDoorArmsTheSwitch) {
    reachTurn(Turn::kCloseTurn);
    clearTrace();
    tapOn(step->closeTapArea.area);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"whoo_came.mp3"});
    EXPECT_EQ(step->closeTapArea.area->getTag(), usedTag);
    EXPECT_TRUE(step->doorClosed());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(int(step->closeTapArea.hand.hand->getOpacity()), 0);
    // The two waits enclose the 0.5 s delay. The tap has already used two frames, so the first
    // check falls at about 0.48 s and the second at about 0.58 s.
    wait(0.45);
    EXPECT_EQ(step->toolIndex, Turn::kCloseTurn);
    wait(0.1);
    EXPECT_EQ(step->toolIndex, Turn::kSwitchOnTurn);
    EXPECT_EQ(step->powerSwitch->getTag(), armedTag);
    Sprite* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPosition().x, step->m(525, 969).x, 0.5f);
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    EXPECT_EQ(traced("sound").size(), 1u) << "no sound with the first arming of the switch";
}

TEST_F(FreezerTurns, SwitchingOnRunsTheFreezingChain) {
    reachTurn(Turn::kSwitchOnTurn);
    clearTrace();
    tapOn(step->powerSwitch);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(step->powerSwitch->getTag(), usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // The opacity drops by one, from 255 to 254, which the eye cannot tell apart. The pictures of
    // the switch and the light change in the same tap.
    EXPECT_EQ(int(step->powerSwitch->getOpacity()), 254);
    EXPECT_EQ(picture(step->powerSwitch), "scene2_on_btn.png");
    EXPECT_EQ(picture(step->powerLight), "green_light.png");

    // Timeline from the tap (two frames already ran).
    struct Mark {
        double at;
        int frostOpacity;
        const char* frost;
        const char* trayBase;
        int toolIndex;
    };
    // The marks stand in pairs around three events: at 1 s the frost appears, at 3 s its picture
    // changes, and at 5 s the tray's base turns to the frozen picture and the next turn begins.
    const Mark marks[] = {
        {0.9, 0, "tiramisu5_freeze_3.png", "tiramisu5_tray1.png", Turn::kSwitchOnTurn},
        {1.1, 255, "tiramisu5_freeze_3.png", "tiramisu5_tray1.png", Turn::kSwitchOnTurn},
        {2.9, 255, "tiramisu5_freeze_3.png", "tiramisu5_tray1.png", Turn::kSwitchOnTurn},
        {3.1, 255, "tiramisu5_freeze_4.png", "tiramisu5_tray1.png", Turn::kSwitchOnTurn},
        {4.9, 255, "tiramisu5_freeze_4.png", "tiramisu5_tray1.png", Turn::kSwitchOnTurn},
        {5.1, 255, "tiramisu5_freeze_4.png", "tiramisu5_tray2.png", Turn::kSwitchOffTurn},
    };
    // The times are absolute, so each wait covers only what is left. The tap took 2/60 s, so the
    // first wait is about 0.87 s and the next is 1.1 - 0.9 = 0.2 s.
    double elapsed = 2.0 / 60.0;
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.at);
        wait(mark.at - elapsed);
        elapsed = mark.at;
        EXPECT_EQ(int(step->doorFrost->getOpacity()), mark.frostOpacity);
        EXPECT_EQ(picture(step->doorFrost), mark.frost);
        EXPECT_EQ(picture(step->innerTrayBase), mark.trayBase);
        EXPECT_EQ(step->toolIndex, mark.toolIndex);
        EXPECT_TRUE(step->doorClosed()) << "it all happens behind the closed door";
        // Applies to the first five marks. The last one already belongs to the next turn, whose
        // sound and input are checked after the loop.
        if (mark.toolIndex == Turn::kSwitchOnTurn) {
            EXPECT_FALSE(inputOn());
            EXPECT_EQ(count("sound", "frozen_machine_finish.mp3"), 0);
        }
    }
    // Armed again, with the machine's call, before the player does anything.
    EXPECT_EQ(step->powerSwitch->getTag(), armedTag);
    EXPECT_EQ(count("sound", "frozen_machine_finish.mp3"), 1);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    // Being armed and taking input are two separate conditions: at 5.1 s the switch has its tag,
    // but input comes back only during the next 0.25 s.
    EXPECT_FALSE(inputOn());
    wait(0.25);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(count("sound", "frozen_machine_finish.mp3"), 1);
}

// The pointing hand bobs over each target it serves: at the tray, over the
// place it goes, and at the switch both times it is armed.
TEST_F(FreezerTurns, ThePointingHandBobsOverEachTargetItServes) {
    struct Row {
        const char* what;
        int turn;
        bool pickTray;
        Vec2 at;  // m() of the point
    };
    // The points are kept as plain design numbers and go through m() only in the loop, because
    // each later row gets a newly built step.
    const Row rows[] = {
        {"tray", Turn::kTrayTurn, false, {256, 500}},
        {"tray carried", Turn::kTrayTurn, true, {381, 720}},
        {"switch on", Turn::kSwitchOnTurn, false, {525, 969}},
        {"switch off", Turn::kSwitchOffTurn, false, {525, 969}},
    };
    bool fresh = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The test framework has already set the fixture up for the first row. Later rows tear it
        // down and build it again, so that no turn or tag is carried over from the row before.
        if (!fresh) {
            TearDown();
            SetUp();
        }
        fresh = false;
        reachTurn(r.turn);
        if (r.pickTray) {
            press(centre(step->tray));
            frames(1);
            ASSERT_EQ(step->dragging, 1);
        }
        ASSERT_TRUE(step->handPointer[1]->isVisible());
        recipetest::expectHint(hint(), step->m(r.at.x, r.at.y), 210.f, false, step->ratioX, r.what);
    }
}

TEST_F(FreezerTurns, TapsDuringTheFreezingDoNothing) {
    reachTurn(Turn::kSwitchOnTurn);
    tapOn(step->powerSwitch);
    // Two seconds lies between the frost at 1 s and its second picture at 3 s, and the chain plays
    // no sound before 5 s. A sound in the trace would therefore come from the taps or the key.
    wait(2.0);
    clearTrace();
    const Sprite* targets[] = {step->powerSwitch, step->openTapArea.area, step->closeTapArea.area};
    for (const Sprite* target : targets) tapOn(target);
    key();
    EXPECT_TRUE(traced("sound").empty());
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(int(step->powerSwitch->getOpacity()), 254);
    EXPECT_EQ(picture(step->powerSwitch), "scene2_on_btn.png");
}

// After this turn the switch shows its off picture with the opacity it got when switched on.
// Opacity 255 thus means that it has never been switched on, and 254 does not say which picture is
// showing.
TEST_F(FreezerTurns, SwitchingOffKeepsTheOnOpacity) {
    reachTurn(Turn::kSwitchOffTurn);
    clearTrace();
    tapOn(step->powerSwitch);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"button.mp3"});
    EXPECT_EQ(step->powerSwitch->getTag(), usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(int(step->powerSwitch->getOpacity()), 254) << "never set back to 255";
    EXPECT_EQ(picture(step->powerSwitch), "scene2_off_btn.png");
    EXPECT_EQ(picture(step->powerLight), "red_light.png");
    // No second freezing: nothing runs on the door.
    EXPECT_EQ(step->freezerDoor->getNumberOfRunningActions(), 0u);
    wait(0.45);
    EXPECT_EQ(step->toolIndex, Turn::kSwitchOffTurn);
    wait(0.1);
    EXPECT_EQ(step->toolIndex, Turn::kOpenAgainTurn);
    // The open area was marked used in the first turn. This last turn arms the same node again,
    // hand included.
    EXPECT_EQ(step->openTapArea.area->getTag(), armedTag);
    EXPECT_EQ(int(step->openTapArea.hand.hand->getOpacity()), 255);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    wait(0.32);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(count("sound", "frozen_machine_finish.mp3"), 0);
}

TEST_F(FreezerTurns, SecondOpeningClearsTheFrostAndBringsTheFrozenTrayOut) {
    reachTurn(Turn::kOpenAgainTurn);
    // The frost must be there beforehand, or its opacity of 0 after the tap would prove nothing.
    ASSERT_EQ(int(step->doorFrost->getOpacity()), 255);
    clearTrace();
    tapOn(step->openTapArea.area);
    EXPECT_EQ(count("sound", "whoo_came.mp3"), 1);
    EXPECT_EQ(step->openTapArea.area->getTag(), usedTag);
    EXPECT_EQ(int(step->freezerDoor->getOpacity()), 0);
    EXPECT_EQ(int(step->freezerInside->getOpacity()), 255);
    // The door's opacity does not reach its frost child: it is cleared by itself.
    EXPECT_EQ(int(step->doorFrost->getOpacity()), 0);
    EXPECT_EQ(int(step->openTapArea.hand.hand->getOpacity()), 0);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(recipe::firstUseDone(step));

    // Growth and slide start together but end apart: the tray is at full size after 0.3 s and in
    // place after 0.5 s. Next has to stay disabled in between, because the completion waits for
    // the slide.
    wait(0.3);
    EXPECT_NEAR(step->innerTray->getScaleX(), 1.f, 1e-4f);
    EXPECT_NEAR(step->innerTray->getScaleY(), 1.f, 1e-4f);
    EXPECT_FALSE(step->nextButton->isEnabled());
    wait(0.22);
    // The position is in the freezer's space, since the inner tray remains its child even when it
    // comes out.
    expectAt(step->innerTray, {300, -10});
    EXPECT_EQ(picture(step->innerTrayBase), "tiramisu5_tray2.png");

    // The completion: input off, Next enabled, the sparkle over the screen.
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    // Next is enabled at once but shown later, so a check of one flag does not stand in for the
    // other. Input is back by the time the button shows.
    EXPECT_FALSE(step->nextButton->isVisible());
    wait(0.55);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_EQ(particlesNamed(step->nextButton, "winnerStars"), 1);
    EXPECT_TRUE(inputOn());
    // One for the sparkle and one for the stars. The burst of the tray's turn came before the
    // trace was cleared.
    EXPECT_EQ(count("sound", "particle.mp3"), 2);
    EXPECT_EQ(step->toolIndex, Turn::kOpenAgainTurn) << "no turn after the last";
}

// Calls the timed steps by number, without their timers, so each effect can be read right after
// its call and the door need not have been through its turns.
TEST_F(FreezerTurns, TheFreezingNumbersAreTheStepsOwn) {
    reachTurn(Turn::kOpenTurn);
    clearTrace();
    // Number 1 frosts the door here; it never opens a second recipe card.
    step->DelayTask(1);
    EXPECT_EQ(int(step->doorFrost->getOpacity()), 255);
    step->DelayTask(2);
    EXPECT_EQ(picture(step->doorFrost), "tiramisu5_freeze_4.png");
    EXPECT_EQ(picture(step->innerTrayBase), "tiramisu5_tray1.png");
    step->DelayTask(3);
    EXPECT_EQ(picture(step->innerTrayBase), "tiramisu5_tray2.png");
    // The remaining numbers must fall through without effect: no card, no popup, no Next button,
    // no sound and no change to input.
    for (int n : {0, 4, 5, 6, 8, 15}) step->DelayTask(n);
    frames(1);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    EXPECT_EQ(AlertIndexEx, kNoExtraPopup);
    EXPECT_FALSE(step->nextButton->isEnabled());
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(traced("sound").empty());
}

TEST_F(FreezerTurns, BoardGuards) {
    reachTurn(Turn::kOpenTurn);
    tapOn(step->notesIcon);
    ASSERT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_FALSE(inputOn());
    clearTrace();
    // More games waits for the board; Home does not.
    step->onMoreGame(step->moreGamesButton);
    EXPECT_EQ(count("host", "showMoreApps"), 0);
    step->onHome(step->homeButton);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

}  // namespace

// Every delay and slide of the freezer's turns, in frames from the press
// that sets it off: the tray 0.1 s after the first opening, the hint over
// the freezer, the tray's 0.5 s way back, its 0.4 s shrink and the next turn
// 0.5 s later, the switch 0.5 s after the door closes, the second opening's
// 0.5 s slide and 0.3 s growth of the frozen tray.
TEST_F(FreezerTurns, EveryDelayAndSlideInFrames) {
    const auto tick = [this] { frames(1); };
    // Counts frames until the condition holds and gives 0 if it already does. The limit of 600
    // frames, 10 s at 60 frames a second, ends the loop when a condition never comes true, and the
    // count then fails the comparison.
    const auto framesTo = [&](const std::function<bool()>& done) {
        int n = 0;
        while (!done() && n < 600) {
            tick();
            ++n;
        }
        return n;
    };
    reachTurn(Turn::kOpenTurn);
    // A press is used instead of tapOn, which runs frames of its own that would be missing from
    // the count. The release follows once the delay has been measured.
    press(centre(step->openTapArea.area));
    EXPECT_EQ(framesTo([&] { return step->toolIndex == Turn::kTrayTurn; }), framesOf(0.1));
    release(centre(step->openTapArea.area));
    EXPECT_EQ(recipetest::slideFrames(step->tray, step->m(284, 335), tick), framesOf(0.5)) << "the tray comes in";
    // Waits for both the tag and input, because a press made between the two would be lost.
    framesTo([&] { return step->tray->getTag() == armedTag && inputOn(); });

    const Vec2 rest = step->tray->getPosition();
    ASSERT_EQ(rest, step->m(284, 335));
    press(centre(step->tray));
    frames(1);
    recipetest::expectHint(recipetest::hintSpot(step->handPointer[1], tick), step->m(381, 720), 210.f, false,
                           step->ratioX, "over the freezer");
    // The tray's centre ends 150 above its rest at 335, so its 180 high box reaches up to 575. The
    // zone begins at 720 - 100 = 620, so the tray is let go outside it and flies back.
    move(rest + Vec2{150.f, 150.f});
    frames(1);
    release(rest + Vec2{150.f, 150.f});
    EXPECT_EQ(recipetest::slideFrames(step->tray, rest, tick), framesOf(0.5));
    framesTo([&] { return inputOn(); });

    press(centre(step->tray));
    frames(1);
    move(dough::worldCentre(step->dropZone));
    // No frame is asked for between the move and this check, so the count of the shrink starts
    // with the move that brings the tray in.
    ASSERT_EQ(step->tray->getTag(), usedTag);
    EXPECT_EQ(framesTo([&] {
                  return step->innerTray->getScaleX() == 0.7f && step->innerTray->getScaleY() == 0.5f;
              }),
              framesOf(0.4));
    // Counted on from the end of the shrink: the next turn comes 0.4 + 0.5 = 0.9 s after the tray
    // went in, with the finger still down.
    EXPECT_EQ(framesTo([&] { return step->toolIndex == Turn::kCloseTurn; }), framesOf(0.5));
    release(dough::worldCentre(step->dropZone));
    framesTo([&] { return step->closeTapArea.area->getTag() == armedTag && inputOn(); });

    press(centre(step->closeTapArea.area));
    EXPECT_EQ(framesTo([&] { return step->toolIndex == Turn::kSwitchOnTurn; }), framesOf(0.5));
    release(centre(step->closeTapArea.area));
    framesTo([&] { return step->powerSwitch->getTag() == armedTag && inputOn(); });
    tapOn(step->powerSwitch);
    // The freezing is only waited for here. Its roughly 5 s fit within the limit of 600 frames.
    framesTo([&] { return step->toolIndex == Turn::kSwitchOffTurn && inputOn(); });
    press(centre(step->powerSwitch));
    EXPECT_EQ(framesTo([&] { return step->toolIndex == Turn::kOpenAgainTurn; }), framesOf(0.5));
    release(centre(step->powerSwitch));
    framesTo([&] { return step->openTapArea.area->getTag() == armedTag && inputOn(); });

    press(centre(step->openTapArea.area));
    // -1 stands for not grown yet. The growth is timed from inside the slide's own ticks because
    // both run from the same press, and only the first frame at full width is kept.
    int grown = -1;
    int n = 0;
    const auto watch = [&] {
        tick();
        ++n;
        if (grown < 0 && step->innerTray->getScaleX() == 1.f) grown = n;
    };
    EXPECT_EQ(recipetest::slideFrames(step->innerTray, {300, -10}, watch), framesOf(0.5));
    EXPECT_EQ(grown, framesOf(0.3));
}

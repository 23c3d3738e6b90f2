// The oven step's turns: the peel's arrival, carry, release and drop into the
// oven mouth; the bake behind the closed door with the gauge; the door tap
// that brings the baked pizza onto the plate; the completion and Next. Times
// are counted from the event that starts each stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "oven_fixture.h"
#include "test_helpers.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

using recipetest::praiseCount;

using recipetest::expectNear;

// Returns a running total over the audio log, so a single value means little: callers take it
// before an action and compare afterwards, as with the flat count on a release and the plus one on
// Next.
long stopCalls() {
    long n = 0;
    for (const AudioCall& c : Audio::instance().calls()) n += c.call == "stopAllEffects";
    return n;
}

}  // namespace

// Runs at the fixture's default 768 x 1024, where the x and y ratios are both 1, so design
// coordinates and screen coordinates are equal. Faults in mixing the ratios show only on the
// taller screen of OvenTallFlow.
class OvenFlow : public OvenFixture {};

TEST_F(OvenFlow, PeelArrivesAfterTheCardAndIsArmedWithItsHint) {
    closeDialog(dialogAt(recipetest::kCardZ));
    // The return value is the number of frames waited, expected near 120. A peel that is never
    // armed ends the wait at the 5 s limit and fails here with 300 instead of hanging the test.
    const int took = framesUntil([&] { return step->peel->getTag() == armedTag; }, 5.0);
    // The hand-over on the frame after the close, then delay 1 and move 1.
    EXPECT_NEAR(took, framesOf(2.0), 2);
    expectNear(step->peel->getPosition(), step->s(483, 225), "peel ready");
    // Arming and input are separate events: the tag is already set in this frame while touches are
    // still refused. Helpers that wait for the peel therefore test both conditions.
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
    Node* hand = step->handPointer[1];
    EXPECT_TRUE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
    // The peel's spot scales per axis but the 190 sideways offset scales with the smaller ratio.
    // At 768 x 1024 the hand is expected around (483 + 190, 225) = (673, 225).
    expectNear(hand->getPosition(), {483.f * step->ratioX + 190.f * step->ratioMin, 225.f * step->ratioY},
               "peel hint", 10.5f);
    EXPECT_EQ(step->toolIndex, kPeelTurn);
    // A second close signal (the exit prompt's close button) only gives
    // input back: no second hand-over.
    key();
    // The back key can open the prompt only because input is on by now; the timeline test shows
    // the same key doing nothing while input is off.
    ASSERT_NE(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_FALSE(inputOn());
    closeDialog(dialogAt(recipetest::kPromptZ));
    frames(2);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, kPeelTurn);
    EXPECT_EQ(step->peel->getTag(), armedTag);
}

TEST_F(OvenFlow, ADropStartsOnTheFirstMoveThatReachesTheMouth) {
    reachPeel();
    clearTrace();
    press(step->peel->getPosition());
    frames(1);
    // The drag marker is set by the press and cleared by the drop itself, not by lifting the
    // finger. The end of this test relies on that.
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    expectNear(step->handPointer[1]->getPosition(), step->s(265, 570), "drop hint", 10.5f);
    // Off the mouth: everything follows the finger, nothing drops.
    const Vec2 off = step->s(600, 300);
    move(off);
    frames(1);
    expectNear(step->peel->getPosition(), off, "peel at finger");
    expectNear(step->tipProbe->getPosition(), off, "probe at finger");
    expectNear(step->carriedPizza->getPosition(), step->pizzaOnPeel(off), "pizza on peel");
    EXPECT_EQ(step->peel->getTag(), armedTag);
    EXPECT_TRUE(inputOn());
    // The probe's box just touching the circle is enough.
    const float reach = step->ovenMouth.radius + step->tipProbe->getBoundingBox().size.width * 0.5f;
    // Puts the probe's centre one radius plus half a box width to the right, so its left edge
    // lands exactly on the circle's rightmost point. A hit test that excluded touching would fail
    // here.
    move({step->ovenMouth.centre.x + reach, step->ovenMouth.centre.y});
    frames(1);
    EXPECT_EQ(step->peel->getTag(), usedTag);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    // The peel snaps to a fixed spot inside the oven instead of staying where the finger was, so
    // the animation that follows starts from the same place whatever side the drop came from.
    expectNear(step->peel->getPosition(), step->s(462, 475), "peel in the mouth");
    EXPECT_EQ(praiseCount(traced("sound")), 1);
    // Later moves of the same touch carry nothing.
    move(off);
    frames(1);
    // Only inequality is checked, because after the drop the peel is moved by the step's own
    // animation and its exact position in this frame is not the point.
    EXPECT_NE(step->peel->getPosition(), off);
    release(off);
    frames(1);
    // The drag had already ended at the drop, so this release must not be taken for a failed
    // carry, which would play the return sound and send the peel home.
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);
}

class OvenTallFlow : public OvenFixture {
protected:
    // At 1080 x 1920 ratioX is 1.40625 and ratioY is 1.875, so ratioMin equals ratioX. Vertical
    // distances scaled by the wrong ratio become visible here.
    OvenTallFlow() : OvenFixture({1080, 1920}) {}
};

TEST_F(OvenTallFlow, AReleasedPeelFliesHomeWithThePizzaStillOnIt) {
    reachPeel();
    const Vec2 home = step->peel->getPosition();
    press(home);
    frames(1);
    // Gives the release something to cut off: with an effect in progress, an unchanged stop count
    // shows that the return sound is played alongside it.
    game::playEffect("long_effect.mp3");
    const long stopsBefore = stopCalls();
    clearTrace();
    const Vec2 off = step->s(650, 700);
    move(off);
    frames(1);
    release(off);
    frames(1);
    EXPECT_EQ(step->dragging, 0);
    // Input is off during the flight home, so the peel cannot be grabbed halfway; it comes back on
    // once the peel has landed.
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    // Effects already playing go on; the hand keeps pointing at the oven.
    EXPECT_EQ(stopCalls(), stopsBefore);
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    expectNear(step->handPointer[1]->getPosition(), step->s(265, 570), "hand still at the oven", 10.5f);

    wait(0.3);
    expectNear(step->peel->getPosition(), home, "peel home");
    framesUntil([&] { return inputOn(); }, 1.0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->peel->getTag(), armedTag);
    // Still set because the pizza was never delivered. In the bake timeline it is cleared by the
    // time the door has shut.
    EXPECT_TRUE(step->carryFlag);
    // The pizza rides on the peel, not on the plate spot: on this screen
    // 94 * (ratioY - ratioMin) = about 44 below it, not to one side.
    const Vec2 onPeel = step->carriedPizza->getPosition();
    expectNear(onPeel, step->pizzaOnPeel(home), "pizza on the peel");
    const Vec2 plateSpot = step->s(287, 319);
    // The pizza sits 196 left of and 94 above the peel, both scaled by ratioMin. Horizontally that
    // matches the plate spot, since ratioMin is ratioX. Vertically it gives 225 * 1.875 + 94 *
    // 1.40625 = 554.06 against 319 * 1.875 = 598.13.
    EXPECT_NEAR(onPeel.x, plateSpot.x, 1e-3);
    EXPECT_NEAR(plateSpot.y - onPeel.y, 94.f * (step->ratioY - step->ratioMin), 1e-3);
    EXPECT_NEAR(plateSpot.y - onPeel.y, 44.06f, 0.01f);

    // Tries are unlimited: the next carry drops.
    press(home);
    frames(1);
    move(step->ovenMouth.centre);
    frames(1);
    EXPECT_EQ(step->peel->getTag(), usedTag);
}

TEST_F(OvenFlow, AtTheReadySpotThePizzaOnThePeelLiesOnThePlateSpot) {
    // On the design canvas the two coincide, so picking up moves nothing.
    reachPeel();
    // With all ratios 1 the offset gives (483 - 196, 225 + 94) = (287, 319), exactly the plate
    // spot.
    expectNear(step->pizzaOnPeel(step->s(483, 225)), step->s(287, 319), "plate spot");
}

TEST_F(OvenFlow, OnlyTheFirstTouchOfAnEventCounts) {
    reachPeel();
    const Vec2 peelAt = step->peel->getPosition();
    // twoFingers takes both starting points, then both end points, with the first finger leading
    // each pair. Swapping the order between the two calls changes only which finger is on the
    // peel.
    const Vec2 elsewhere = step->s(650, 800);
    // The second finger on the peel picks nothing.
    twoFingers(elsewhere, peelAt, elsewhere, step->ovenMouth.centre);
    EXPECT_EQ(step->peel->getTag(), armedTag);
    expectNear(step->peel->getPosition(), peelAt, "peel untouched");
    // The first finger on the peel carries it into the oven.
    twoFingers(peelAt, elsewhere, step->ovenMouth.centre, elsewhere);
    EXPECT_EQ(step->peel->getTag(), usedTag);
}

TEST_F(OvenFlow, DropAndBakeTimeline) {
    // Returns in the frame of the drop, which makes that frame time zero for the table below.
    dropPeel();
    clearTrace();
    struct Check {
        double at;  // seconds after the drop
        std::function<void()> expect;
        const char* what;
    };
    // Must be read before any frame runs, because the plate slides away to the left during the
    // timeline and the 1.05 s row compares against this position.
    const Vec2 plateStart = step->doughPlate->getPosition();
    const Check checks[] = {
        {0.25, [&] { EXPECT_GT(step->ovenPizzaRaw->getOpacity(), 0); EXPECT_LT(step->carriedPizza->getOpacity(), 255); },
         "pizzas crossing over"},
        {0.51,
         [&] {
             EXPECT_EQ(step->carriedPizza->getOpacity(), 0);
             EXPECT_TRUE(step->ovenPizzaRaw->isVisible());
             EXPECT_EQ(step->ovenPizzaRaw->getOpacity(), 255);
             EXPECT_LE(step->ovenPizzaBaked->getOpacity(), 1);
         },
         "raw pizza in the oven"},
        {0.6,
         [&] {
             EXPECT_TRUE(step->ovenPizzaBaked->isVisible()) << "shown, then fading in";
             EXPECT_GT(step->ovenPizzaBaked->getOpacity(), 0);
             // The upper bound proves a slow fade. One as quick as the half-second crossing before
             // it would already be near 255 * 0.1 / 0.5 = 51 at this time.
             EXPECT_LT(step->ovenPizzaBaked->getOpacity(), 20);
         },
         "the baked look begins"},
        {0.95, [&] { EXPECT_EQ(particlesNamed(step->ovenPizzaRaw, "successBurst"), 0); }, "before the burst"},
        {1.05,
         [&] {
             EXPECT_EQ(particlesNamed(step->ovenPizzaRaw, "successBurst"), 1);
             EXPECT_LT(step->doughPlate->getPositionX(), plateStart.x);
         },
         "burst at the oven, plate leaving"},
        {1.5, [&] { EXPECT_NEAR(step->doughPlate->getPositionX(), -300.f * step->ratioX, 1e-3); }, "plate gone"},
        {2.0, [&] { expectNear(step->peel->getPosition(), step->s(1108, 225), "peel gone"); }, "peel gone"},
        {2.95,
         [&] {
             EXPECT_EQ(step->ovenDoor->pictureName(), "screen4_bg_door1.png");
             EXPECT_FALSE(step->progressBar.frame()->isVisible());
         },
         "door still open"},
        {3.05,
         [&] {
             EXPECT_EQ(step->ovenDoor->pictureName(), "screen4_bg_door.png");
             EXPECT_EQ(particlesNamed(step->ovenDoor, "successBurst"), 1);
             // The gauge's run is timed from the door shutting at 3 s: 1 s sliding in, 5 s filling
             // at 20 % a second, half a second sliding out. That puts half full at 6.5 s, full at
             // 9 s and hidden at 9.5 s.
             EXPECT_TRUE(step->progressBar.frame()->isVisible());
             EXPECT_FALSE(step->carryFlag);
             EXPECT_EQ(step->toolIndex, kBakeTurn);
         },
         "door shut, gauge coming"},
        {5.5, [&] { EXPECT_EQ(step->ovenPizzaBaked->getOpacity(), 255); }, "fully baked look"},
        {4.05,
         [&] {
             expectNear(step->progressBar.frame()->getPosition(), {100.f * step->ratioX, 512.f * step->ratioY},
                        "gauge at rest", 0.01f);
         },
         "gauge in"},
        {6.5, [&] { EXPECT_NEAR(step->progressBar.fillPercent(), 50.f, 1.f); }, "half baked"},
        {9.3,
         [&] {
             // The slide covers 200 units in 0.5 s, so one frame is 200 / 30 = 6.67 units. With
             // ratioX 1, x is -20 after 0.3 s and -26.67 a frame's share later, so the check
             // accepts about -33.3 to -20.
             const float x = step->progressBar.frame()->getPositionX();
             // 0.3 s into the half second out to the left (to within a frame).
             EXPECT_NEAR(x, 100.f * step->ratioX - 200.f * step->ratioX * (0.3f / 0.5f + 1.f / 30.f),
                         200.f * step->ratioX / 30.f + 0.01f);
         },
         "gauge leaving"},
        {9.05,
         [&] {
             EXPECT_FLOAT_EQ(step->progressBar.fillPercent(), 100.f);
             EXPECT_TRUE(step->progressBar.frame()->isVisible());
             // Praise waits until the gauge has left the screen, not until the bar is full; the
             // row at 9.55 s expects it.
             EXPECT_EQ(praiseCount(traced("sound")), 0);
         },
         "gauge full, leaving"},
        {9.55,
         [&] {
             EXPECT_FALSE(step->progressBar.frame()->isVisible());
             EXPECT_EQ(particlesNamed(step->ovenDoor, "successBurst"), 2);
             EXPECT_EQ(praiseCount(traced("sound")), 1);
             EXPECT_EQ(step->toolIndex, kDoorTurn);
             // Armed at once; input follows the hint delay.
             EXPECT_EQ(step->ovenDoor->getTag(), armedTag);
             EXPECT_FALSE(inputOn());
         },
         "gauge gone, praise"},
        {9.85,
         [&] {
             EXPECT_EQ(step->ovenDoor->getTag(), armedTag);
             EXPECT_TRUE(inputOn());
             EXPECT_TRUE(step->handPointer[1]->isVisible());
             expectNear(step->handPointer[1]->getPosition(), step->s(194, 690), "door hint", 10.5f);
         },
         "door armed"},
    };
    double now = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        // Input stays off the whole way until the door is armed; so do the
        // menu and the back key.
        while (now + 1.0 / 60.0 <= c.at) {
            // The last row, at 9.85 s, is exempt because input comes back on somewhere on the way
            // to it. Rows up to 9.55 s require it off before each frame.
            if (c.at < 9.8) {
                ASSERT_FALSE(inputOn()) << now;
            }
            frames(1);
            now += 1.0 / 60.0;
        }
        if (c.at < 9.8) {
            key();
            // The key press uses up a frame of game time, so it has to be counted or the later
            // rows would drift.
            now += 1.0 / 60.0;
            EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
        }
        c.expect();
    }
    // The bursts are drawn over everything, both at (380, 630) on the door.
    int bursts = 0;
    // The first burst, from the door shutting, is still a child of the door when the second one is
    // added, so both can be inspected here. Their positions are in the door's own space and take
    // no screen ratio.
    for (Node* child : step->ovenDoor->getChildren()) {
        if (child->getName() != "successBurst") continue;
        ++bursts;
        EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 1.f);
        EXPECT_EQ(child->getPosition(), Vec2(380.f, 630.f));
    }
    EXPECT_EQ(bursts, 2);
}

TEST_F(OvenFlow, TheDoorAnswersOnlyOnceArmedAndThePeelNotAfterTheDrop) {
    dropPeel();
    // Four seconds lies between the door shutting at 3 s and its arming at about 9.5 s, so the
    // taps below hit a closed door that is not yet in play.
    wait(4.0);  // baking, door shut
    clearTrace();
    tap(worldCenter(step->doorTapArea));
    tap(worldCenter(step->peel));
    EXPECT_EQ(step->ovenDoor->pictureName(), "screen4_bg_door.png");
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0);
    // Continues the bake already under way; reachDoor would try to drop the peel a second time.
    reachDoorFromBake();
    // And the peel stays out of play once the door is armed.
    tap(step->s(1108, 225));
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0);
    EXPECT_EQ(step->dragging, 0);
}

TEST_F(OvenFlow, DoorTapBringsTheBakedPizzaOutAndTheStepCompletes) {
    reachDoor();
    // Position and texture are taken before the tap, which hides the oven pictures and hands both
    // over to the carried pizza.
    const Vec2 bakedAt = step->ovenPizzaBaked->getPosition();
    Texture* baked = step->ovenPizzaBaked->getTexture();
    clearTrace();
    press(worldCenter(step->doorTapArea));
    frames(1);
    release(worldCenter(step->doorTapArea));
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(step->ovenDoor->pictureName(), "screen4_bg_door1.png");
    EXPECT_EQ(step->ovenDoor->getTag(), usedTag);
    EXPECT_FALSE(step->ovenPizzaRaw->isVisible());
    EXPECT_FALSE(step->ovenPizzaBaked->isVisible());
    // The baked picture takes the oven picture's place: nothing jumps.
    EXPECT_EQ(step->carriedPizza->getTexture(), baked);
    // The carried pizza was faded to 0 at the drop, so the tap has to restore full opacity or the
    // pizza would leave the oven unseen.
    EXPECT_EQ(step->carriedPizza->getOpacity(), 255);
    expectNear(step->carriedPizza->getPosition(), bakedAt, "pizza where the baked one was");
    EXPECT_FLOAT_EQ(step->carriedPizza->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(step->carriedPizza->getScaleY(), 0.3f);
    auto* steam = dynamic_cast<ParticleSystem*>(step->carriedPizza->getChildByName("steam"));
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->file(), "kouqi.plist");
    EXPECT_FLOAT_EQ(steam->getScaleX(), 1.5f);
    expectNear(steam->getPosition(), RecipeStep::centreOf(step->carriedPizza), "steam at the centre");

    auto* next = step->nextButton;
    struct Check {
        double at;  // after the tap
        std::function<void()> expect;
        const char* what;
    };
    const Check checks[] = {
        {0.95, [&] { EXPECT_EQ(count("sound", "maker_cake_fly_on_table.mp3"), 0); }, "plate waits"},
        {1.05, [&] { EXPECT_EQ(count("sound", "maker_cake_fly_on_table.mp3"), 1); }, "plate coming back"},
        {1.95, [&] { EXPECT_EQ(count("sound", "whoo_came.mp3"), 0); }, "the pizza waits 2 s"},
        {2.0, [&] { expectNear(step->doughPlate->getPosition(), step->s(384, 319), "plate back"); }, "plate back"},
        {2.05,
         [&] {
             EXPECT_EQ(count("sound", "whoo_came.mp3"), 1);
             EXPECT_GT(step->carriedPizza->getScaleX(), 0.5f);
         },
         "pizza jumping"},
        {3.05,
         [&] {
             expectNear(step->carriedPizza->getPosition(), step->s(384, 319), "pizza on the plate");
             EXPECT_FLOAT_EQ(step->carriedPizza->getScaleX(), 0.8f);
             EXPECT_FLOAT_EQ(step->carriedPizza->getScaleY(), 0.5f);
             EXPECT_EQ(particlesNamed(step->carriedPizza, "successBurst"), 1);
             EXPECT_EQ(praiseCount(traced("sound")), 1);
             EXPECT_FALSE(next->isEnabled());
         },
         "landed"},
        {3.55,
         [&] {
             // Next becomes enabled about 1.5 s before it is shown. Enabled alone therefore does
             // not mean the player can use it: it is hidden and input is still off.
             EXPECT_TRUE(next->isEnabled());
             EXPECT_FALSE(next->isVisible());
             EXPECT_FALSE(inputOn());
         },
         "Next enabled, hidden"},
        {4.05, [&] { EXPECT_NE(step->background->getChildByName("fullScreenSparkle"), nullptr); }, "sparkle"},
        {5.05,
         [&] {
             EXPECT_TRUE(next->isVisible());
             EXPECT_NE(next->getChildByName("winnerStars"), nullptr);
             EXPECT_TRUE(inputOn());
             EXPECT_EQ(praiseCount(traced("sound")), 2);
         },
         "Next shown, input on"},
    };
    // Frames are counted as a running total, so each row runs only the difference from the
    // previous one: 0.95 s is frame 57 and 1.05 s is frame 63, bracketing an event at 1 s by three
    // frames on each side.
    int frame = 0, peaks = 0;
    float lastY = step->carriedPizza->getPositionY();
    bool rising = false;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        // Frame by frame, counting the pizza's jumps on the way.
        for (const int until = framesOf(c.at); frame < until; ++frame) {
            frames(1);
            const float y = step->carriedPizza->getPositionY();
            if (y > lastY + 1e-3f) rising = true;
            // A jump is counted on the first falling frame after a rise, so a pizza at rest adds
            // nothing and a straight slide down to the plate would give 0. The 1e-3 margin keeps
            // rounding noise from counting as movement.
            if (rising && y < lastY - 1e-3f) {
                ++peaks;
                rising = false;
            }
            lastY = y;
        }
        // Input must stay off through every row but the last, where the shown Next button and the
        // input arrive together.
        if (c.at < 5.0) {
            EXPECT_FALSE(inputOn());
        }
        c.expect();
    }
    EXPECT_EQ(peaks, 1) << "one jump onto the plate";

    // Next: effects stopped, input off, the button stays enabled with its
    // own pulse stopped; the tap pulse ends in the serving scene's switch.
    clearTrace();
    // Taken right before the call, so stops made earlier in the step do not count towards the
    // single one expected from Next.
    const long stops = stopCalls();
    step->onNextLevel(next);
    EXPECT_EQ(stopCalls(), stops + 1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(next->isEnabled());
    wait(0.35);
    // Together with the check after the next wait, this places the switch between 21 and 27 frames
    // after Next: the button's pulse has to finish first.
    EXPECT_TRUE(traced("switch").empty());
    wait(0.1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Eat_Serve"});
}

TEST_F(OvenFlow, TheMenuIgnoresHomeMoreGamesNotesAndNextWhileTheBoardShows) {
    reachPeel();
    step->onIngrediants(step->notesIcon);
    frames(1);
    ASSERT_TRUE(step->boardShowing());
    struct Row {
        const char* what;
        std::function<void()> tap;
    };
    const Row rows[] = {
        {"home", [this] { step->onHome(step->homeButton); }},
        {"more games", [this] { step->onMoreGame(step->moreGamesButton); }},
        {"notes", [this] { step->onIngrediants(step->notesIcon); }},
        {"next", [this] { step->onNextLevel(step->nextButton); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        clearTrace();
        row.tap();
        // Half a second is long enough to catch a late reaction too: Next's switch, if it were
        // accepted, would come within 27 frames.
        frames(30);
        EXPECT_TRUE(traced("sound").empty());
        EXPECT_TRUE(traced("switch").empty());
        const auto hostCalls = traced("host");
        // Searches for the name inside each entry, so other host calls made in these frames do not
        // fail the row.
        EXPECT_TRUE(std::none_of(hostCalls.begin(), hostCalls.end(),
                                 [](const std::string& c) { return c.find("showMoreApps") != std::string::npos; }));
        EXPECT_FALSE(step->nextButton->isVisible());
    }
    // With the board gone Home leaves at once.
    framesUntil([&] { return !step->boardShowing(); }, 6.0);
    clearTrace();
    // No frame runs between this call and the check, so Home has to request its switch directly,
    // unlike Next with its pulse.
    step->onHome(step->homeButton);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
}

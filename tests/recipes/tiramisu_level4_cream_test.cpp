// The cream turns of the tray layering step: the scoop, the carried spoon
// and its drop on the tray, and the rubbing that turns each blob into a
// smooth layer, paced by the step's timer and sound gate.
#include <gtest/gtest.h>

#include <string>

#include "engine/grid.h"
#include "engine/texture.h"
#include "tiramisu_level4_fixture.h"

namespace {

// Drives the spoon through its states and checks that each gesture moves it only to the next one.
// A tap loads the spoon, a press picks it up, moving its probe over the drop zone leaves the cream
// on the tray, and a second pick-up followed by rubbing turns the blob into the layer. The spoon's
// tag says whether it can be touched, its opacity of 254 marks a load still to be spread, and
// creamOnTray decides what a carried spoon does and where a release sends it. The fixture's
// helpers must therefore run in that order: reachTurn, scoop, drop, spread.
class LayeringCream : public LayeringFixture {
protected:
    std::string spoonPicture() const { return step->creamSpoon->getTexture()->key(); }
    int runningOn(const eng::Node* node) const { return int(node->getNumberOfRunningActions()); }
};

TEST_F(LayeringCream, TapOnTheEmptySpoonScoopsAndNeverPicksItUp) {
    reachTurn(1);
    clearTrace();
    tap(dough::worldCentre(step->creamSpoon));
    // Opacity 254 looks the same as 255 but serves as a mark: it is set by the scoop, survives a
    // missed drop and the drop itself, and goes back to 255 when the cream is spread. Code that
    // resets the spoon's opacity in between would lose that state.
    EXPECT_EQ(int(step->creamSpoon->getOpacity()), 254);
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(step->dragging, 0) << "a scoop is not a pick-up";
    EXPECT_FALSE(step->hintHand()->isVisible());
    EXPECT_EQ(count("sound", "add butter.mp3"), 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0);
    wait(0.5);
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 255);
    // One second after the tap the scoop is over: the bowl's cream has shrunk by a tenth and the
    // spoon is back at rest, upright.
    wait(0.5);
    EXPECT_NEAR(step->bowlCream->getScale(), 0.9f, 1e-4f);
    expectAt(step->creamSpoon, step->t(235, 747));
    EXPECT_FLOAT_EQ(step->creamSpoon->getRotation(), 0.f);
    // Loaded, the spoon is armed again with the hint over it at rest.
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::armedTag);
    EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(235, 850).x, 0.01f);
    wait(0.32);
    ASSERT_TRUE(inputOn());

    // Now the touch picks the loaded spoon up and points at the tray.
    pressOn(step->creamSpoon);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    EXPECT_EQ(int(step->creamSpoon->getOpacity()), 254);
    EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(405, 520).x, 0.01f);
    EXPECT_FLOAT_EQ(step->hintHand()->getRotation(), 210.f);
}

// Each scoop takes 0.1 off the scale, so the cream goes from 1 to 0.9, 0.8 and 0.7. The cream
// turns are played in pieces, because the scale has to be read between the scoop and the drop.
TEST_F(LayeringCream, BowlCreamShrinksOverTheThreeScoops) {
    closeCard();
    layering::Playbook book = playbook();
    const struct {
        int turn;
        float scale;
    } scoops[] = {{1, 0.9f}, {3, 0.8f}, {5, 0.7f}};
    int next = 1;
    for (const auto& row : scoops) {
        SCOPED_TRACE(row.turn);
        // Plays the biscuit turns in between: nothing before turn 1, turn 2 before turn 3, and
        // turn 4 before turn 5. The increment after the loop skips the cream turn, which the
        // pieces below play.
        for (; next < row.turn; ++next) ASSERT_TRUE(book.playTurn(next)) << book.failure();
        ++next;
        framesUntil([&] { return step->toolIndex == row.turn; });
        ASSERT_EQ(step->toolIndex, row.turn);
        ASSERT_TRUE(book.scoop()) << book.failure();
        wait(1.0);
        EXPECT_NEAR(step->bowlCream->getScale(), row.scale, 1e-4f);
        ASSERT_TRUE(book.drop()) << book.failure();
        ASSERT_TRUE(book.spread()) << book.failure();
    }
    // The bowl stays at its place to the end.
    expectAt(step->creamBowl, step->t(150, 690));
}

TEST_F(LayeringCream, LoadedSpoonLetGoOffTheZoneGoesHomeStillLoaded) {
    reachTurn(1);
    scoop();
    pressOn(step->creamSpoon);
    // stopCalls counts over the audio's call log, so only the growth since this point tells that
    // the move stopped the effects.
    const long stopsBefore = stopCalls();
    move(offTheTray());
    frames(1);
    EXPECT_EQ(spoonPicture(), "tiramisu4_spoon1.png");
    EXPECT_GT(stopCalls(), stopsBefore) << "a move off target stops the effects";
    clearTrace();
    release(offTheTray());
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    // With no cream on the tray a release sends the spoon to its first place beside the bowl. The
    // mark of 254 and both counters at 0 show that the load was neither used up nor counted, so
    // the player can try again without a new scoop.
    expectAt(step->creamSpoon, step->t(235, 747));
    EXPECT_EQ(int(step->creamSpoon->getOpacity()), 254);
    EXPECT_EQ(step->creamOnTray, 0);
    EXPECT_EQ(step->creamCount, 0);
    waitSpoonArmed();
    EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(235, 850).x, 0.01f);
}

TEST_F(LayeringCream, DropLeavesTheSpoonfulOnTheTrayAndTheSpoonBesideIt) {
    reachTurn(1);
    scoop();
    pressOn(step->creamSpoon);
    clearTrace();
    // Read after clearTrace, because praiseCount looks at the traced sounds; a number taken before
    // the clearing would be stale.
    const long praised = praiseCount();
    // The move alone makes the drop, as soon as the probe is over the zone; no release is needed.
    // The checks that follow run with the finger still down.
    move(fingerPutting(step->dropZone));
    frames(1);
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(step->hintHand()->isVisible());
    EXPECT_EQ(step->creamCount, 1);
    EXPECT_EQ(step->creamOnTray, 1);
    EXPECT_EQ(praiseCount(), praised + 1);
    // Letting go now changes nothing: the drop took the spoon over.
    release(fingerPutting(step->dropZone));
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);

    wait(0.25);
    expectAt(step->creamSpoon, step->t(525, 460));
    wait(0.3);
    EXPECT_NEAR(step->creamSpoon->getRotation(), 15.f, 1e-3f);
    EXPECT_EQ(count("sound", "buter.mp3"), 1);
    wait(1.5);  // 2.05 s after the drop
    // At this point the blob is at full opacity, but the burst, due 2.5 s after the drop, must not
    // be out yet. The next wait steps just past that moment.
    EXPECT_EQ(blobOpacity(1), 255);
    EXPECT_EQ(blobOpacity(2), 0);
    EXPECT_EQ(particlesNamed(step->tray, "successBurst"), 0);
    wait(0.5);  // 2.55 s
    EXPECT_EQ(particlesNamed(step->tray, "successBurst"), 1);
    EXPECT_FLOAT_EQ(step->creamSpoon->getRotation(), 0.f);
    expectAt(step->creamSpoon, step->t(525, 460));
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::armedTag);
    EXPECT_EQ(int(step->creamSpoon->getOpacity()), 254) << "the spoon stays marked until the cream is spread";
    EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(550, 530).x, 0.01f);
    // Brings the time to about 3.55 s, past the 3.4 s at which the later of the load's two fades
    // ends.
    wait(1.0);
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 0);

    // Picked up again for spreading: the hand sways over the tray.
    pressOn(step->creamSpoon);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_FLOAT_EQ(step->hintHand()->getRotation(), 210.f);
    EXPECT_NEAR(step->hintHand()->getPosition().y, step->t(405, 560).y, 0.01f);
    EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(405, 560).x, 60.f);
    // Ten frames let the hand leave the middle of its sway. Only x may change, by at most 60,
    // while y stays on the line over the tray.
    frames(10);
    EXPECT_NE(step->hintHand()->getPosition().x, step->t(405, 560).x) << "sways sideways";
    EXPECT_NEAR(step->hintHand()->getPosition().y, step->t(405, 560).y, 0.01f);
}

// The spoon's probe sits (-120 ratioX, -105 ratioMin) off the finger, while
// the loaded spoon is carried to the tray and while it spreads.
TEST_F(LayeringCream, TheProbeSitsOffTheFingerWhileCarriedAndWhileSpreading) {
    reachTurn(1);
    const eng::Vec2 offset{-120.f * step->ratioX, -105.f * step->ratioMin};
    const eng::Vec2 away = offTheTray();
    scoop();
    pressOn(step->creamSpoon);
    move(away);
    frames(1);
    // Guards the first half: the spoon must still be carrying its load, or the positions below
    // would belong to the spreading instead.
    ASSERT_EQ(step->creamOnTray, 0);
    expectAt(step->creamSpoon, away);
    expectAt(step->tipProbe, away + offset);
    release(away);
    frames(1);
    waitSpoonArmed();

    pressOn(step->creamSpoon);
    move(fingerPutting(step->dropZone));
    frames(1);
    ASSERT_EQ(step->creamOnTray, 1);
    release(fingerPutting(step->dropZone));
    frames(1);
    waitSpoonArmed();
    pressOn(step->creamSpoon);
    ASSERT_EQ(step->dragging, 1);
    const eng::Vec2 spreading = fingerPutting(step->stirZone);
    move(spreading);
    frames(1);
    expectAt(step->creamSpoon, spreading);
    expectAt(step->tipProbe, spreading + offset);
    // One tick takes 10 off 255, so 245 proves that this move really spread cream and that the
    // offset was measured while spreading.
    EXPECT_EQ(blobOpacity(1), 245);
}

// Each tick takes 10 from the blob and gives 10 to the layer: after 23 ticks they stand at 255 -
// 230 = 25 and 230. Plain steps would leave 15 and 240 after the 24th, but that tick finishes the
// job and sets 0 and 255. The same tick also ends the drag, clears the spoon's mark, stops the
// waves and turns input off.
TEST_F(LayeringCream, TwentyFourTicksSpreadTheCream) {
    reachTurn(1);
    readyToSpread();
    const long praised = praiseCount();
    rub(1);
    EXPECT_EQ(spoonPicture(), "tiramisu4_spoon2.png");
    EXPECT_FALSE(step->hintHand()->isVisible());
    EXPECT_EQ(blobOpacity(1), 245);
    EXPECT_EQ(layerOpacity(1), 10);
    EXPECT_TRUE(step->blobGrid[0]->isDeforming());
    EXPECT_TRUE(step->layerGrid[0]->isDeforming());
    rub(22);
    EXPECT_EQ(blobOpacity(1), 25);
    EXPECT_EQ(layerOpacity(1), 230);
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::armedTag);
    EXPECT_EQ(praiseCount(), praised);

    // The drop has made a burst of its own, so the finishing burst is counted as a difference.
    const int bursts = particlesNamed(step->tray, "successBurst");
    rub(1);  // the 24th
    EXPECT_EQ(blobOpacity(1), 0);
    EXPECT_EQ(layerOpacity(1), 255);
    EXPECT_EQ(blobOpacity(2), 0) << "the next layer is untouched";
    EXPECT_EQ(step->creamSpoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(int(step->creamSpoon->getOpacity()), 255);
    EXPECT_EQ(spoonPicture(), "tiramisu4_spoon1.png");
    EXPECT_EQ(step->creamOnTray, 0);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(praiseCount(), praised + 1);
    EXPECT_EQ(particlesNamed(step->tray, "successBurst"), bursts + 1);
    EXPECT_EQ(runningOn(step->blobGrid[0]), 0);
    EXPECT_EQ(runningOn(step->layerGrid[0]), 0);

    rub(3);  // moves after the end change nothing
    EXPECT_EQ(layerOpacity(1), 255);
    wait(0.5);
    expectAt(step->creamSpoon, step->t(235, 747));
    EXPECT_EQ(step->toolIndex, 2);
}

TEST_F(LayeringCream, TicksArePacedAndTheScrubberIsGated) {
    reachTurn(1);
    readyToSpread();
    clearTrace();
    // Many moves inside one frame still make one tick.
    for (int i = 0; i < 5; ++i) move(fingerPutting(step->stirZone, i));
    frames(1);
    EXPECT_EQ(blobOpacity(1), 245);
    EXPECT_EQ(count("sound", "scrubber.mp3"), 1);
    // Nine more ticks make ten in all, 255 - 100 = 155, and they fall inside the gate, so the
    // sound count stays at 1.
    rub(9);
    EXPECT_EQ(blobOpacity(1), 155);
    EXPECT_EQ(count("sound", "scrubber.mp3"), 1) << "not again within 0.76 s";
    wait(0.8);
    EXPECT_EQ(step->soundBusy, 0);
    // The blob goes from 155 to 145, a single tick, although 0.8 s have passed: a finger held
    // still spreads nothing.
    rub(1);
    EXPECT_EQ(blobOpacity(1), 145);
    EXPECT_EQ(count("sound", "scrubber.mp3"), 2);
}

TEST_F(LayeringCream, ScrubberGateAndCreamWavesAtTheirEdges) {
    reachTurn(1);
    readyToSpread();
    clearTrace();
    move(fingerPutting(step->stirZone, 0));
    // No frame has run yet, so the sound comes from the move itself and the gate below is counted
    // from exactly that moment.
    ASSERT_EQ(count("sound", "scrubber.mp3"), 1);
    ASSERT_EQ(step->soundBusy, 1);
    // The gate clears 0.76 s after the sound, to the frame.
    const int gate = framesUntil([&] { return step->soundBusy == 0; }, 2.0);
    EXPECT_EQ(gate, framesOf(0.76));
    // Both grids of the first layer ripple: 10 waves of amplitude 10, for 5 s
    // from the last tick.
    for (eng::GridNode* grid : {step->blobGrid[0], step->layerGrid[0]}) {
        EXPECT_FLOAT_EQ(grid->waveAmplitude(), 10.f);
        EXPECT_EQ(grid->waveCount(), 10);
    }
    // A new tick starts the 5 s of waves again, so the flattening is timed from this move. The 1
    // added below is the frame that has already run since then, and one frame of tolerance is
    // allowed.
    move(fingerPutting(step->stirZone, 1));
    frames(1);
    EXPECT_EQ(count("sound", "scrubber.mp3"), 2);
    const int flat = 1 + framesUntil([&] { return !step->blobGrid[0]->isDeforming(); }, 6.0);
    EXPECT_NEAR(flat, framesOf(5.0), 1);
    EXPECT_FALSE(step->layerGrid[0]->isDeforming());
}

TEST_F(LayeringCream, MovingOffTheTrayShowsThePlainSpoonAndKeepsTheProgress) {
    reachTurn(1);
    readyToSpread();
    rub(5);
    ASSERT_EQ(blobOpacity(1), 205);
    const long stops = stopCalls();
    move(offTheTray());
    frames(1);
    EXPECT_EQ(spoonPicture(), "tiramisu4_spoon1.png");
    EXPECT_GT(stopCalls(), stops);
    // Five frames with the finger off the tray must leave blob and layer at 205 and 50, so the
    // next tick gives 195.
    frames(5);
    EXPECT_EQ(blobOpacity(1), 205);
    EXPECT_EQ(layerOpacity(1), 50);
    rub(1);
    EXPECT_EQ(spoonPicture(), "tiramisu4_spoon2.png");
    EXPECT_EQ(blobOpacity(1), 195);
}

// Each cream turn's release stops the waves of its own layer.
TEST_F(LayeringCream, ReleaseWhileSpreadingParksTheSpoonBesideTheTray) {
    for (int turn : {1, 3, 5}) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // reachTurn starts by closing the card and plays forward from turn 1, so each later pass
        // needs a freshly built step.
        if (turn != 1) {
            TearDown();
            SetUp();
        }
        // The cream turns are the odd ones: turns 1, 3 and 5 give layers 1, 2 and 3. The grid
        // arrays count from 0, hence layer - 1 below.
        const int layer = (turn + 1) / 2;
        reachTurn(turn);
        readyToSpread();
        rub(5);
        // Without running waves before the release, the zero counts after it would prove nothing.
        ASSERT_GT(runningOn(step->blobGrid[std::size_t(layer - 1)]), 0) << "the rubbing ripples the cream";
        clearTrace();
        release(fingerPutting(step->stirZone));
        frames(1);
        EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
        EXPECT_EQ(runningOn(step->blobGrid[std::size_t(layer - 1)]), 0) << "the cream's ripples stop";
        EXPECT_EQ(runningOn(step->layerGrid[std::size_t(layer - 1)]), 0);
        EXPECT_EQ(spoonPicture(), "tiramisu4_spoon1.png");
        EXPECT_FALSE(inputOn());
        wait(0.3);
        // With cream on the tray a release parks the spoon here, not at its first place by the
        // bowl, so spreading can go on without another scoop.
        expectAt(step->creamSpoon, step->t(525, 460));
        EXPECT_EQ(step->selectedBiscuit, -1);
        waitSpoonArmed();
        EXPECT_NEAR(step->hintHand()->getPosition().x, step->t(550, 530).x, 0.01f);
        EXPECT_EQ(step->creamOnTray, 1);

        pressOn(step->creamSpoon);
        // The sixth tick of this layer: 255 - 60 = 195 for the blob and 60 for the layer, so the
        // release has reset nothing.
        rub(1);
        EXPECT_EQ(blobOpacity(layer), 195) << "spreading goes on from where it stopped";
        EXPECT_EQ(layerOpacity(layer), 60);
    }
}

}  // namespace

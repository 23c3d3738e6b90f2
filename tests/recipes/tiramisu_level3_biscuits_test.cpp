// The dip-and-lay cycle of the biscuit soaking step: which biscuit a touch
// picks, the dip into the coffee, the lay onto the right plate, what a
// release off target does, the second layer, and the end of the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/grid.h"
#include "engine/particles.h"
#include "tiramisu_level3_fixture.h"

using namespace eng;
using recipetest::armedTag;
using recipetest::usedTag;

namespace {

class Soaking : public SoakingFixture {
protected:
    // A point in table design units, in world space (the layer sits at the
    // origin).
    Vec2 at(float x, float y) const { return step->t(x, y); }

    // Dips biscuit i and waits until it may be laid.
    void soak(int i) {
        dipBiscuit(i);
        waitSoaked(i);
    }
    // The biscuit is back where it rests and input is on.
    void waitIdle(int i) {
        framesUntil([&] { return biscuit(i)->getNumberOfRunningActions() == 0 && inputOn(); }, 3.0);
    }
    // The effect files played since `from` (an index into the sound trace).
    std::size_t soundMark() const { return traced("sound").size(); }
    long soundsSince(std::size_t from, const std::string& file) const {
        const auto all = traced("sound");
        return std::count(all.begin() + long(std::min(from, all.size())), all.end(), file);
    }
};

}  // namespace

TEST_F(Soaking, AFreshPickPointsAtTheCoffeeAndLiftsTheBiscuit) {
    reachChoosing();
    clearTrace();
    pressOn(5);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->selectedBiscuit, 5);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_FLOAT_EQ(hand()->getRotation(), 210.f);
    expectNear(hand()->getPosition(), at(405, 520), "hint over the coffee", 11.f);
    EXPECT_FLOAT_EQ(biscuit(5)->getRotation(), 0.f) << "turned lengthwise when picked";
    EXPECT_EQ(step->coffeeBack->getLocalZOrder(), 5);
    EXPECT_EQ(step->coffeeFront->getLocalZOrder(), 6);
    for (int i = 0; i < 8; ++i) {
        const int expected = i == 5 ? 8 : i >= 4 ? 7 : 3;
        EXPECT_EQ(biscuit(i)->getLocalZOrder(), expected) << i;
    }
    // The carry: biscuit and probe at the finger, no offset.
    moveFinger(at(500, 250));
    expectNear(biscuit(5)->getPosition(), at(500, 250), "biscuit at the finger");
    expectNear(step->tipProbe->getPosition(), at(500, 250), "probe at the finger");
    EXPECT_EQ(step->dragging, 1);
}

// One biscuit at a time: a second finger on another biscuit while one is
// carried picks nothing, and the carried one still dips.
TEST_F(Soaking, ASecondFingerPicksNothingWhileABiscuitIsCarried) {
    reachChoosing();
    pressOn(5);
    ASSERT_EQ(step->dragging, 1);
    moveFinger(at(500, 250));
    const Vec2 sixAt = biscuit(6)->getPosition();
    clearTrace();
    press(centre(biscuit(6)), 1);
    frames(1);
    EXPECT_TRUE(traced("sound").empty()) << "no second pick-up";
    EXPECT_EQ(step->selectedBiscuit, 5);
    EXPECT_EQ(biscuit(6)->getPosition(), sixAt);
    EXPECT_EQ(biscuit(6)->getLocalZOrder(), 7) << "still waiting on the plate";
    EXPECT_EQ(biscuit(5)->getLocalZOrder(), 8);

    moveFinger(centre(step->dropZone));
    EXPECT_EQ(biscuit(5)->getTag(), usedTag) << "the carried biscuit dips";
    EXPECT_EQ(biscuit(6)->getTag(), armedTag);
}

TEST_F(Soaking, ATouchPicksTheHighestQualifyingBiscuitUnderIt) {
    reachChoosing();
    struct Row {
        const char* where;
        Vec2 design;  // table design units
        int picked;   // -1: nothing
    };
    // With biscuits 4-7 armed only (the placeholders are 64 units wide).
    const Row rows[] = {
        {"between 4 and 5", {186, 685}, 5},
        {"between 5 and 6", {236, 685}, 6},
        {"between 6 and 7", {284, 685}, 7},
        {"biscuit 1 under 5", {220, 705}, 5},
        {"biscuit 0 alone", {220, 765}, -1},
        {"biscuit 3 alone", {220, 605}, -1},
        {"the empty table", {600, 250}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        clearTrace();
        const Vec2 point = at(row.design.x, row.design.y);
        pressAt(point);
        if (row.picked < 0) {
            EXPECT_EQ(step->dragging, 0);
            EXPECT_TRUE(traced("sound").empty());
            releaseAt(point);
            EXPECT_TRUE(inputOn()) << "an empty touch changes nothing";
            continue;
        }
        EXPECT_EQ(step->dragging, 1);
        EXPECT_EQ(step->selectedBiscuit, row.picked);
        releaseAt(point);
        waitIdle(row.picked);
        expectNear(biscuit(row.picked)->getPosition(), step->biscuitSlotTable[row.picked], "back in its slot");
    }
}

TEST_F(Soaking, TheDipSinksTheBiscuitBetweenTheCoffeeCopiesAndSoaksIt) {
    reachChoosing();
    clearTrace();
    const std::size_t audioFrom = Audio::instance().calls().size();
    pressOn(7);
    moveFinger(centre(step->dropZone));
    Sprite* b = biscuit(7);
    EXPECT_EQ(b->getTag(), usedTag);
    EXPECT_EQ(step->soakedFlag, 1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_TRUE(step->coffeeBack->isDeforming());
    EXPECT_TRUE(step->coffeeFront->isDeforming());
    EXPECT_EQ(int(step->rightPlate->getOpacity()), 254);
    // The release that follows changes nothing.
    releaseAt(centre(step->dropZone));
    const auto calls = Audio::instance().callNames();
    EXPECT_EQ(std::count(calls.begin() + long(audioFrom), calls.end(), "stopAllEffects"), 0);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);

    // Down to the surface in 0.5 s, the gel sound, under the surface.
    const int toSurface = framesUntil([&] { return count("sound", "gel.mp3") == 1; }, 1.0) + 1;
    EXPECT_NEAR(toSurface, 30, 1);
    expectNear(b->getPosition(), at(405, 420), "at the surface", 4.5f);
    EXPECT_EQ(step->coffeeBack->getLocalZOrder(), 5);
    EXPECT_EQ(b->getLocalZOrder(), 6);
    EXPECT_EQ(step->coffeeFront->getLocalZOrder(), 7);
    EXPECT_EQ(b->pictureName(), "tiramisu3_biscuit1.png");
    // Into the coffee; it comes out soaked.
    wait(0.25);
    expectNear(b->getPosition(), at(405, 360), "in the coffee", 2.5f);
    EXPECT_EQ(b->pictureName(), "tiramisu3_biscuit2.png");
    wait(0.25);
    expectNear(b->getPosition(), at(405, 385), "above the coffee", 1e-3f);
    EXPECT_EQ(step->coffeeBack->getLocalZOrder(), 5);
    EXPECT_EQ(step->coffeeFront->getLocalZOrder(), 6);
    EXPECT_EQ(b->getLocalZOrder(), 7);
    EXPECT_FALSE(step->coffeeBack->isDeforming()) << "the ripple lasts one second";
    EXPECT_FALSE(step->coffeeFront->isDeforming());
    EXPECT_FALSE(inputOn());
    // 0.2 s later the hint over the waiting biscuit, input 0.3 s after that.
    wait(0.25);
    EXPECT_TRUE(hand()->isVisible());
    expectNear(hand()->getPosition(), at(405, 520), "hint over the soaked biscuit", 11.f);
    EXPECT_FALSE(inputOn());
    wait(0.3);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(count("sound", "gel.mp3"), 1);
}

// Both coffee copies ripple with 5 waves of amplitude 5 on a 5 x 7 grid for
// exactly 1 s.
TEST_F(Soaking, TheDipRipplesBothCoffeeCopiesForASecond) {
    reachChoosing();
    pressOn(7);
    moveFinger(centre(step->dropZone));
    ASSERT_EQ(biscuit(7)->getTag(), usedTag);
    for (GridNode* coffee : {step->coffeeBack, step->coffeeFront}) {
        SCOPED_TRACE(coffee == step->coffeeBack ? "back" : "front");
        EXPECT_FLOAT_EQ(coffee->waveAmplitude(), 5.f);
        EXPECT_EQ(coffee->waveCount(), 5);
        EXPECT_EQ(coffee->gridX(), 5);
        EXPECT_EQ(coffee->gridY(), 7);
    }
    const int flat = 1 + framesUntil([&] { return !step->coffeeBack->isDeforming(); }, 2.0);
    EXPECT_NEAR(flat, framesOf(1.0), 1);
    EXPECT_FALSE(step->coffeeFront->isDeforming());
}

TEST_F(Soaking, TheRightPlateComesInOnceWithTheFirstDip) {
    reachChoosing();
    const Vec2 away = step->rightPlate->getPosition();
    pressOn(7);
    moveFinger(centre(step->dropZone));
    wait(0.65);
    expectNear(step->rightPlate->getPosition(), away, "still waiting 0.65 s after the dip");
    wait(0.6);
    expectNear(step->rightPlate->getPosition(), at(623, 685), "in place 1.2 s after the dip");
    waitSoaked(7);
    layBiscuit(7);
    waitIdle(7);
    // The second dip leaves it where it is.
    dipBiscuit(6);
    EXPECT_EQ(step->rightPlate->getNumberOfRunningActions(), 0u);
    wait(1.5);
    expectNear(step->rightPlate->getPosition(), at(623, 685), "unmoved");
    EXPECT_EQ(int(step->rightPlate->getOpacity()), 254);
}

TEST_F(Soaking, WhileASoakedBiscuitWaitsOnlyItCanBePicked) {
    reachChoosing();
    soak(7);
    clearTrace();
    for (int fresh : {4, 5, 6}) {
        pressOn(fresh);
        EXPECT_EQ(step->dragging, 0) << fresh;
        releaseAt(centre(biscuit(fresh)));
    }
    EXPECT_TRUE(traced("sound").empty());
    pressOn(7);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->selectedBiscuit, 7);
    EXPECT_EQ(biscuit(7)->getLocalZOrder(), 8);
    expectNear(hand()->getPosition(), at(610, 900), "hint over the right plate", 11.f);
}

TEST_F(Soaking, ASoakedBiscuitBackOverTheCoffeeIsNotDippedAgain) {
    reachChoosing();
    soak(7);
    clearTrace();
    pressOn(7);
    moveFinger(centre(step->dropZone));
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(biscuit(7)->getTag(), usedTag);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(count("sound", "gel.mp3"), 0);
    expectNear(biscuit(7)->getPosition(), centre(step->dropZone), "follows the finger");
    // Let go there, it goes back above the coffee.
    releaseAt(centre(step->dropZone));
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    wait(0.3);
    expectNear(biscuit(7)->getPosition(), at(405, 385), "above the coffee again");
    wait(0.35);
    EXPECT_TRUE(inputOn());
    expectNear(hand()->getPosition(), at(405, 520), "hint over it", 11.f);
    EXPECT_EQ(step->soakedFlag, 1);
}

TEST_F(Soaking, AFreshBiscuitLetGoOffTargetGoesBackToItsSlotTurnedAgain) {
    reachChoosing();
    clearTrace();
    const std::size_t audioFrom = Audio::instance().calls().size();
    pressOn(5);
    moveFinger(at(600, 250));
    releaseAt(at(600, 250));
    EXPECT_EQ(step->dragging, 0);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_FLOAT_EQ(biscuit(5)->getRotation(), 90.f) << "turned back at once";
    const auto calls = Audio::instance().callNames();
    EXPECT_EQ(std::count(calls.begin() + long(audioFrom), calls.end(), "stopAllEffects"), 1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    wait(0.3);
    expectNear(biscuit(5)->getPosition(), step->biscuitSlotTable[5], "in its slot");
    EXPECT_TRUE(hand()->isVisible());
    expectNear(hand()->getPosition(), at(220, 900), "hint over the left plate", 61.f);
    EXPECT_FALSE(inputOn());
    wait(0.35);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(biscuit(5)->getTag(), armedTag);
}

TEST_F(Soaking, ABiscuitPickedWhileSlidingBackKeepsItsTurn) {
    reachChoosing();
    pressOn(5);
    moveFinger(at(600, 250));
    releaseAt(at(600, 250));
    frames(5);
    ASSERT_GT(biscuit(5)->getNumberOfRunningActions(), 0u);
    // Input comes back only after the slide; open it early to reach the case.
    step->TouchStatus(true);
    pressOn(5);
    ASSERT_EQ(step->dragging, 1);
    EXPECT_FLOAT_EQ(biscuit(5)->getRotation(), 90.f);
}

TEST_F(Soaking, ALayKeepsInputAndTheNextBiscuitMayBePickedAtOnce) {
    reachChoosing();
    soak(7);
    clearTrace();
    layBiscuit(7);
    Sprite* b = biscuit(7);
    EXPECT_EQ(b->getTag(), soaking::kLaidTag);
    EXPECT_EQ(step->soakedFlag, 0);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->laidCount, 1);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(b->getLocalZOrder(), 6);
    EXPECT_FLOAT_EQ(b->getRotation(), 0.f);
    // Picked while the laid one still slides to its slot.
    ASSERT_GT(b->getNumberOfRunningActions(), 0u);
    pressOn(6);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(step->selectedBiscuit, 6);
    wait(0.5);
    expectNear(b->getPosition(), step->biscuitSlotTable[8], "first laid in slot 8");
    // The lay's end leaves the carried biscuit's hint alone.
    expectNear(hand()->getPosition(), at(405, 520), "hint still over the coffee", 11.f);
}

TEST_F(Soaking, TheLayShowsTheChoosingHintWhenNothingIsCarried) {
    reachChoosing();
    soak(7);
    layBiscuit(7);
    wait(0.5);
    expectNear(biscuit(7)->getPosition(), step->biscuitSlotTable[8], "in slot 8");
    EXPECT_TRUE(hand()->isVisible());
    expectNear(hand()->getPosition(), at(220, 900), "hint over the left plate", 61.f);
    EXPECT_TRUE(inputOn());
}

// A quick player dips the next biscuit while the laid one still slides: the
// dip's lock holds until the dip ends, so the soaking biscuit cannot be
// snatched out of the coffee (unsoaked, or with its z-orders undone).
TEST_F(Soaking, TheDipAfterAQuickLayKeepsInputUntilItEnds) {
    reachChoosing();
    soak(7);
    layBiscuit(7);
    wait(0.2);
    dipBiscuit(6);
    int lockedFrames = 0;
    while (biscuit(6)->getNumberOfRunningActions() > 0 && lockedFrames < 200) {
        EXPECT_FALSE(inputOn()) << "frame " << lockedFrames;
        frames(1);
        ++lockedFrames;
    }
    EXPECT_NEAR(lockedFrames, 72, 2) << "the dip lasts 1.2 s";
    EXPECT_FALSE(inputOn());
    wait(0.35);
    EXPECT_TRUE(inputOn());
    expectNear(hand()->getPosition(), at(405, 520), "hint over the soaked biscuit", 11.f);
    EXPECT_EQ(biscuit(6)->pictureName(), "tiramisu3_biscuit2.png");
    EXPECT_EQ(biscuit(6)->getLocalZOrder(), 7);
}

TEST_F(Soaking, EachLaidBiscuitTakesTheNextSlotAboveTheEarlierOnes) {
    reachChoosing();
    // Any order within a layer: the k-th laid goes to slot 7 + k.
    const int order[] = {4, 6, 5, 7, 1, 3, 0, 2};
    for (int k = 1; k <= 8; ++k) {
        const int i = order[k - 1];
        SCOPED_TRACE("laid " + std::to_string(k) + ": biscuit " + std::to_string(i));
        EXPECT_EQ(step->secondLayerOpen, k > 4 ? 1 : 0);
        for (int j = 0; j < 4; ++j) {
            if (k <= 4) {
                EXPECT_EQ(biscuit(j)->getTag(), kNoTag) << "biscuit " << j << " before the fourth lay";
            }
        }
        soak(i);
        layBiscuit(i);
        EXPECT_EQ(step->laidCount, k);
        EXPECT_EQ(biscuit(i)->getLocalZOrder(), 5 + k);
        EXPECT_FLOAT_EQ(biscuit(i)->getRotation(), i < 4 ? 90.f : 0.f);
        if (k == 4) {
            EXPECT_EQ(step->secondLayerOpen, 1);
            for (int j = 0; j < 4; ++j) EXPECT_EQ(biscuit(j)->getTag(), armedTag) << j;
        }
        wait(0.5);
        expectNear(biscuit(i)->getPosition(), step->biscuitSlotTable[7 + k], "its slot");
        if (k < 8) waitIdle(i);
    }
}

TEST_F(Soaking, AfterTheEighthLayTheLeftPlateLeavesAndTheStepCompletes) {
    reachChoosing();
    adTypeIndex = 77;
    loadingScreenTag = 88;
    layBiscuits(7);
    soak(0);
    clearTrace();
    layBiscuit(0);
    EXPECT_EQ(step->laidCount, 8);
    EXPECT_EQ(praiseCount(), 1);
    const int fromLay = framesUntil([&] { return step->nextButton->isEnabled(); }, 2.0);
    EXPECT_NEAR(fromLay, 29, 2) << "completion 0.5 s after the lay";
    expectNear(biscuit(0)->getPosition(), step->biscuitSlotTable[15], "the last slot", 1.f);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isVisible());
    frames(1);
    EXPECT_NE(find("fullScreenSparkle", step->background), nullptr);
    wait(0.55);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_NE(find("winnerStars", step->nextButton), nullptr);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(praiseCount(), 2);
    wait(0.3);
    expectNear(step->leftPlate->getPosition(), at(-545, 685), "the left plate has left");

    clearTrace();
    tapNode(step->nextButton);
    wait(0.45);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level4"});
    EXPECT_EQ(adTypeIndex, 77) << "the step writes no global on leaving";
    EXPECT_EQ(loadingScreenTag, 88);
}

// The pointing hand at each moment of a biscuit's way: swaying over the left
// plate while choosing, bobbing over the coffee when one is carried fresh,
// over the waiting soaked biscuit, and over the right plate when it is
// carried soaked. Always turned 210.
TEST_F(Soaking, TheHintOfEveryMomentOfABiscuitsWay) {
    const auto spot = [this] { return recipetest::hintSpot(hand(), [this] { frames(1); }); };
    reachChoosing();
    recipetest::expectHint(spot(), at(220, 900), 210.f, true, step->ratioX, "choosing");
    pressOn(7);
    recipetest::expectHint(spot(), at(405, 520), 210.f, false, step->ratioX, "fresh carried");
    moveFinger(centre(step->dropZone));
    releaseAt(centre(step->dropZone));
    waitSoaked(7);
    recipetest::expectHint(spot(), at(405, 520), 210.f, false, step->ratioX, "soaked waiting");
    pressOn(7);
    ASSERT_EQ(step->dragging, 1);
    recipetest::expectHint(spot(), at(610, 900), 210.f, false, step->ratioX, "soaked carried");
}

// The dip's three moves (0.5, 0.25 and 0.25 s) and the hint 0.2 s after
// them; the right plate comes in over 0.5 s after 0.7 s; the left plate
// leaves the same way after the eighth lay. In frames.
TEST_F(Soaking, EverySlideOfTheDipAndThePlatesInItsTime) {
    reachChoosing();
    int frame = 0;
    int plateStart = -1, plateEnd = -1;
    const Vec2 plateFrom = step->rightPlate->getPosition(), plateTo = at(623, 685);
    const auto tick = [&] {
        frames(1);
        ++frame;
        if (plateStart < 0 && step->rightPlate->getPosition() != plateFrom) plateStart = frame;
        if (plateEnd < 0 && step->rightPlate->getPosition() == plateTo) plateEnd = frame;
    };
    pressOn(7);
    move(centre(step->dropZone));
    ASSERT_EQ(biscuit(7)->getTag(), usedTag);
    Sprite* b = biscuit(7);
    EXPECT_EQ(recipetest::slideFrames(b, at(405, 420), tick), 30);
    EXPECT_EQ(recipetest::slideFrames(b, at(405, 360), tick), 15);
    EXPECT_EQ(recipetest::slideFrames(b, at(405, 385), tick), 15);
    int hint = 0;
    while (!hand()->isVisible() && hint < 60) {
        tick();
        ++hint;
    }
    EXPECT_EQ(hint, framesOf(0.2));
    while (plateEnd < 0 && frame < 200) tick();
    // Counted from the dip: it starts as its 0.7 s delay runs out and
    // arrives 0.5 s later.
    EXPECT_EQ(plateStart, framesOf(0.7));
    EXPECT_EQ(plateEnd, framesOf(0.7 + 0.5));

    TearDown();
    SetUp();
    reachChoosing();
    layBiscuits(7);
    soak(0);
    layBiscuit(0);
    // Counted from the lay, which ran two frames (the lay's move and the
    // release).
    const Vec2 leftFrom = step->leftPlate->getPosition();
    int sinceLay = 2;
    while (step->leftPlate->getPosition() == leftFrom && sinceLay < 120) {
        frames(1);
        ++sinceLay;
    }
    EXPECT_EQ(sinceLay, framesOf(0.7));
    sinceLay += recipetest::slideFrames(step->leftPlate, at(-545, 685), [this] { frames(1); });
    EXPECT_EQ(sinceLay, framesOf(0.7 + 0.5));
}

// The carried tools of the mascarpone cream step: the scoop-then-carry
// spoons (two sugar spoonfuls, one mascarpone spoonful), the small bowl's
// pour, where each probe sits, and what a release off target does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tiramisu_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

using recipetest::expectNear;

}  // namespace

// Plays the cream step through simulated touches and checks the positions, sounds, tags and input
// state that follow. A test first calls reachTurn to bring the step to one tool, scoops if that
// tool is a spoon that needs a load, then presses, moves and releases. Time advances only through
// the fixture's frame and wait helpers, so each check belongs to a known moment of the animation.
// The sound trace builds up until clearTrace, which is why it is cleared just before the action
// whose sounds are counted.
class CreamTools : public CreamFixture {};

TEST_F(CreamTools, TheFirstTapScoopsTheSecondPicksUp) {
    reachTurn(Turn::kSugarTurn);
    Sprite* spoon = step->sugarSpoon;
    const Vec2 home = spoon->getPosition();
    clearTrace();

    tap(dough::worldCentre(spoon));
    EXPECT_EQ(step->dragging, 0) << "the scoop is not a pick-up";
    EXPECT_EQ(int(spoon->getOpacity()), 254);
    EXPECT_EQ(spoon->getTag(), recipetest::usedTag);
    EXPECT_FALSE(step->handPointer[1]->isVisible());
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"add butter.mp3"});
    // The dip: half a second down-left and tilted, half a second back.
    wait(0.5);
    expectNear(spoon->getPosition(), home - Vec2(10.f * step->ratioX, 10.f * step->ratioY), "dipped", 1.5f);
    EXPECT_NEAR(spoon->getRotation(), -15.f, 1.5f);
    EXPECT_EQ(int(step->spoonLoad->getOpacity()), 255);
    waitArmed(spoon, 2.0);
    expectNear(spoon->getPosition(), home, "back");
    EXPECT_FLOAT_EQ(spoon->getRotation(), 0.f);
    EXPECT_EQ(int(spoon->getOpacity()), 254);

    clearTrace();
    pressOn(spoon);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_pick_up.mp3"});
    EXPECT_TRUE(step->handPointer[1]->isVisible());
    expectNear(step->handPointer[1]->getPosition(), step->t(384, 800), "hint over the bowl", 11.f);
    EXPECT_EQ(int(spoon->getOpacity()), 254) << "picking up does not spill the load";
}

TEST_F(CreamTools, ALoadedSpoonLetGoOffTargetStaysLoaded) {
    struct Row {
        int turn;
        Vec2 home;
    };
    const Row rows[] = {{Turn::kSugarTurn, {690, 800}}, {Turn::kMascarponeTurn, {720, 845}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        // Each row needs a fresh step, so the fixture is rebuilt by hand. The calls stay balanced
        // with the framework's own SetUp before the body and TearDown after it. Pointers into the
        // old step are stale from here on, so the tool is looked up again below.
        TearDown();
        SetUp();
        reachTurn(row.turn);
        Sprite* spoon = turnTool(row.turn);
        scoopWith(spoon);
        pressOn(spoon);
        // Reaching the turn and picking up may already have stopped sounds, so only an increase
        // over this count says anything about the release.
        const long stopsBefore = stopCalls();
        clearTrace();
        move(step->s(100, 300));
        frames(1);
        release(step->s(100, 300));
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->dragging, 0);
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});
        EXPECT_GT(stopCalls(), stopsBefore);
        wait(0.3);
        expectNear(spoon->getPosition(), step->t(row.home.x, row.home.y), "home again");
        waitArmed(spoon, 1.0);
        EXPECT_EQ(int(spoon->getOpacity()), 254);
        // The next tap picks it up without another scoop.
        clearTrace();
        pressOn(spoon);
        EXPECT_EQ(step->dragging, 1);
        // A drag alone would not rule out a second scoop; the missing scoop sound does.
        EXPECT_EQ(count("sound", "add butter.mp3"), 0);
    }
}

TEST_F(CreamTools, EachProbeSitsAtItsOwnOffsetFromTheFinger) {
    struct Row {
        int turn;
        const char* probe;
        bool scoopFirst;
        // A plain function pointer, so it takes the fixture's static functions as well as a lambda
        // without captures, as in the pour row.
        Vec2 (*offset)(const Tiramisu_Level2*);
    };
    const Row rows[] = {
        {Turn::kSugarTurn, "spoonProbe", true, &CreamFixture::spoonOffset},
        {Turn::kMascarponeTurn, "spoonProbe", true, &CreamFixture::spoonOffset},
        {Turn::kFirstStirTurn, "stirProbe", false, &CreamFixture::stirOffset},
        {Turn::kPourTurn, "spoonProbe", false, [](const Tiramisu_Level2*) { return Vec2(0, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        Sprite* tool = turnTool(row.turn);
        // Pressing an empty spoon would start a scoop and leave dragging at 0, so there would be
        // no carry to measure.
        if (row.scoopFirst) scoopWith(tool);
        pressOn(tool);
        const Vec2 finger = step->s(150, 250);
        move(finger);
        frames(1);
        expectNear(tool->getPosition(), finger, "tool");
        expectNear(find(row.probe, step)->getPosition(), finger + row.offset(step), "probe");
        // Still dragging shows that the chosen point lies off the target; a drop would have ended
        // the carry and moved the tool away from the finger.
        EXPECT_EQ(step->dragging, 1);
    }
}

TEST_F(CreamTools, TwoSugarSpoonfulsFillTheHeap) {
    reachTurn(Turn::kSugarTurn);
    Sprite* spoon = step->sugarSpoon;
    for (int spoonful = 1; spoonful <= 2; ++spoonful) {
        SCOPED_TRACE(spoonful);
        scoopWith(spoon);
        pressOn(spoon);
        clearTrace();
        move(fingerOnZone(spoonOffset(step)));
        frames(1);
        // The drop: praise at once, the spoon empty again, input off.
        EXPECT_EQ(spoon->getTag(), recipetest::usedTag);
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(step->dragging, 0);
        EXPECT_EQ(step->subCount, spoonful);
        EXPECT_EQ(int(spoon->getOpacity()), 255);
        EXPECT_EQ(praiseCount(), 1);
        EXPECT_FALSE(step->handPointer[1]->isVisible());
        release(step->dropZone->getPosition());

        // Tilted over the bowl after 0.5 s, the looped sugar sound and the
        // stream on.
        wait(0.55);
        expectNear(spoon->getPosition(), step->t(515, 620), "over the bowl");
        EXPECT_FLOAT_EQ(spoon->getRotation(), 15.f);
        EXPECT_EQ(count("sound", "put_sugar.mp3"), 1);
        EXPECT_TRUE(step->sugarStream->isVisible());
        // The heap has grown to its size at 3.5 s.
        wait(3.0);
        EXPECT_FALSE(step->sugarStream->isVisible());
        EXPECT_FLOAT_EQ(step->sugarHeap->getScaleX(), spoonful == 1 ? 0.5f : 1.0f);
        EXPECT_EQ(int(step->spoonLoad->getOpacity()), 0);
    }
    // The second spoonful takes spoon and bowl away and brings the
    // mascarpone.
    const int taken = framesUntil([&] { return step->toolIndex == Turn::kMascarponeTurn; }, 3.0);
    EXPECT_GT(taken, 0);
    expectNear(spoon->getPosition(), step->t(1458, 800), "spoon gone");
    wait(0.75);
    expectNear(step->sugarBowl->getPosition(), step->t(1423, 745), "bowl gone");
    EXPECT_FLOAT_EQ(step->sugarHeap->getScaleX(), 1.0f);
}

TEST_F(CreamTools, TheFirstSpoonfulArmsTheSpoonAgainAtHome) {
    reachTurn(Turn::kSugarTurn);
    Sprite* spoon = step->sugarSpoon;
    scoopWith(spoon);
    pressOn(spoon);
    move(fingerOnZone(spoonOffset(step)));
    frames(1);
    release(step->dropZone->getPosition());
    // Drops the praise and everything heard on the way here, so the counts at the end cover only
    // the pour and the return.
    clearTrace();
    // 0.5 s over, 0.25 s tilt, 3 s pour, 0.25 s back, 0.5 s home, 0.25 s.
    waitArmed(spoon, 6.0);
    EXPECT_EQ(step->toolIndex, Turn::kSugarTurn);
    expectNear(spoon->getPosition(), step->t(690, 800), "at home");
    expectNear(step->sugarBowl->getPosition(), step->t(655, 745), "the sugar bowl stays");
    // Armed but empty: the next tap must scoop again, unlike after a release off target, where the
    // load is kept.
    EXPECT_EQ(int(spoon->getOpacity()), 255);
    EXPECT_EQ(particlesNamed(step->bowlContents, "successBurst"), 1);
    EXPECT_EQ(count("sound", "particle.mp3"), 1);
    EXPECT_EQ(count("sound", "add mascarpone cheese.mp3"), 0);
}

TEST_F(CreamTools, OneMascarponeSpoonfulThenTheFirstStirring) {
    reachTurn(Turn::kMascarponeTurn);
    Sprite* spoon = step->mascarponeSpoon;
    expectNear(step->mascarponeTub->getPosition(), step->t(620, 680), "tub");
    expectNear(spoon->getPosition(), step->t(720, 845), "spoon");
    expectNear(step->handPointer[1]->getPosition(), step->t(650, 900), "hint", 11.f);
    EXPECT_EQ(count("sound", "add mascarpone cheese.mp3"), 1);

    // The scoop dents the tub's cream to 0.8 after a second, for good.
    tap(dough::worldCentre(spoon));
    wait(0.45);
    EXPECT_FLOAT_EQ(step->tubCream->getScaleX(), 1.f);
    // Half way through its 0.5 s from 0.5 s on (the tap itself ran two
    // frames).
    wait(0.3 - 2.0 / 60);
    EXPECT_NEAR(step->tubCream->getScaleX(), 0.9f, 0.005f);
    wait(0.3 + 2.0 / 60);
    EXPECT_FLOAT_EQ(step->tubCream->getScaleX(), 0.8f);
    waitArmed(spoon, 1.0);

    pressOn(spoon);
    expectNear(step->handPointer[1]->getPosition(), step->t(384, 670), "drop hint", 11.f);
    // Bursts of earlier deliveries may still be there.
    const int burstsBefore = particlesNamed(step->bowlContents, "successBurst");
    clearTrace();
    move(fingerOnZone(spoonOffset(step)));
    frames(1);
    EXPECT_EQ(spoon->getTag(), recipetest::usedTag);
    EXPECT_EQ(int(spoon->getOpacity()), 255);
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(step->subCount, 1);
    release(step->dropZone->getPosition());

    wait(0.55);
    expectNear(spoon->getPosition(), step->t(515, 530), "over the bowl");
    EXPECT_EQ(count("sound", "buter.mp3"), 1);
    EXPECT_EQ(count("sound", "put_sugar.mp3"), 0);
    // The heap has faded in by 2 s; the tub leaves at 3.5 s.
    wait(1.5);
    EXPECT_EQ(int(step->mascarponeHeap->getOpacity()), 255);
    wait(1.5);
    expectNear(step->mascarponeTub->getPosition(), step->t(1423, 745), "tub gone", 1.f);
    EXPECT_FLOAT_EQ(step->tubCream->getScaleX(), 0.8f);
    // 0.5 + 1.5 + 0.25 + 0.5 + 0.25 + 0.5 s: the spoon is off, the burst in
    // the contents, the stirring spoon on its way.
    framesUntil([&] { return step->toolIndex == Turn::kFirstStirTurn; }, 2.0);
    EXPECT_EQ(step->toolIndex, Turn::kFirstStirTurn);
    expectNear(spoon->getPosition(), step->t(1488, 845), "spoon gone");
    EXPECT_EQ(particlesNamed(step->bowlContents, "successBurst"), burstsBefore + 1);
    EXPECT_FALSE(inputOn()) << "input stays off until the stirring spoon is armed";
    expectNear(step->stirZone->getPosition(), step->t(384, 410), "stir zone placed");
    waitArmed(step->stirSpoon, 2.0);
    expectNear(step->stirSpoon->getPosition(), step->t(380, 650), "stir spoon ready");
    EXPECT_EQ(step->mixStage, 0);
    EXPECT_EQ(step->subCount, 0);
}

TEST_F(CreamTools, TheSmallBowlPoursTheFirstStepsMixture) {
    reachTurn(Turn::kPourTurn);
    Sprite* bowl = step->pourBowl;
    const float rm = step->ratioMin;
    expectNear(bowl->getPosition(), step->t(180, 700), "ready");
    expectNear(step->handPointer[1]->getPosition(), step->t(180, 900), "hint", 11.f);
    const Vec2 contentsAt = step->pourBowlContents->getPosition();

    pressOn(bowl);
    expectNear(step->handPointer[1]->getPosition(), step->t(384, 750), "drop hint", 11.f);
    const int burstsBefore = particlesNamed(step->bowlContents, "successBurst");
    clearTrace();
    // The probe sits under the finger itself.
    move(fingerOnZone({0, 0}));
    frames(1);
    EXPECT_EQ(bowl->getTag(), recipetest::usedTag);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(praiseCount(), 1);
    EXPECT_EQ(step->subCount, 1) << "the pour counts one, from the turn's zero";
    release(step->dropZone->getPosition());

    // The tilt takes 1 s to the frame (one frame ran with the drop).
    const float contentsScale = step->pourBowlContents->getScaleX();
    const float layerScale = step->pouredLayer->getScaleX();
    const int tilt = 1 + framesUntil([&] { return bowl->getPosition() == step->t(235, 630); }, 2.0);
    EXPECT_EQ(tilt, framesOf(1.0));
    // Turned and squeezed over the same second.
    EXPECT_FLOAT_EQ(bowl->getRotation(), 60.f);
    EXPECT_FLOAT_EQ(bowl->getScaleY(), 0.35f * rm);
    wait(0.1);
    expectNear(bowl->getPosition(), step->t(235, 630), "tilted over the bowl");
    EXPECT_FLOAT_EQ(bowl->getRotation(), 60.f);
    EXPECT_FLOAT_EQ(bowl->getScaleX(), 0.45f * rm);
    EXPECT_FLOAT_EQ(bowl->getScaleY(), 0.35f * rm);
    EXPECT_TRUE(step->pourStream->isVisible());
    // Half way through the 3 s the contents have gone half their way and
    // shrunk by half; the poured layer has grown half way to 0.8.
    wait(1.4);
    expectNear(step->pourBowlContents->getPosition(), contentsAt + Vec2(100, -12.5f), "half emptied", 0.2f);
    EXPECT_NEAR(step->pourBowlContents->getScaleX(), contentsScale / 2, 0.01f);
    EXPECT_NEAR(step->pouredLayer->getScaleX(), (layerScale + 0.8f) / 2, 0.01f);
    wait(1.6);
    EXPECT_FALSE(step->pourStream->isVisible());
    EXPECT_FLOAT_EQ(step->pouredLayer->getScaleX(), 0.8f);
    expectNear(step->pourBowlContents->getPosition(), contentsAt + Vec2(200, -25), "emptied");
    EXPECT_FLOAT_EQ(step->pourBowlContents->getScaleX(), 0.f);
    // Back upright over 1 s from 4 s: move, turn and scale end together.
    const int upright = framesUntil([&] { return bowl->getPosition() == step->t(180, 700); }, 2.0);
    EXPECT_EQ(tilt + framesOf(0.1 + 1.4 + 1.6) + upright, framesOf(5.0));
    EXPECT_FLOAT_EQ(bowl->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(bowl->getScaleX(), 0.45f * rm);
    EXPECT_FLOAT_EQ(bowl->getScaleY(), 0.45f * rm);
    // Off to the left 0.25 s later, in 0.5 s.
    const int off = framesUntil([&] { return bowl->getPosition() == step->t(-588, 700); }, 2.0);
    EXPECT_EQ(off, framesOf(0.75));

    framesUntil([&] { return step->toolIndex == Turn::kSecondStirTurn; }, 2.0);
    EXPECT_EQ(step->toolIndex, Turn::kSecondStirTurn);
    expectNear(bowl->getPosition(), step->t(-588, 700), "off to the left");
    EXPECT_EQ(particlesNamed(step->bowlContents, "successBurst"), burstsBefore + 1);
    // The pour plays no sound of its own: only the praise and the burst.
    for (const std::string& sound : traced("sound")) {
        EXPECT_TRUE(recipetest::isPraise(sound) || sound == "particle.mp3") << sound;
    }
    waitArmed(step->stirSpoon, 2.0);
}

TEST_F(CreamTools, ReleasesSendEachToolBackAndArmItAgain) {
    struct Row {
        int turn;
        Vec2 home;  // table position
        // Seconds from the release until the tool is home. The bowl and the stirring spoon return
        // at different speeds, so each row waits for its own time.
        double flight;
    };
    const Row rows[] = {
        {Turn::kPourTurn, {180, 700}, 0.3},
        {Turn::kSecondStirTurn, {384, 650}, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        Sprite* tool = turnTool(row.turn);
        pressOn(tool);
        move(step->s(600, 200));
        frames(1);
        // Cleared after the pick-up, so that the return sound can be compared as the only entry in
        // the list.
        clearTrace();
        release(step->s(600, 200));
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(traced("sound"), std::vector<std::string>{"tool_back_to_place.mp3"});
        wait(row.flight);
        expectNear(tool->getPosition(), step->t(row.home.x, row.home.y), "home");
        waitArmed(tool, 1.0);
        // A release off target must repeat the turn, not advance it: the same tool is armed again
        // and the hand comes back.
        EXPECT_EQ(step->toolIndex, row.turn);
        EXPECT_TRUE(step->handPointer[1]->isVisible());
    }
}

TEST_F(CreamTools, EachTurnPointsItsHandAtTheToolThenOverTheBowl) {
    struct Row {
        int turn;
        Vec2 armedAt;  // table positions
        Vec2 dropAt;
        float dropRotation;
    };
    const Row rows[] = {
        {Turn::kSugarTurn, {650, 900}, {384, 800}, 210.f},      {Turn::kMascarponeTurn, {650, 900}, {384, 670}, 210.f},
        {Turn::kFirstStirTurn, {335, 660}, {325, 460}, 180.f},  {Turn::kPourTurn, {180, 900}, {384, 750}, 210.f},
        {Turn::kSecondStirTurn, {335, 660}, {325, 460}, 180.f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        TearDown();
        SetUp();
        reachTurn(row.turn);
        Sprite* hand = step->handPointer[1];
        Sprite* tool = turnTool(row.turn);
        // The bob hint keeps x and stays within 10 below and above.
        EXPECT_TRUE(hand->isVisible());
        EXPECT_FLOAT_EQ(hand->getRotation(), 210.f);
        expectNear(hand->getPosition(), step->t(row.armedAt.x, row.armedAt.y), "armed hint", 10.01f);
        if (row.turn <= Turn::kMascarponeTurn) scoopWith(tool);
        pressOn(tool);
        EXPECT_TRUE(hand->isVisible());
        EXPECT_FLOAT_EQ(hand->getRotation(), row.dropRotation);
        expectNear(hand->getPosition(), step->t(row.dropAt.x, row.dropAt.y), "drop hint", 10.01f);
        EXPECT_NEAR(hand->getPosition().x, step->t(row.dropAt.x, 0).x, 1e-3f);
        for (int i = 0; i < 7; ++i) {
            if (i != 1) {
                EXPECT_FALSE(step->handPointer[i]->isVisible()) << i;
            }
        }
    }
}

// The mascarpone delivery, sampled from the drop: the spoon's way over the
// bowl, its tilt, the sound, the load fading out over 3 s from 0.4 s, the
// heap fading in over 1.5 s from 0.5 s, the tub leaving at 3 s, and the
// spoon off the table with the burst at 3.5 s.
TEST_F(CreamTools, TheMascarponeDeliveryByTheClock) {
    reachTurn(Turn::kMascarponeTurn);
    Sprite* spoon = step->mascarponeSpoon;
    scoopWith(spoon);
    pressOn(spoon);
    const int bursts = particlesNamed(step->bowlContents, "successBurst");
    clearTrace();
    move(fingerOnZone(spoonOffset(step)));
    ASSERT_EQ(spoon->getTag(), recipetest::usedTag);
    release(step->dropZone->getPosition());
    const auto t = [this](float x, float y) { return step->t(x, y); };
    const Vec2 home = t(720, 845), gone = t(1488, 845), tub = t(620, 680), tubGone = t(1423, 745);
    struct Sample {
        double at;
        Vec2 spoonAt;
        float spoonTolerance;  // a share of the way it moves in a frame, where it moves
        float rotation;
        int load;
        int heap;
        Vec2 tubAt;
        bool sounded;
    };
    const Sample samples[] = {
        {0.25, t(515, 530), 0.01f, 0.f, 255, 0, tub, false},
        {0.48, t(515, 530), 0.01f, 14.f, 248, 0, tub, false},
        {0.52, t(515, 530), 0.01f, 15.f, 245, 3, tub, true},
        {1.25, t(515, 530), 0.01f, 15.f, 183, 128, tub, true},
        {1.9, t(515, 530), 0.01f, 15.f, 128, 238, tub, true},
        {2.0, t(515, 530), 0.01f, 15.f, 119, 255, tub, true},
        {2.125, t(515, 530), 0.01f, 7.5f, 108, 255, tub, true},
        {2.25, t(515, 530), 0.01f, 0.f, 98, 255, tub, true},
        {2.75, home, 0.01f, 0.f, 55, 255, tub, true},
        {3.0, home, 0.01f, 0.f, 34, 255, tub, true},
        {3.25, (home + gone) * 0.5f, 0.6f, 0.f, 13, 255, (tub + tubGone) * 0.5f, true},
        {3.4, (home + gone) * 0.5f + Vec2{(gone.x - home.x) * 0.3f, 0}, 0.6f, 0.f, 0, 255, {}, true},
    };
    int elapsed = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        frames(framesOf(s.at) - elapsed);
        elapsed = framesOf(s.at);
        expectNear(spoon->getPosition(), s.spoonAt, "spoon", s.spoonTolerance * (gone.x - home.x) / 30.f + 0.01f);
        EXPECT_NEAR(spoon->getRotation(), s.rotation, 1.f);
        EXPECT_NEAR(int(step->mascarponeLoad->getOpacity()), s.load, 3);
        EXPECT_NEAR(int(step->mascarponeHeap->getOpacity()), s.heap, 3);
        if (s.at < 3.3) expectNear(step->mascarponeTub->getPosition(), s.tubAt, "tub", 30.f);
        EXPECT_EQ(count("sound", "buter.mp3"), s.sounded ? 1 : 0);
    }
    EXPECT_EQ(step->toolIndex, Turn::kMascarponeTurn);
    EXPECT_EQ(particlesNamed(step->bowlContents, "successBurst"), bursts);
    frames(framesOf(3.5) - elapsed);
    expectNear(spoon->getPosition(), gone, "spoon off the table");
    expectNear(step->mascarponeTub->getPosition(), tubGone, "tub off the table");
    EXPECT_EQ(particlesNamed(step->bowlContents, "successBurst"), bursts + 1);
    EXPECT_EQ(step->toolIndex, Turn::kFirstStirTurn);
}

// Every tool's slides, in frames from its first move to its arrival, turn by
// turn through the whole step; the voice prompt 0.2 s into its entry.
TEST_F(CreamTools, EveryToolSlidesInAndOutInItsTime) {
    // Frames counted, the frames each voice came in, and the frame the
    // background took up the voice's delay.
    int frame = 0;
    int delayed = -1;
    std::vector<std::pair<std::string, int>> voices;
    const auto tick = [&] {
        const long sugar = count("sound", "add sugar.mp3"), cream = count("sound", "add mascarpone cheese.mp3");
        const bool idle = step->background->getNumberOfRunningActions() == 0;
        frames(1);
        ++frame;
        if (idle && step->background->getNumberOfRunningActions() > 0) delayed = frame;
        if (count("sound", "add sugar.mp3") > sugar) voices.push_back({"add sugar.mp3", frame});
        if (count("sound", "add mascarpone cheese.mp3") > cream) voices.push_back({"add mascarpone cheese.mp3", frame});
    };
    const auto slide = [&](const Node* node, Vec2 to) { return recipetest::slideFrames(node, to, tick); };
    const auto t = [this](float x, float y) { return step->t(x, y); };
    cream::Playbook book = playbook();
    throughCard();

    // Sugar: the bowl and the spoon together, the prompt 0.2 s after the
    // entry took up its delay.
    EXPECT_EQ(slide(step->sugarBowl, t(655, 745)), 45);
    expectNear(step->sugarSpoon->getPosition(), t(690, 800), "sugar spoon with its bowl");
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].first, "add sugar.mp3");
    ASSERT_GT(delayed, 0);
    EXPECT_EQ(voices[0].second - delayed, 12);
    ASSERT_TRUE(book.playTurn(Turn::kSugarTurn)) << book.failure();

    // Mascarpone.
    voices.clear();
    const Vec2 tubFrom = step->mascarponeTub->getPosition();
    delayed = -1;
    EXPECT_EQ(slide(step->mascarponeTub, t(620, 680)), 45);
    expectNear(step->mascarponeSpoon->getPosition(), t(720, 845), "mascarpone spoon with its tub");
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].first, "add mascarpone cheese.mp3");
    ASSERT_GT(delayed, 0);
    EXPECT_EQ(voices[0].second - delayed, 12);
    EXPECT_NE(tubFrom, step->mascarponeTub->getPosition());
    ASSERT_TRUE(book.playTurn(Turn::kMascarponeTurn)) << book.failure();

    // The stirring spoon comes in two legs of 0.7 s, and after the stirring
    // leaves in two of 0.5 s; the small bowl comes in 0.75 s.
    EXPECT_EQ(slide(step->stirSpoon, t(380, 750)), 42);
    EXPECT_EQ(slide(step->stirSpoon, t(380, 650)), 42);
    ASSERT_TRUE(book.playTurn(Turn::kFirstStirTurn)) << book.failure();
    EXPECT_EQ(slide(step->stirSpoon, t(384, 750)), 30);
    EXPECT_EQ(slide(step->stirSpoon, t(1152, 750)), 30);
    EXPECT_EQ(slide(step->pourBowl, t(180, 700)), 45);
    ASSERT_TRUE(book.playTurn(Turn::kPourTurn)) << book.failure();
    EXPECT_EQ(slide(step->stirSpoon, t(380, 750)), 42);
    EXPECT_EQ(slide(step->stirSpoon, t(380, 650)), 42);
    ASSERT_TRUE(book.playTurn(Turn::kSecondStirTurn)) << book.failure();
    EXPECT_EQ(slide(step->stirSpoon, t(384, 750)), 30);
    EXPECT_EQ(slide(step->stirSpoon, t(1152, 750)), 30);
}

// The pointing hand of every turn of the eggs and sugar step (where it bobs
// when the turn's tool is armed, and over the target once the tool is picked
// up) and how long each tool's slides take.
#include <gtest/gtest.h>

#include <string>

#include "test_helpers.h"
#include "tiramisu_level1_fixture.h"

using namespace eng;

namespace {

class TiramisuHints : public TiramisuEggsFixture {
protected:
    static void expectNearNode(const Node* node, Vec2 at) {
        EXPECT_NEAR(node->getPositionX(), at.x, 0.01f) << node->getName();
        EXPECT_NEAR(node->getPositionY(), at.y, 0.01f) << node->getName();
    }
    void pickUp(int turn) {
        switch (turn) {
            case kEggTurn:
                press(worldCenter(step->bowlEgg[1]));
                break;
            case kSugarTurn:
                tapNode(step->sugarSpoon);
                framesUntil([&] { return step->sugarSpoon->getTag() == recipetest::armedTag && inputOn(); }, 3.0);
                press(worldCenter(step->sugarSpoon));
                break;
            default:
                press(worldCenter(step->stirSpoon));
                break;
        }
        frames(1);
        ASSERT_EQ(step->dragging, 1);
    }
};

TEST_F(TiramisuHints, EveryTurnPointsAtItsToolThenAtItsTarget) {
    const recipetest::TurnHint rows[] = {
        {kEggTurn, {630, 910}, {384, 800}, 210},
        {kSugarTurn, {650, 900}, {384, 670}, 210},
        {kStirTurn, {335, 660}, {325, 460}, 180},
    };
    for (const recipetest::TurnHint& row : rows) {
        expectTurnHint(row, [&] { reachTurn(row.turn); }, [&] { pickUp(row.turn); });
    }
}

}  // namespace

namespace {

// Every tool's slides through the whole step, in frames from its first move
// to its arrival.
TEST_F(TiramisuHints, EveryToolSlidesInAndOutInItsTime) {
    // Frames counted, the frame the background took up a voice's delay, and
    // the frame each voice came in.
    int frame = 0, delayed = -1, eggVoice = -1, sugarVoice = -1;
    const auto tick = [&] {
        const bool idle = step->background->getNumberOfRunningActions() == 0;
        const long eggs = count("sound", "add egg.mp3"), sugar = count("sound", "add sugar.mp3");
        frames(1);
        ++frame;
        if (idle && step->background->getNumberOfRunningActions() > 0) delayed = frame;
        if (count("sound", "add egg.mp3") > eggs) eggVoice = frame - delayed;
        if (count("sound", "add sugar.mp3") > sugar) sugarVoice = frame - delayed;
    };
    const auto slide = [&](const Node* node, Vec2 to) { return recipetest::slideFrames(node, to, tick); };
    const auto t = [this](float x, float y) { return step->t(x, y); };
    tiramisu1::Playbook book = playbook();
    throughCard();
    // The eggs: the separator (0.7 s) arrives a few frames before the bowl
    // (0.75 s), both started together.
    EXPECT_EQ(slide(step->eggSeparator, t(397, 640)), 42);
    EXPECT_EQ(slide(step->eggBowl, t(650, 740)), 3);
    EXPECT_EQ(eggVoice, framesOf(0.2)) << "the egg prompt 0.2 s into the entry";
    delayed = -1;
    ASSERT_TRUE(book.playTurn(kEggTurn)) << book.failure();
    // Both leave in 0.5 s after the third egg; then the sugar comes in 0.75 s.
    EXPECT_EQ(slide(step->eggSeparator, t(1165, 640)), 30);
    expectNearNode(step->eggBowl, t(1418, 740));
    EXPECT_EQ(slide(step->sugarBowl, t(655, 745)), 45);
    EXPECT_EQ(sugarVoice, framesOf(0.2)) << "the sugar prompt 0.2 s into the entry";
    expectNearNode(step->sugarSpoon, t(690, 800));
    ASSERT_TRUE(book.playTurn(kSugarTurn)) << book.failure();
    // The stirring spoon in two legs of 0.7 s.
    EXPECT_EQ(slide(step->stirSpoon, t(380, 750)), 42);
    EXPECT_EQ(slide(step->stirSpoon, t(380, 650)), 42);
    // After the stirring it leaves in two legs of 0.5 s.
    ASSERT_TRUE(book.playTurn(kStirTurn)) << book.failure();
    EXPECT_EQ(slide(step->stirSpoon, t(384, 750)), 30);
    EXPECT_EQ(slide(step->stirSpoon, t(1152, 750)), 30);
}

}  // namespace

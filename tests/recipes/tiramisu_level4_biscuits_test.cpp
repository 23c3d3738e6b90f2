// The biscuit turns of the tray layering step: which plate biscuits are
// armed, the pick inside the plate, the lay on the tray in slot order and the
// way back of a biscuit let go off the tray.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tiramisu_level4_fixture.h"

namespace {

// Plays the biscuit turns of the layering step by touch: turn 2 lays plate biscuits 4-7 and turn 4
// lays 0-3, with turn 3 between them left to the playbook. A pick sets selectedBiscuit, and the
// carried biscuit is laid when it reaches the tray's zone. The plate biscuit is then hidden and
// the next tray biscuit shown, so trayLaidIndex counts on across both turns. Input goes off after
// a lay, so each further lay has to wait for it.
class LayeringBiscuits : public LayeringFixture {
protected:
    // Carries plate biscuit `index` until its probe meets the tray's zone.
    void lay(int index) {
        eng::Sprite* biscuit = step->plateBiscuits[index];
        press(dough::worldCentre(biscuit));
        frames(1);
        // A failure here returns from lay() only; the calling test goes on to its own checks.
        ASSERT_EQ(step->selectedBiscuit, index);
        // The lay happens on this move, while the finger is still down. The release afterwards
        // just ends the touch.
        move(step->stirZone->getBoundingBox().center());
        frames(1);
        release(step->stirZone->getBoundingBox().center());
        frames(1);
    }
    void waitInput() {
        framesUntil([&] { return inputOn(); });
        ASSERT_TRUE(inputOn());
    }
    std::vector<int> shownTrayBiscuits() const {
        std::vector<int> shown;
        // Indices come out in rising order, so comparing with {0, 1, 2} also proves that no slot
        // was skipped.
        for (int i = 0; i < 8; ++i) {
            if (step->trayBiscuits[i]->isVisible()) shown.push_back(i);
        }
        return shown;
    }
    void expectHand(eng::Vec2 at, float rotation) const {
        EXPECT_TRUE(step->hintHand()->isVisible());
        EXPECT_NEAR(step->hintHand()->getPosition().x, at.x, 0.01f);
        // The height may be off by up to ten units while x is held to 0.01, so the hand can be
        // checked without regard to small vertical movement.
        EXPECT_NEAR(step->hintHand()->getPosition().y, at.y, 10.01f);
        EXPECT_FLOAT_EQ(step->hintHand()->getRotation(), rotation);
    }
};

TEST_F(LayeringBiscuits, EachTurnArmsItsOwnGroupAndPointsAtThePlate) {
    reachTurn(2);
    expectAt(step->biscuitPlate, step->t(635, 695));
    expectHand(step->t(635, 900), 230.f);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Comparing the two conditions catches both a first-layer biscuit left unarmed and a
        // crossed one armed too early.
        EXPECT_EQ(step->plateBiscuits[i]->getTag() == recipetest::armedTag, i >= 4);
    }
    // A crossed biscuit is not part of the first layer: a touch on it does nothing.
    clearTrace();
    tap(dough::worldCentre(step->plateBiscuits[0]));
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0);

    layering::Playbook book = playbook();
    ASSERT_TRUE(book.playTurn(2)) << book.failure();
    ASSERT_TRUE(book.playTurn(3)) << book.failure();
    framesUntil([&] { return step->toolIndex == 4 && inputOn(); });
    ASSERT_EQ(step->toolIndex, 4);
    expectHand(step->t(635, 900), 230.f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(step->plateBiscuits[i]->getTag(), recipetest::armedTag) << i;
}

TEST_F(LayeringBiscuits, PickRaisesThePickedBiscuitAndPointsAtTheTray) {
    reachTurn(2);
    clearTrace();
    press(dough::worldCentre(step->plateBiscuits[5]));
    frames(1);
    EXPECT_EQ(step->selectedBiscuit, 5);
    EXPECT_EQ(step->dragging, 1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 1);
    // Resting values are 1 for the crossed four and 2 for the first layer. The picked biscuit, 5,
    // goes to 3 and so is drawn over both groups.
    const int expectedZ[8] = {1, 1, 1, 1, 2, 3, 2, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(step->plateBiscuits[i]->getLocalZOrder(), expectedZ[i]) << i;
    expectHand(step->t(405, 520), 210.f);

    // Carried, it stays a child of the plate and sits under the finger.
    const eng::Vec2 finger = step->s(300, 150);
    move(finger);
    frames(1);
    EXPECT_EQ(step->plateBiscuits[5]->getParent(), step->biscuitPlate);
    // The biscuit's position is in the plate's space, so it must be converted before it can be
    // compared with the finger.
    const eng::Vec2 atWorld = step->biscuitPlate->convertToWorldSpace(step->plateBiscuits[5]->getPosition());
    EXPECT_NEAR(atWorld.x, finger.x, 0.01f);
    EXPECT_NEAR(atWorld.y, finger.y, 0.01f);
    expectAt(step->tipProbe, finger);
    release(finger);
    frames(1);
    EXPECT_EQ(step->selectedBiscuit, -1);
}

// One biscuit at a time: a second finger on another armed plate biscuit
// while one is carried picks nothing, and the carried one is still laid.
TEST_F(LayeringBiscuits, ASecondFingerPicksNoPlateBiscuitWhileOneIsCarried) {
    reachTurn(2);
    press(dough::worldCentre(step->plateBiscuits[5]));
    frames(1);
    ASSERT_EQ(step->selectedBiscuit, 5);
    move(step->s(300, 150));
    frames(1);
    const eng::Vec2 sevenAt = step->plateBiscuits[7]->getPosition();
    clearTrace();
    // The second argument is the finger's number; the moves without one belong to the first
    // finger, which still carries biscuit 5.
    press(dough::worldCentre(step->plateBiscuits[7]), 1);
    frames(1);
    EXPECT_EQ(count("sound", "tool_pick_up.mp3"), 0) << "no second pick-up";
    EXPECT_EQ(step->selectedBiscuit, 5);
    EXPECT_EQ(step->plateBiscuits[7]->getPosition(), sevenAt);
    const int expectedZ[8] = {1, 1, 1, 1, 2, 3, 2, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(step->plateBiscuits[i]->getLocalZOrder(), expectedZ[i]) << i;

    move(step->stirZone->getBoundingBox().center());
    frames(1);
    EXPECT_EQ(step->plateBiscuits[5]->getTag(), recipetest::usedTag) << "the carried biscuit is laid";
    EXPECT_EQ(step->plateBiscuits[7]->getTag(), recipetest::armedTag);
    EXPECT_EQ(shownTrayBiscuits(), std::vector<int>{0});
}

TEST_F(LayeringBiscuits, LaidBiscuitsFillTheTraySlotsInOrderWhicheverIsCarried) {
    reachTurn(2);
    // Deliberately not in index order: the tray slot follows the count of lays, so 7 goes to slot
    // 0, 4 to slot 1, 6 to slot 2 and 5 to slot 3.
    const int order[4] = {7, 4, 6, 5};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        waitInput();
        // Taken before the lay, so each biscuit must bring exactly one praise.
        const long praised = praiseCount();
        lay(order[k]);
        EXPECT_EQ(step->trayLaidIndex, k);
        EXPECT_FALSE(step->plateBiscuits[order[k]]->isVisible());
        EXPECT_EQ(step->plateBiscuits[order[k]]->getTag(), recipetest::usedTag);
        std::vector<int> expected;
        for (int i = 0; i <= k; ++i) expected.push_back(i);
        EXPECT_EQ(shownTrayBiscuits(), expected);
        EXPECT_EQ(praiseCount(), praised + 1);
        EXPECT_FALSE(inputOn());
        EXPECT_FALSE(step->hintHand()->isVisible());
        // The fourth lay brings no new hint for this turn; after the same 0.2 s the step moves on
        // to turn 3.
        if (k < 3) {
            wait(0.2);
            EXPECT_TRUE(inputOn()) << "input returns with the hint 0.2 s after the lay";
            expectHand(step->t(635, 900), 230.f);
            EXPECT_EQ(step->toolIndex, 2);
        }
    }
    wait(0.2);
    EXPECT_EQ(step->toolIndex, 3) << "the fourth biscuit ends the turn";
    // The plate stays in place, as it still holds the four crossed biscuits for turn 4.
    expectAt(step->biscuitPlate, step->t(635, 695));
}

TEST_F(LayeringBiscuits, ReleasedBiscuitIsBackOnItsSlotAndInputReturnsAtOnce) {
    reachTurn(2);
    press(dough::worldCentre(step->plateBiscuits[6]));
    frames(1);
    move(step->s(100, 100));
    frames(1);
    clearTrace();
    release(step->s(100, 100));
    frames(1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 1);
    EXPECT_EQ(step->dragging, 0);
    EXPECT_EQ(step->selectedBiscuit, -1);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->hintHand()->isVisible());
    wait(0.3);
    // This slot is in the plate's own units, so no screen ratio is applied.
    expectAt(step->plateBiscuits[6], eng::Vec2(140, 105));
    EXPECT_TRUE(inputOn()) << "no HandIndication delay after the way back";
    expectHand(step->t(635, 900), 230.f);
    // Still armed and with nothing laid, so the same biscuit can be picked again.
    EXPECT_EQ(step->plateBiscuits[6]->getTag(), recipetest::armedTag);
    EXPECT_EQ(step->trayLaidIndex, -1);
}

TEST_F(LayeringBiscuits, SecondLayerPointsElsewhereAndThePlateLeavesAfterTheEighth) {
    reachTurn(4);
    press(dough::worldCentre(step->plateBiscuits[2]));
    frames(1);
    expectHand(step->t(384, 750), 210.f);
    // Let go where it was picked, biscuit 2 goes back to the plate; the loop waits for input and
    // then lays it first.
    release(dough::worldCentre(step->plateBiscuits[2]));
    frames(1);
    const int order[4] = {2, 0, 3, 1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        waitInput();
        lay(order[k]);
        // The count continues from the first layer's 3: biscuits 2, 0, 3, 1 take slots 4, 5, 6, 7.
        EXPECT_EQ(step->trayLaidIndex, 4 + k);
    }
    EXPECT_EQ(shownTrayBiscuits(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    wait(0.2);
    EXPECT_EQ(step->toolIndex, 5);
    wait(0.3);
    // The plate leaves to the right by one design width, 635 + 768 = 1403.
    expectAt(step->biscuitPlate, step->t(1403, 695));
}

}  // namespace

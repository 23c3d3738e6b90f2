// The tray layering step played through by the same gestures the runner's
// autopilot uses, to the switch to the freezer step, and its exit rules.
#include <gtest/gtest.h>

#include <string>

#include "tiramisu_level4_fixture.h"

namespace {

class LayeringEndToEnd : public LayeringFixture {};

TEST_F(LayeringEndToEnd, PlaysThroughToTheFreezerStep) {
    closeCard();
    layering::Playbook book = playbook();
    for (int turn = 1; turn <= layering::kTurns; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(book.playTurn(turn)) << book.failure();
    }
    // After the third spreading the spoon goes home and the completion
    // starts at once.
    wait(0.5);
    EXPECT_EQ(step->toolIndex, 6);
    EXPECT_TRUE(step->nextButton->isEnabled());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(particlesNamed(step->background, "fullScreenSparkle"), 1);
    wait(0.55);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(inputOn());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layerOpacity(i + 1), 255) << i;
        EXPECT_EQ(blobOpacity(i + 1), 0) << i;
    }
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(step->trayBiscuits[i]->isVisible()) << i;

    adTypeIndex = kNoInterstitialCheck;
    loadingScreenTag = 0;
    clearTrace();
    ASSERT_TRUE(book.gestures().tapNext()) << book.failure();
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level5"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel5);
    EXPECT_FALSE(inputOn());
}

TEST_F(LayeringEndToEnd, OnlyItsOwnLeaveNumberLeaves) {
    closeCard();
    clearTrace();
    step->Next_Wait(1);
    EXPECT_TRUE(traced("switch").empty());
    EXPECT_EQ(adTypeIndex, kNoInterstitialCheck);
    step->Next_Wait(2);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level5"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel5);
}

}  // namespace

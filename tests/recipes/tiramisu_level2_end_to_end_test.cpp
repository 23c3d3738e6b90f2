// The mascarpone cream step played through by the same gestures the runner's
// autopilot uses, from its recipe card to the request for the next step,
// and the way it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/ref.h"
#include "tiramisu_level2_fixture.h"
#include "test_helpers.h"

using namespace eng;

class CreamEndToEnd : public CreamFixture {};

TEST_F(CreamEndToEnd, PlaysThroughToTheThirdTiramisuStep) {
    // The step outlives its scene while the next one fades in (whether or
    // not the next step is built yet), so it can be read after the request.
    const eng::RefPtr<Tiramisu_Level2> keep(step);
    throughCard();
    cream::Playbook book = playbook();
    clearTrace();
    ASSERT_TRUE(book.play()) << book.failure();

    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level3"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel3);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isEnabled());
    // Straight on: no loading screen, no dialog of any kind in the step.
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
    // Two sugar spoonfuls, the mascarpone, the pour and the completion.
    EXPECT_EQ(praiseCount(), 5);
    // The voice prompts of the two spoon turns, once each.
    EXPECT_EQ(count("sound", "add sugar.mp3"), 1);
    EXPECT_EQ(count("sound", "add mascarpone cheese.mp3"), 1);
    EXPECT_EQ(count("sound", "add butter.mp3"), 3);
    EXPECT_EQ(step->toolIndex, Turn::kSecondStirTurn);
    EXPECT_FLOAT_EQ(step->sugarHeap->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(step->tubCream->getScaleX(), 0.8f);
    EXPECT_EQ(step->mixtureSprite->pictureName(), "tiramisu2_bowl_ani7.png");
}

TEST_F(CreamEndToEnd, OnlyItsOwnNumberLeaves) {
    reachTurn(Turn::kSugarTurn);
    clearTrace();
    for (int n : {0, 1, 3, 15}) {
        SCOPED_TRACE(n);
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty());
        EXPECT_EQ(adTypeIndex, 0);
        EXPECT_EQ(loadingScreenTag, 0);
        EXPECT_TRUE(inputOn());
    }
    step->Next_Wait(2);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onTiramisu_Level3"});
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestTiramisuLevel3);
    EXPECT_FALSE(inputOn());
}

TEST_F(CreamEndToEnd, TheBackKeyOpensTheExitPromptOnlyWhileATurnTakesInput) {
    // The card is up: the menu is off and the key does nothing.
    key();
    EXPECT_EQ(dialogAt(recipetest::kPromptZ), nullptr);
    reachTurn(Turn::kSugarTurn);
    clearTrace();
    key();
    EXPECT_NE(dialogAt(recipetest::kPromptZ), nullptr);
    EXPECT_EQ(AlertIndexEx, kExitPrompt);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    // Its close gives input back without starting a turn again.
    closeDialog(dialogAt(recipetest::kPromptZ));
    frames(1);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(step->toolIndex, Turn::kSugarTurn);
}

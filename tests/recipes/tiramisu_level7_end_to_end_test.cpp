// The decorating step from the cocoa step's hand-over to the serving scene,
// with the gestures the runner's autopilot plays: once over the fixture's
// art and once over the engine's stand-in pictures (the runner's case when
// no art is installed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "recipes/common/DishSnapshot.h"
#include "tiramisu_level7_fixture.h"

using namespace eng;

namespace {

class DecoratingEndToEnd : public DecoratingFixture, public ::testing::WithParamInterface<bool> {
protected:
    DecoratingEndToEnd() : DecoratingFixture({768, 1024}, GetParam()) {}
};

TEST_P(DecoratingEndToEnd, FromTheCocoaStepsHandOverThroughTheDecorationsToTheServingScene) {
    // As the road through the dish leaves the globals.
    FoodIndex = kDishTiramisu;
    adTypeIndex = kInterstitialCheck;
    loadingScreenTag = kDestTiramisuLevel5;
    clearTrace();
    ScreenManager::goToScene(Tiramisu_Level7::createScene());
    frames(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"goToScene"});
    ASSERT_EQ(running()->getName(), "Tiramisu_Level7");

    decorating::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    step = dynamic_cast<Tiramisu_Level7*>(book.step());
    ASSERT_NE(step, nullptr);
    const int expected = decorating::Playbook::kSprinklesBeforeNext + decorating::Playbook::kCandyAfterNext;
    EXPECT_EQ(step->decorationPanel.placedCount, expected);
    int onCake = 0;
    for (Node* child : step->cakeSprite->getChildren()) onCake += dynamic_cast<Sprite*>(child) != nullptr;
    EXPECT_EQ(onCake, 1 + 57 + expected) << "cocoa, markers and the decorations";
    EXPECT_EQ(AlertIndexEx, kLoadingScreen);
    EXPECT_EQ(loadingScreenTag, kDestPizzaEatServe);
    EXPECT_TRUE(Files::exists(recipe::snapshotPath(recipetest::kBakedSnapshotFile)));

    // The interstitial check left by the earlier steps: the bar runs 5 s.
    wait(5.2);
    EXPECT_EQ(count("switch", "onPizza_Eat_Serve"), 1);
    ASSERT_LT(framesUntil([&] { return !director().isInTransition() && running()->getName() == "Pizza_Eat_Serve"; },
                          2.0),
              framesOf(2.0));
}

INSTANTIATE_TEST_SUITE_P(Art, DecoratingEndToEnd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OwnArt") : std::string("StandIns");
                         });

}  // namespace

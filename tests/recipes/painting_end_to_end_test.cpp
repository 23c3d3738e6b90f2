// The whole step as a player plays it: entered through its scene switch (a
// page turn), the oil, the sauce, the grater, the cheese and Next, ending in
// the request for the topping step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "host/autopilot/playbooks/painting.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "game_fixture.h"
#include "test_helpers.h"

using namespace eng;

namespace {

class PaintingEndToEnd : public recipetest::GameFixture {};

TEST_F(PaintingEndToEnd, FromThePageTurnToTheToppingStep) {
    Scene* base = Scene::create();
    base->setName("Base");
    runScene(base);
    indexScene = kTitleScene;
    clearTrace();

    ScreenManager::onPizza_Level3();
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 2);
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    EXPECT_EQ(director().transitionKind(), TransitionKind::PageTurn);
    int turn = 1;
    while (director().isInTransition() && turn < 200) {
        frames(1);
        ++turn;
    }
    EXPECT_NEAR(turn, 60, 2) << "a 1.0 s page turn";
    ASSERT_EQ(running()->getName(), "Pizza_Level3");

    painting::Playbook book(pilot());
    ASSERT_TRUE(book.play()) << book.failure();

    const auto switches = traced("switch");
    EXPECT_NE(std::find(switches.begin(), switches.end(), "onPizza_Level4"), switches.end());
    EXPECT_EQ(adTypeIndex, kInterstitialCheck);
    EXPECT_EQ(loadingScreenTag, kDestPizzaLevel4);
    const auto sounds = traced("sound");
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "drag.mp3"), 2);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "buter.mp3"), 4);
}

}  // namespace

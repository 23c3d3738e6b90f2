// The oven step reached through its scene switch, played the way a player
// (and the runner's autopilot) plays it, with the recipe card closing by
// itself, up to the serving scene's switch request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScreenManager.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "oven_fixture.h"

using namespace eng;

class OvenEndToEnd : public OvenFixture {
protected:
    OvenEndToEnd() { buildStep = false; }

    Pizza_Level5* runningStep() const {
        return running() ? dynamic_cast<Pizza_Level5*>(running()->getChildByName("Pizza_Level5")) : nullptr;
    }
};

TEST_F(OvenEndToEnd, FirstSceneThroughTheSwitchPlaysToTheServingSwitch) {
    ASSERT_EQ(running(), nullptr);
    LevelNumber = 0;
    ScreenManager::onPizza_Level5();
    frames(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level5"});
    step = runningStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(indexScene, kOtherScene);
    EXPECT_EQ(LevelNumber, 4);

    // The card closes by itself; the rest is the player's.
    oven::Playbook book = playbook();
    ASSERT_TRUE(book.play()) << book.failure();
    EXPECT_EQ(count("switch", "onPizza_Eat_Serve"), 1);
    EXPECT_EQ(count("sound", "tool_back_to_place.mp3"), 0);
    EXPECT_EQ(step->toolIndex, kDoorTurn);
}

TEST_F(OvenEndToEnd, TheLoadingScreensCodeSwitchesAtOnceAndPurgesAfterBuilding) {
    Scene* before = Scene::create();
    before->setName("Before");
    runScene(before);
    // A picture cached while the step builds, that no node keeps: only a
    // purge after the build drops it.
    const std::string stray = "cached_during_build.png";
    bool sawBuild = false;
    host->defineWithArgs("showAd", "()V", [&](const std::vector<std::string>&) {
        sawBuild = true;
        TextureCache::instance().get(stray);
        return true;
    });

    ScreenManager::Switch go = ScreenManager::switchFor(kDestPizzaLevel5);
    ASSERT_EQ(go, &ScreenManager::onPizza_Level5);
    go();
    ASSERT_TRUE(sawBuild);
    EXPECT_FALSE(TextureCache::instance().contains(stray));
    frames(1);
    // No transition: the step runs on the very next frame.
    EXPECT_FALSE(director().isInTransition());
    step = runningStep();
    ASSERT_NE(step, nullptr);
    // Its snapshot pictures survived the purge: they are in use.
    EXPECT_EQ(step->carriedPizza->getTexture()->pixelsWide(), kRawW);
    EXPECT_EQ(step->ovenPizzaBaked->getTexture()->pixelsWide(), kBakedW);
}

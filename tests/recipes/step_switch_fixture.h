// The way into a step through its screen switch: from a plain running scene,
// the switch records its name, marks the screen, writes the step's page and
// builds the step behind a 0.5 s fade.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/ScreenManager.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace recipetest {

class StepSwitchFixture : public eng::test::EngineFixture {
protected:
    // `levelBefore` (when not negative) is written first, so that the page
    // the step ends on is its own and not what was left.
    template <class Step>
    void expectSwitchBuilds(ScreenManager::Switch onSwitch, const std::string& switchName, const std::string& stepName,
                            int destination, int page, int levelBefore = -1) {
        resetGameState();
        installGameHost();
        eng::Scene* base = eng::Scene::create();
        base->setName("Base");
        runScene(base);
        indexScene = kTitleScene;
        if (levelBefore >= 0) LevelNumber = levelBefore;
        onSwitch();
        EXPECT_EQ(traced("switch"), std::vector<std::string>{switchName});
        EXPECT_EQ(indexScene, kOtherScene);
        EXPECT_EQ(LevelNumber, page);
        frames(1);
        EXPECT_TRUE(eng::director().isInTransition());
        seconds(0.6);
        EXPECT_FALSE(eng::director().isInTransition());
        ASSERT_NE(running(), nullptr);
        EXPECT_EQ(running()->getName(), stepName);
        EXPECT_NE(dynamic_cast<Step*>(running()->getChildByName(stepName)), nullptr);
        EXPECT_EQ(ScreenManager::switchFor(destination), onSwitch);
        resetGameState();
    }
};

}  // namespace recipetest

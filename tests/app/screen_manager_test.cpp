#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/MyAds.h"
#include "app/ScreenManager.h"
#include "app_fixture.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace {

constexpr const char* kStale = "stale_probe.png";
constexpr int kSentinelLevel = 99;

class Switches : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto* base = eng::Scene::create();
        base->setName("Base");
        runScene(base);
        indexScene = kTitleScene;
        LevelNumber = kSentinelLevel;
        // A picture no node uses: a purge drops it.
        eng::TextureCache::instance().get(kStale);
        ASSERT_TRUE(staleCached());
        // Every destination's build step tells the host to show or hide the
        // banner; the first such call reports whether a purge came before.
        for (const char* method : {"showAd", "hideAd"}) {
            host().defineWithArgs(method, "()V", [this](const std::vector<std::string>&) {
                if (!sawBuild_) {
                    sawBuild_ = true;
                    staleAtBuild_ = staleCached();
                }
                return true;
            });
        }
        clearTrace();
    }

    static bool staleCached() { return eng::TextureCache::instance().contains(kStale); }

    // Frames until the director runs `name` with no transition left.
    int framesUntilShown(const std::string& name, int limit = 200) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (!eng::director().isInTransition() && running() && running()->getName() == name) return n;
        }
        return -1;
    }

    bool sawBuild_ = false;
    bool staleAtBuild_ = false;
};

struct BuiltSwitch {
    const char* name;
    void (*go)();
    const char* scene;
    int levelNumber;  // kSentinelLevel: the switch writes no global
    bool purgeBefore, purgeAfter;
    eng::TransitionKind transition;
    int frames;  // transition length at 60 frames a second
};

// One row per switch whose destination exists.
const BuiltSwitch kBuilt[] = {
    {"onSplash", &ScreenManager::onSplash, "Splash", kSentinelLevel, false, true, eng::TransitionKind::None, 0},
    {"onLevelSelect", &ScreenManager::onLevelSelect, "LevelSelect", kSentinelLevel, false, false,
     eng::TransitionKind::Fade, 30},
    {"onLastScreen", &ScreenManager::onLastScreen, "LastScreen", kSentinelLevel, false, false,
     eng::TransitionKind::Fade, 30},
    {"onPizza_Level1", &ScreenManager::onPizza_Level1, "Pizza_Level1", 1, true, false, eng::TransitionKind::Fade,
     30},
    // The switch writes 1; the rolling step opens its card (page 2) in its
    // build step, which runs inside the switch.
    {"onPizza_Level2", &ScreenManager::onPizza_Level2, "Pizza_Level2", 2, true, false, eng::TransitionKind::Fade,
     30},
    {"onPizza_Eat_Serve", &ScreenManager::onPizza_Eat_Serve, "Pizza_Eat_Serve", 5, true, false,
     eng::TransitionKind::Fade, 30},
    {"onPizza_Level3", &ScreenManager::onPizza_Level3, "Pizza_Level3", 2, true, false, eng::TransitionKind::PageTurn,
     60},
    {"onPizza_Level4", &ScreenManager::onPizza_Level4, "Pizza_Level4", 3, true, false, eng::TransitionKind::Fade,
     30},
    {"onPizza_Level5", &ScreenManager::onPizza_Level5, "Pizza_Level5", 4, true, true, eng::TransitionKind::None, 0},
    {"onTiramisu_Level1", &ScreenManager::onTiramisu_Level1, "Tiramisu_Level1", 1, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 1; the step opens its card (page 2) in its build step.
    {"onTiramisu_Level2", &ScreenManager::onTiramisu_Level2, "Tiramisu_Level2", 2, true, false,
     eng::TransitionKind::Fade, 30},
    {"onArancini_Level1", &ScreenManager::onArancini_Level1, "Arancini_Level1", 1, true, false,
     eng::TransitionKind::Fade, 30},
    {"onArancini_Level2", &ScreenManager::onArancini_Level2, "Arancini_Level2", 2, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 1; the step opens its card (page 3) in its build step.
    {"onTiramisu_Level3", &ScreenManager::onTiramisu_Level3, "Tiramisu_Level3", 3, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 1; the step opens its card (page 4) in its build step.
    {"onTiramisu_Level4", &ScreenManager::onTiramisu_Level4, "Tiramisu_Level4", 4, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 1; the step opens its card (page 5) in its build step.
    {"onTiramisu_Level5", &ScreenManager::onTiramisu_Level5, "Tiramisu_Level5", 5, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 1; the step opens its card (page 6) in its build step.
    {"onTiramisu_Level6", &ScreenManager::onTiramisu_Level6, "Tiramisu_Level6", 6, true, false,
     eng::TransitionKind::Fade, 30},
    {"onArancini_Level3", &ScreenManager::onArancini_Level3, "Arancini_Level3", 3, true, false,
     eng::TransitionKind::Fade, 30},
    // The switch writes 3; the step opens its card (page 4) in its build step.
    {"onArancini_Level4", &ScreenManager::onArancini_Level4, "Arancini_Level4", 4, true, false,
     eng::TransitionKind::Fade, 30},
    {"onArancini_Level5", &ScreenManager::onArancini_Level5, "Arancini_Level5", 5, true, false,
     eng::TransitionKind::Fade, 30},
    {"onArancini_Level6", &ScreenManager::onArancini_Level6, "Arancini_Level6", 6, true, false,
     eng::TransitionKind::Fade, 30},
};

TEST_F(Switches, BuiltSwitchTable) {
    for (const auto& row : kBuilt) {
        SCOPED_TRACE(row.name);
        // Fresh start for each row (the fixture's state, by hand).
        eng::Director::reset();
        auto* base = eng::Scene::create();
        base->setName("Base");
        runScene(base);
        indexScene = kTitleScene;
        LevelNumber = kSentinelLevel;
        eng::TextureCache::instance().get(kStale);
        sawBuild_ = false;
        clearTrace();

        row.go();

        EXPECT_EQ(traced("switch"), std::vector<std::string>{row.name});
        ASSERT_TRUE(sawBuild_) << "the destination's build step did not run";
        EXPECT_EQ(staleAtBuild_, !row.purgeBefore);
        EXPECT_EQ(staleCached(), !(row.purgeBefore || row.purgeAfter));
        EXPECT_EQ(LevelNumber, row.levelNumber);
        if (row.levelNumber != kSentinelLevel) {
            EXPECT_EQ(indexScene, kOtherScene);
        }

        frames(1);
        if (row.transition == eng::TransitionKind::None) {
            EXPECT_FALSE(eng::director().isInTransition());
            ASSERT_NE(running(), nullptr);
            EXPECT_EQ(running()->getName(), row.scene);
            continue;
        }
        ASSERT_TRUE(eng::director().isInTransition());
        EXPECT_EQ(eng::director().transitionKind(), row.transition);
        const int rest = framesUntilShown(row.scene);
        ASSERT_GT(rest, 0);
        // The first frame started the transition; the rest finish it.
        EXPECT_NEAR(rest + 1, row.frames, 1);
        EXPECT_EQ(eng::director().getOutgoingScene(), nullptr);
    }
}

TEST_F(Switches, GoToScenePurgesThenSwitchesAtOnce) {
    auto* given = eng::Scene::create();
    given->setName("Given");
    ScreenManager::goToScene(given);
    EXPECT_FALSE(staleCached());
    frames(1);
    EXPECT_FALSE(eng::director().isInTransition());
    EXPECT_EQ(running()->getName(), "Given");
}

TEST_F(Switches, GoToSceneIgnoresNull) {
    ScreenManager::goToScene(nullptr);
    frames(1);
    EXPECT_EQ(running()->getName(), "Base");
    EXPECT_TRUE(staleCached());
    EXPECT_TRUE(traced("switch").empty());
}

TEST_F(Switches, SwitchForNamesTheSwitchOfEachBuiltDestination) {
    struct Case {
        int code;
        ScreenManager::Switch expected;
    };
    const Case cases[] = {
        {kDestLevelSelect, &ScreenManager::onLevelSelect},
        {kDestPizzaLevel1, &ScreenManager::onPizza_Level1},
        {kDestPizzaLevel2, &ScreenManager::onPizza_Level2},
        {kDestPizzaLevel3, &ScreenManager::onPizza_Level3},
        {kDestPizzaLevel4, &ScreenManager::onPizza_Level4},
        {kDestPizzaLevel5, &ScreenManager::onPizza_Level5},
        {kDestPizzaEatServe, &ScreenManager::onPizza_Eat_Serve},
        {kDestTiramisuLevel1, &ScreenManager::onTiramisu_Level1},
        {kDestTiramisuLevel2, &ScreenManager::onTiramisu_Level2},
        {kDestTiramisuLevel3, &ScreenManager::onTiramisu_Level3},
        {kDestTiramisuLevel4, &ScreenManager::onTiramisu_Level4},
        {kDestTiramisuLevel5, &ScreenManager::onTiramisu_Level5},
        {kDestTiramisuLevel6, &ScreenManager::onTiramisu_Level6},
        {kDestAranciniLevel1, &ScreenManager::onArancini_Level1},
        {kDestAranciniLevel2, &ScreenManager::onArancini_Level2},
        {kDestAranciniLevel3, &ScreenManager::onArancini_Level3},
        {kDestAranciniLevel4, &ScreenManager::onArancini_Level4},
        {kDestAranciniLevel5, &ScreenManager::onArancini_Level5},
        {kDestAranciniLevel6, &ScreenManager::onArancini_Level6},
        {1, nullptr},
        {17, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenManager::switchFor(c.code), c.expected) << c.code;
}

TEST_F(Switches, AtLaunchTheTitleScreenBecomesTheFirstScene) {
    eng::Director::reset();
    ASSERT_EQ(running(), nullptr);
    ScreenManager::onSplash();
    frames(1);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Splash");
    EXPECT_FALSE(eng::director().isInTransition());
}

// The destination's build step runs while the old scene still runs, so the
// old scene's strip sees what the new one wrote (AdManage) during the fade.
TEST_F(Switches, TheOldStripSeesTheNewSceneGlobalsDuringTheFade) {
    installGameHost(/*online=*/false);
    eng::Director::reset();
    ScreenManager::onSplash();
    frames(1);
    ASSERT_TRUE(AdManage);
    seconds(0.2);
    eng::Node* oldBackdrop = find("stripBackdrop");
    ASSERT_NE(oldBackdrop, nullptr);
    EXPECT_FALSE(oldBackdrop->isVisible());

    ScreenManager::onLevelSelect();
    EXPECT_FALSE(AdManage);
    frames(1);
    ASSERT_TRUE(eng::director().isInTransition());
    seconds(0.2);
    ASSERT_TRUE(eng::director().isInTransition());
    ASSERT_NE(eng::director().getOutgoingScene(), nullptr);
    EXPECT_TRUE(oldBackdrop->isVisible());
    EXPECT_EQ(oldBackdrop->getScene(), eng::director().getOutgoingScene());
}

}  // namespace

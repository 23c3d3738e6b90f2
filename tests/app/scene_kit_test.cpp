/*
 * Checks the small helpers that scenes share: screen ratios, sound effects, the sound setting
 * applied on entering a scene, and the pulse action. Apart from the pulse, which is run on a node
 * in a live scene, they take their input from shared engine state or act on it. The tests
 * therefore set up the visible size, audio or settings, call a helper and read the result back.
 * Audio is reset between rows because its call log and volume persist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app_fixture.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace {

using SceneKit = apptest::AppFixture;

TEST_F(SceneKit, RatiosFromTheVisibleSize) {
    struct Case {
        eng::Size visible;
        float x, y, min, avg;
    };
    // The base size is 768 by 1024. For 720 by 1600 that gives 720/768 = 0.9375 and 1600/1024 =
    // 1.5625, with an average of 1.25. The 1024 by 768 row is divided by the same portrait base,
    // so its x ratio is above 1 and its y ratio is 0.75.
    const Case cases[] = {
        {{768, 1024}, 1.f, 1.f, 1.f, 1.f},
        {{1536, 2048}, 2.f, 2.f, 2.f, 2.f},
        {{1024, 768}, 1024.f / 768, 0.75f, 0.75f, (1024.f / 768 + 0.75f) / 2},
        {{720, 1600}, 0.9375f, 1.5625f, 0.9375f, 1.25f},
    };
    for (const auto& c : cases) {
        setVisibleSize(c.visible);
        const game::Ratios r = game::currentRatios();
        EXPECT_FLOAT_EQ(r.x, c.x) << c.visible.width;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.visible.width;
        EXPECT_FLOAT_EQ(r.min, c.min) << c.visible.width;
        EXPECT_FLOAT_EQ(r.avg, c.avg) << c.visible.width;
    }
}

TEST_F(SceneKit, PlayEffectOnceOrLoopedAndStopAll) {
    auto& audio = eng::Audio::instance();
    const int once = game::playEffect("button.mp3");
    const int looped = game::playEffect("sizzle.mp3", true);
    // Each playback has its own id. Leaving out the second argument plays the effect once, as the
    // recorded loop flags confirm.
    EXPECT_NE(once, looped);
    EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{"button.mp3", "sizzle.mp3"}));
    std::vector<bool> loops;
    for (const auto& call : audio.calls())
        if (call.call == "playEffect") loops.push_back(call.loop);
    EXPECT_EQ(loops, (std::vector<bool>{false, true}));
    game::stopAllEffects();
    EXPECT_TRUE(audio.playingEffects().empty());
}

TEST_F(SceneKit, SoundSettingOnEnteringAScene) {
    struct Case {
        const char* name;
        bool isSound;
        bool musicBefore;
        bool musicAfter, pausedAfter;
        float volume;
        int playMusicCalls;
    };
    // Paused music still counts as playing, so the last row expects both flags to be true.
    const Case cases[] = {
        {"on, silent: starts the music", true, false, true, false, 1.f, 1},
        {"on, music already playing: nothing changes", true, true, true, false, 0.5f, 0},
        {"off: pauses the music and mutes effects", false, true, true, true, 0.f, 0},
    };
    auto& audio = eng::Audio::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio.reset();
        // A volume of 0.5 is neither full nor muted, so the three outcomes can be told apart:
        // raised to 1, left at 0.5 or cut to 0.
        audio.setEffectsVolume(0.5f);
        if (c.musicBefore) audio.playMusic("Bg_Zendrika.mp3", true);
        // Marks the end of the set-up calls, so the playMusic made just above is not counted as
        // the helper's.
        const auto callsBefore = audio.calls().size();
        eng::Settings::instance().setBool(keys::kIsSound, c.isSound);
        game::applySoundSetting();
        EXPECT_EQ(audio.isMusicPlaying(), c.musicAfter);
        EXPECT_EQ(audio.isMusicPaused(), c.pausedAfter);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), c.volume);
        int plays = 0;
        bool looped = false;
        for (std::size_t i = callsBefore; i < audio.calls().size(); ++i) {
            if (audio.calls()[i].call == "playMusic") {
                ++plays;
                looped = audio.calls()[i].loop;
                EXPECT_EQ(audio.calls()[i].file, "Bg_Zendrika.mp3");
            }
        }
        EXPECT_EQ(plays, c.playMusicCalls);
        if (plays) {
            EXPECT_TRUE(looped);
        }
    }
}

TEST_F(SceneKit, PulseGoesOutAndBackEachWayInTheGivenTime) {
    auto* scene = eng::Scene::create();
    auto* button = eng::Node::create();
    button->setScale(0.8f);
    scene->addChild(button);
    runScene(scene);
    // The pulse goes to 0.9 * 0.8 = 0.72 in 0.2 seconds and returns to 0.8 in another 0.2. It runs
    // once and then leaves the node, so no action remains at the end.
    button->runAction(game::pulse(0.9f * 0.8f, 0.8f, 0.2f));
    seconds(0.2);
    EXPECT_NEAR(button->getScale(), 0.72f, 1e-4);
    seconds(0.2);
    EXPECT_NEAR(button->getScale(), 0.8f, 1e-4);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
}

}  // namespace

/*
 * Takes the game through start-up and through background and foreground changes, using the
 * engine's own entry points. engineLoad registers the application, launchApplication then
 * configures the view, globals and settings, and a frame is run before the scene is checked. The
 * order inside the launch matters: first-run defaults are stored, the unlock keys are cleared, and
 * then the title screen reads the sound setting. Results are read from globals, stored settings,
 * log lines and the trace, all of which outlive a single launch, so tests that launch in a loop or
 * twice reset what they compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app_fixture.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings.h"

namespace {

// Tests prepare their starting state first and call loadAndLaunch afterwards, because the launch
// overwrites several of the globals and settings they look at.
class Launch : public apptest::AppFixture {
protected:
    // What the host does: load the library, then launch once the surface exists.
    void loadAndLaunch() {
        // Loading comes first because it registers the application that launchApplication runs.
        // The helper returns void because ASSERT_TRUE can only be used in a void function.
        eng::engineLoad();
        ASSERT_TRUE(eng::launchApplication());
        frames(1);
    }

    // Returns the first n written keys, or all of them if there are fewer. Cutting the list keeps
    // writes made later, for instance by the title screen, out of the comparison.
    std::vector<std::string> firstWrites(std::size_t n) const {
        auto order = eng::Settings::instance().writeOrder();
        if (order.size() > n) order.resize(n);
        return order;
    }

    // Both ends are included, so this gives 41 keys, from "V4VC_PlayVideo0" to "V4VC_PlayVideo40",
    // in the order the launch must write them.
    static std::vector<std::string> unlockKeys() {
        std::vector<std::string> out;
        for (int n = 0; n <= 40; ++n) out.push_back(keys::playVideo(n));
        return out;
    }

    // Matches a whole log line, prefix included, not a part of one.
    bool logged(const std::string& line) const {
        const auto& lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(Launch, EntryHookLogsItsNameAndRegistersOneApplication) {
    eng::engineLoad();
    EXPECT_TRUE(logged("[sys/D/main] gameEntryHook"));
    ASSERT_NE(ownedApplication(), nullptr);
    EXPECT_EQ(eng::Application::current(), ownedApplication());
    EXPECT_EQ(GameApplication::liveCount(), 1);
}

TEST_F(Launch, SecondEntryHookDestroysTheOldApplicationFirstAndLaunchesTheNewOne) {
    eng::engineLoad();
    ASSERT_TRUE(eng::launchApplication());
    // Shows that audio is still running before the second load, so the shutdown seen later comes
    // from replacing the application.
    ASSERT_FALSE(eng::Audio::instance().isShutDown());

    eng::engineLoad();
    // A count of one after two loads shows that the first object is gone and not merely
    // unregistered.
    EXPECT_EQ(GameApplication::liveCount(), 1);
    EXPECT_EQ(eng::Application::current(), ownedApplication());
    // The old object's destruction shut the audio engine down.
    EXPECT_TRUE(eng::Audio::instance().isShutDown());

    // The new object's launch is not swallowed as "already launched".
    clearTrace();
    ASSERT_TRUE(eng::launchApplication());
    frames(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onSplash"});
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Splash");
}

TEST_F(Launch, AsksForRgba8Depth24Stencil8WithoutMultisampling) {
    // Every field starts at a value the launch must change, so leftover attributes cannot pass the
    // checks.
    eng::GLContextAttrs wrong;
    wrong.red = wrong.green = wrong.blue = wrong.alpha = 5;
    wrong.depth = 16;
    wrong.stencil = 0;
    wrong.multisampling = true;
    wrong.multisamplingCount = 4;
    eng::Application::setGLContextAttrs(wrong);
    loadAndLaunch();
    const eng::GLContextAttrs a = eng::Application::glContextAttrs();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
    EXPECT_FALSE(a.multisampling);
    EXPECT_EQ(a.multisamplingCount, 0);
}

TEST_F(Launch, SetsUpViewStatsAndFrameIntervalAndFixesFourGlobals) {
    // Stats on, 30 frames a second, a rate of 3 and debug on all differ from the expected results,
    // so each check proves that the launch wrote the value.
    eng::director().setDisplayStats(true);
    eng::director().setAnimationInterval(1.0 / 30);
    loading_Rate = 3.f;
    isDebug = true;
    loadAndLaunch();
    ASSERT_NE(eng::director().getView(), nullptr);
    EXPECT_EQ(eng::director().getView()->title, config::kWindowTitle);
    EXPECT_FALSE(eng::director().isDisplayingStats());
    EXPECT_DOUBLE_EQ(eng::director().getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(bannerAdLocation, kBannerBottom);
    EXPECT_EQ(loading_Rate, 0.2f);
    EXPECT_FALSE(isDebug);
}

TEST_F(Launch, KeepsAViewTheHostAlreadyMade) {
    auto view = std::make_unique<eng::View>();
    view->title = "host view";
    // The director takes ownership here and the local pointer becomes empty, so the title is read
    // back through the director. The launch must neither replace this view nor rename it.
    eng::director().setView(std::move(view));
    loadAndLaunch();
    EXPECT_EQ(eng::director().getView()->title, "host view");
}

TEST_F(Launch, OrientationFromTheVisibleSize) {
    struct Case {
        eng::Size visible;
        int orientation;
        const char* line;
    };
    // Landscape needs a width greater than the height, so the 800 by 800 square counts as
    // portrait.
    const Case cases[] = {
        {{1024, 768}, kLandscape, "[log] Landscape"},
        {{768, 1024}, kPortrait, "[log] Portrait"},
        {{800, 800}, kPortrait, "[log] Portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        eng::Director::reset();
        setVisibleSize(c.visible);
        // Two rows in a row expect portrait; clearing the global stops the earlier result from
        // passing for the later one.
        deviceOrientation = 0;
        // Remembers where this round's log begins. The third row expects the same line as the
        // second and would otherwise find the old one.
        const std::size_t before = logLines().size();
        loadAndLaunch();
        EXPECT_EQ(deviceOrientation, c.orientation);
        const std::vector<std::string> lines(logLines().begin() + static_cast<long>(before), logLines().end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

TEST_F(Launch, FirstRunStoresDefaultsThenClearsUnlocksThenShowsTheTitleScreen) {
    // The missing key is what makes this a first run; with it stored, the defaults are not
    // written.
    ASSERT_FALSE(eng::Settings::instance().has(keys::kIsFirstTime));
    loadAndLaunch();
    auto& s = eng::Settings::instance();
    EXPECT_EQ(s.getInt(keys::kGetPosterTurnIndex), 1);
    EXPECT_TRUE(s.getBool(keys::kIsSound));
    EXPECT_TRUE(s.getBool(keys::kIsFirstTime));

    // Three defaults followed by 41 unlock keys make 44 expected writes, compared in exact order.
    std::vector<std::string> expected = {"getPosterTurnIndex", "isSound", "isFirstTime"};
    for (const auto& k : unlockKeys()) expected.push_back(k);
    EXPECT_EQ(firstWrites(expected.size()), expected);

    // No scene ran, so the title screen became the first one, at once.
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getName(), "Splash");
    EXPECT_FALSE(eng::director().isInTransition());
    // The title screen reads the stored "isSound" and starts the music.
    const auto music = traced("music");
    EXPECT_NE(std::find(music.begin(), music.end(), "Bg_Zendrika.mp3"), music.end());
}

TEST_F(Launch, SecondRunKeepsStoredChoicesAndClearsOnlyTheUnlockRange) {
    auto& s = eng::Settings::instance();
    // Marks the first run as done, so the launch must skip the defaults. That is why the poster
    // index is still absent at the end and the sound choice stays false.
    s.setBool(keys::kIsFirstTime, true);
    s.setBool(keys::kIsSound, false);
    s.setBool(keys::playVideo(5), true);
    // Keys 40 and 41 lie on either side of the end of the cleared range: 40 must become false and
    // 41 must stay true.
    s.setBool(keys::playVideo(40), true);
    s.setBool(keys::playVideo(41), true);
    s.load();  // a new process reads the file back
    loadAndLaunch();

    EXPECT_FALSE(s.has(keys::kGetPosterTurnIndex));
    EXPECT_FALSE(s.getBool(keys::kIsSound));
    // The write order counts from the load above. The five keys set by hand before it do not
    // appear, and the unlock keys come first.
    EXPECT_EQ(firstWrites(41), unlockKeys());
    for (int n = 0; n <= 40; ++n) EXPECT_FALSE(s.getBool(keys::playVideo(n))) << n;
    EXPECT_TRUE(s.getBool(keys::playVideo(41)));
    // Sound off: the title screen starts no music.
    EXPECT_TRUE(traced("music").empty());
}

TEST_F(Launch, AnUnlockIsLostOnRestart) {
    loadAndLaunch();
    requestVideoItemIndex = 12;
    auto& s = eng::Settings::instance();
    s.setBool(keys::playVideo(12), true);  // what the reward call leaves
    ASSERT_TRUE(s.getBool(keys::playVideo(12)));

    // Restart: a new process with the same writable directory.
    eng::Director::reset();
    // Globals and in-memory settings are dropped before the file is read, so whatever is found
    // afterwards came from the stored file.
    resetGameState();
    s.resetInMemory();
    s.load();
    // The unlock did survive in the file, so its loss below is the work of the launch and not of a
    // failed save.
    ASSERT_TRUE(s.getBool(keys::playVideo(12)));
    loadAndLaunch();
    EXPECT_FALSE(s.getBool(keys::playVideo(12)));
    EXPECT_TRUE(s.getBool(keys::kIsFirstTime));
}

// Starts each test with the game already launched. The base SetUp must run first, because
// loadAndLaunch relies on the fixture it prepares.
class Lifecycle : public Launch {
protected:
    void SetUp() override {
        Launch::SetUp();
        loadAndLaunch();
    }
    eng::Audio& audio() { return eng::Audio::instance(); }
};

TEST_F(Lifecycle, BackgroundStopsTheLoopAndPausesMusicAndEffects) {
    audio().playMusic("Bg_Zendrika.mp3", true);
    const int loopId = audio().playEffect("loop.mp3", true);
    eng::enterBackground();
    EXPECT_FALSE(eng::director().isAnimating());
    EXPECT_TRUE(audio().isMusicPaused());
    EXPECT_TRUE(audio().isEffectPaused(loopId));
    // The loop is stopped, so asking for three more frames must leave this count unchanged.
    const auto before = eng::director().frameCount();
    frames(3);
    EXPECT_EQ(eng::director().frameCount(), before);
}

TEST_F(Lifecycle, ForegroundFollowsTheStoredSoundSetting) {
    struct Case {
        const char* name;
        bool isSound;
        bool musicLoaded;
        bool expectPaused;
        const char* lastMusicCall;
    };
    const Case cases[] = {
        {"sound on, music playing: resumed", true, true, false, "resumeMusic"},
        {"sound on, no music: started looping", true, false, false, "playMusic"},
        {"sound off: kept paused", false, true, true, "pauseMusic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the music started by the launch or by the previous row; the row without music
        // depends on this.
        audio().reset();
        // Stored before the switch to the foreground, since that is when the setting decides
        // between resuming, starting and staying paused.
        eng::Settings::instance().setBool(keys::kIsSound, c.isSound);
        if (c.musicLoaded) audio().playMusic("Bg_Zendrika.mp3", true);
        const int loopId = audio().playEffect("sizzle.mp3", true);
        eng::enterBackground();
        eng::enterForeground();

        EXPECT_TRUE(eng::director().isAnimating());
        EXPECT_EQ(audio().isMusicPaused(), c.expectPaused);
        if (!c.expectPaused) {
            EXPECT_TRUE(audio().isMusicPlaying());
            EXPECT_EQ(audio().currentMusic(), "Bg_Zendrika.mp3");
        }
        // Keeps the last call whose name contains "Music", together with its loop flag. In the
        // first row pauseMusic from the background is followed by resumeMusic, so resumeMusic is
        // what remains. The loop flag matters only when that last call is playMusic.
        const auto& calls = audio().calls();
        std::string lastMusic;
        bool loops = false;
        for (const auto& call : calls) {
            if (call.call.find("Music") != std::string::npos) {
                lastMusic = call.call;
                loops = call.loop;
            }
        }
        EXPECT_EQ(lastMusic, c.lastMusicCall);
        if (lastMusic == "playMusic") {
            EXPECT_TRUE(loops);
        }
        // Effects paused by the background are not resumed.
        EXPECT_TRUE(audio().isEffectPaused(loopId));
    }
}

}  // namespace

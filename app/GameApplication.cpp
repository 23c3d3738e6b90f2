/*
 * Receives the engine's lifecycle callbacks and turns them into launch, pause and resume of the
 * game. The entry hook builds the one application object in a file-level owner. Launch then
 * prepares the view, the orientation, the stored defaults and the ad globals, and opens the splash
 * screen as its last step. Background and foreground handling stop and restart animation and
 * sound, guided by the stored sound setting.
 */
#include "app/GameApplication.h"

#include <memory>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

int gLive = 0;

// The single owner of the application object; it deletes the object when
// the process ends (the audio engine's state outlives static destruction).
std::unique_ptr<GameApplication> gOwner;

// Both ends are inclusive, so launch clears 41 keys, numbered 0 to 40.
constexpr int kFirstUnlockKey = 0;
constexpr int kLastUnlockKey = 40;

}  // namespace

GameApplication::GameApplication() { ++gLive; }

GameApplication::~GameApplication() {
    // This also runs when the entry hook replaces the object, so audio is shut down before the new
    // object is constructed.
    eng::Audio::instance().shutdown();
    --gLive;
}

int GameApplication::liveCount() { return gLive; }

// The owner keeps the object; a pointer obtained here dangles once the entry hook runs again.
GameApplication* ownedApplication() { return gOwner.get(); }

void GameApplication::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisampling = false;
    attrs.multisamplingCount = 0;
    eng::Application::setGLContextAttrs(attrs);
}

bool GameApplication::didFinishLaunching() {
    auto& director = eng::director();
    if (!director.getView()) {
        auto view = std::make_unique<eng::View>();
        view->title = config::kWindowTitle;
        view->frameSize = director.getVisibleSize();
        director.setView(std::move(view));
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    const eng::Size visible = director.getVisibleSize();
    // The comparison is strict, so a square view counts as portrait; 1024 by 768 gives about 1.33
    // and is landscape.
    if (visible.width / visible.height > 1) {
        deviceOrientation = kLandscape;
        eng::log("Landscape");
    } else {
        deviceOrientation = kPortrait;
        eng::log("Portrait");
    }

    auto& settings = eng::Settings::instance();
    // The flag reads false until the defaults have been written and true afterwards, so later
    // launches keep the player's sound choice.
    if (!settings.getBool(keys::kIsFirstTime)) {
        settings.setInt(keys::kGetPosterTurnIndex, 1);
        settings.setBool(keys::kIsSound, true);
        settings.setBool(keys::kIsFirstTime, true);
    }
    // Rewarded-video unlocks last until the process ends.
    for (int n = kFirstUnlockKey; n <= kLastUnlockKey; ++n) settings.setBool(keys::playVideo(n), false);

    bannerAdLocation = kBannerBottom;
    loading_Rate = 0.2f;
    isDebug = false;

    // Must follow the assignments above: with the orientation and banner globals still 0, a screen
    // would be laid out as portrait with a bottom banner.
    ScreenManager::onSplash();
    return true;
}

void GameApplication::didEnterBackground() {
    eng::director().stopAnimation();
    auto& audio = eng::Audio::instance();
    audio.pauseMusic();
    audio.pauseAllEffects();
}

void GameApplication::willEnterForeground() {
    eng::director().startAnimation();
    auto& audio = eng::Audio::instance();
    if (eng::Settings::instance().getBool(keys::kIsSound)) {
        if (audio.isMusicPlaying())
            audio.resumeMusic();
        else
            audio.playMusic(game::kBackgroundMusic, true);
    } else {
        audio.pauseMusic();
    }
    // Effects paused by the background stay paused.
}

void eng::gameEntryHook() {
    eng::systemLog(eng::LogPriority::Debug, "main", "%s", __func__);
    // The old object goes first, so that at no moment two are registered.
    gOwner.reset();
    gOwner = std::make_unique<GameApplication>();
}

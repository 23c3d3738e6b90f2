/*
 * Gives screens their scaling ratios, sound control and a button pulse. The stored sound flag is
 * the authority: entering a scene brings the audio into line with it, and the sound button changes
 * both together.
 */
#include "app/SceneKit.h"

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings.h"

namespace game {

Ratios currentRatios() {
    const eng::Size visible = eng::director().getVisibleSize();
    Ratios r;
    r.x = visible.width / kDesignWidth;
    r.y = visible.height * (1.0f / kDesignHeight);
    // A visible size of 1536 by 1024 gives x 2 and y 1, so min is 1 and avg is 1.5.
    r.min = r.x > r.y ? r.y : r.x;
    r.avg = (r.x + r.y) * 0.5f;
    return r;
}

int playEffect(const std::string& file, bool loop) {
    return eng::Audio::instance().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void stopAllEffects() { eng::Audio::instance().stopAllEffects(); }

void applySoundSetting() {
    auto& audio = eng::Audio::instance();
    if (eng::Settings::instance().getBool(keys::kIsSound)) {
        // Leaves a playing track alone, so moving between scenes doesn't restart the music.
        if (!audio.isMusicPlaying()) {
            audio.playMusic(kBackgroundMusic, true);
            audio.setEffectsVolume(1.0f);
        }
    } else {
        audio.pauseMusic();
        audio.setEffectsVolume(0.0f);
    }
}

bool flipSoundRestartingMusic() {
    auto& settings = eng::Settings::instance();
    auto& audio = eng::Audio::instance();
    // An unset or false flag turns sound on; the new value is stored after the audio has been
    // switched.
    const bool on = !settings.getBool(keys::kIsSound);
    if (on) {
        // A fresh play, not a resume of the paused track.
        audio.playMusic(kBackgroundMusic, true);
        audio.setEffectsVolume(1.f);
    } else {
        audio.pauseMusic();
        audio.setEffectsVolume(0.f);
    }
    settings.setBool(keys::kIsSound, on);
    return on;
}

eng::Action* pulse(float to, float back, float eachWay) {
    // The whole pulse lasts twice eachWay.
    return eng::act::sequence({eng::act::scaleTo(eachWay, to), eng::act::scaleTo(eachWay, back)});
}

}  // namespace game

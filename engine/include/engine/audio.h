// The audio engine. No device: it keeps the state a device would have and
// records every call (trace kinds "music" and "sound").
#pragma once

#include <string>
#include <vector>

namespace eng {

struct AudioCall {
    std::string call;  // "playMusic", "pauseMusic", "playEffect", ...
    std::string file;  // file name where the call has one
    int id = 0;        // effect id where the call has one
    bool loop = false;
};

class Audio {
public:
    static Audio& instance();

    void playMusic(const std::string& file, bool loop);
    void pauseMusic();
    void resumeMusic();
    void stopMusic();
    // True while a track is loaded and not stopped (paused included).
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    const std::string& currentMusic() const;

    void setEffectsVolume(float volume);
    float effectsVolume() const;
    // Returns a fresh id (> 0).
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
    void stopEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Effects currently playing (not paused, not stopped, looping or within
    // their first call).
    std::vector<int> playingEffects() const;
    bool isEffectPaused(int id) const;

    void shutdown();
    bool isShutDown() const;

    const std::vector<AudioCall>& calls() const;
    // Files of every playEffect call, in order.
    std::vector<std::string> effectsPlayed() const;
    // Back to the just-started state (tests).
    void reset();

private:
    Audio() = default;
    struct State;
    State& state() const;
};

}  // namespace eng

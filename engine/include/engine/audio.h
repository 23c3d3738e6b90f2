// The audio engine. No device: it keeps the state a device would have and
// records every call (trace kinds "music" and "sound").
#pragma once

#include <string>
#include <vector>

namespace eng {

// One command given to the audio engine (queries are not recorded).
struct AudioCall {
    std::string call{};  // "playMusic", "pauseMusic", "playEffect", ...
    std::string file{};  // file name where the call has one (the music in use for music calls)
    int id = 0;          // effect id where the call has one
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;  // playEffect
    float value = 0.f;                         // setEffectsVolume, as asked (before clamping)
};

class Audio {
public:
    static Audio& instance();

    void playMusic(const std::string& file, bool loop);
    void pauseMusic();
    void resumeMusic();
    void stopMusic();
    // True while a track is loaded and not stopped (paused included), so
    // that coming back from the background resumes rather than restarts.
    // A track plays until stopped (there is no length to run out).
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    bool isMusicLooping() const;
    // The loaded track, empty when none.
    const std::string& currentMusic() const;

    void setEffectsVolume(float volume);
    float effectsVolume() const;
    // Returns a fresh id (> 0).
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
    void stopEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Effects currently playing: not paused, not stopped, and looping or
    // still in the frame they were started or resumed in (a one-shot effect
    // has no length to play out without a device). Paused effects stay
    // paused until resumeAllEffects.
    std::vector<int> playingEffects() const;
    bool isEffectPaused(int id) const;

    // Stops music and effects. A later play starts the engine again.
    void shutdown();
    bool isShutDown() const;

    // Main thread only (the vector is not copied).
    const std::vector<AudioCall>& calls() const;
    // The `call` of every recorded command, in order.
    std::vector<std::string> callNames() const;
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

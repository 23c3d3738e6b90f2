// The audio engine. It keeps the state a device would have and records
// every call (trace kinds "music" and "sound"); with a backend installed
// (the desktop host's sound device) every command is also carried out
// there. The state and the records are the same with or without one.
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

// A sound device the audio engine hands its commands to. Called on the
// thread that gave the command, after the engine's own state changed, with
// the engine's lock held (so the device sees the commands in their order).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // Already clamped to 0..1.
    virtual void setEffectsVolume(float volume) = 0;
    // `id` is the engine's id of the effect, for stopEffect.
    virtual void playEffect(int id, const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void shutdown() = 0;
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
    // Back to the just-started state (tests). The backend stays.
    void reset();

    // Installs the device (null: none, recording only). Not owned: it must
    // stay alive until it is replaced or removed.
    void setBackend(AudioBackend* backend);

private:
    Audio() = default;
    struct State;
    State& state() const;
};

}  // namespace eng

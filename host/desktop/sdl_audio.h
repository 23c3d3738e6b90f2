// The desktop's sound device: the audio engine's commands carried out with
// SDL2_mixer. Music streams from the file's bytes; effects are decoded once
// and kept. Files are found on the engine's asset path and read through the
// engine's file utilities. A file that is missing or does not decode is
// logged once and stays silent.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace desktop {

class SdlAudio : public eng::AudioBackend {
public:
    // Opens the audio device (SDL's audio subsystem must be initialised);
    // false with a log line when there is none.
    bool open();
    ~SdlAudio() override;

    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setEffectsVolume(float volume) override;
    void playEffect(int id, const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void shutdown() override;

    // What the device is doing (tests): sound is coming out.
    bool musicAudible() const;
    bool effectAudible(int id) const;
    bool effectPaused(int id) const;
    // The device's volume of the effect's channel, 0..128.
    int effectVolume(int id) const;

private:
    // The decoded effect, or null (logged the first time).
    Mix_Chunk* chunk(const std::string& file);
    // The file's bytes, or false (logged the first time).
    bool readSound(const std::string& file, std::string& bytes);
    // The channel the effect still plays on, or -1.
    int channelOf(int id) const;
    void freeMusic();

    struct Playing {
        int channel = -1;
        float gain = 1.f;
    };
    bool open_ = false;
    float volume_ = 1.f;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: does not decode
    std::set<std::string> reported_;
    std::map<int, Playing> effects_;   // engine id -> channel
    std::map<int, int> channelOwner_;  // channel -> engine id of its last effect
    Mix_Music* music_ = nullptr;
    std::string musicBytes_;  // the stream reads from here while the music lives
    bool pitchReported_ = false;
};

}  // namespace desktop

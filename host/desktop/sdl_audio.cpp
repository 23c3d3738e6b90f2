/*
 * Plays the engine's music and effects through SDL2_mixer. Music is a single stream read from
 * musicBytes_, while effects are decoded chunks kept in chunks_ and played on whichever mixer
 * channel is free. effects_ and channelOwner_ link the engine's effect ids to channels, and
 * channelOf() accepts a link only when both agree. open() must succeed before anything sounds;
 * until then the play calls return without doing anything.
 */
#include "host/desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/files.h"
#include "engine/log.h"

namespace desktop {

namespace {

constexpr int kChannels = 32;

// The clamp keeps a negative volume from reaching Mix_Volume, where -1 asks for the volume instead
// of setting it. 0.5 gives 64, and 1.5 gives 192, cut to 128.
int mixVolume(float volume) {
    return std::clamp(int(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

}  // namespace

bool SdlAudio::open() {
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    if ((Mix_Init(wanted) & MIX_INIT_MP3) == 0) eng::log("sound: no MP3 decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::log("sound: no audio device, playing silently: %s", Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [file, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
}

bool SdlAudio::readSound(const std::string& file, std::string& bytes) {
    eng::ReadResult data = eng::Files::instance().readAsset(file, eng::FileKind::Other);
    if (!data) {
        if (reported_.insert(file).second) eng::log("sound: %s not found, silent", file.c_str());
        return false;
    }
    bytes = std::move(data.data);
    return true;
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string bytes;
    if (readSound(file, bytes)) {
        // The chunk is decoded whole, so the bytes need not outlive the call.
        c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!c && reported_.insert(file).second)
            eng::log("sound: %s does not decode, silent: %s", file.c_str(), Mix_GetError());
    }
    // A failure is stored as null too, so a bad file is read only once for effects. chunks_ owns
    // the decoded sounds until the destructor.
    chunks_[file] = c;
    return c;
}

void SdlAudio::freeMusic() {
    if (music_) {
        // The stream reads from musicBytes_, so it is halted and freed before the bytes are
        // cleared.
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicBytes_.clear();
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    if (!open_) return;
    // The old track goes first because readSound() overwrites the bytes it streams from. If the
    // new file fails, there is silence, not the old track.
    freeMusic();
    if (!readSound(file, musicBytes_)) return;
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicBytes_.data(), int(musicBytes_.size())), 1);
    if (!music_) {
        if (reported_.insert(file).second)
            eng::log("sound: %s does not decode, silent: %s", file.c_str(), Mix_GetError());
        musicBytes_.clear();
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) eng::log("sound: cannot play %s: %s", file.c_str(), Mix_GetError());
}

void SdlAudio::pauseMusic() {
    if (music_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (music_) Mix_ResumeMusic();
}

void SdlAudio::stopMusic() {
    if (open_) freeMusic();
}

void SdlAudio::setEffectsVolume(float volume) {
    volume_ = volume;
    for (const auto& [id, p] : effects_) {
        // The effect's own gain stays in the product: volume 0.5 and gain 0.5 make 0.25, so 32 of
        // 128.
        if (channelOf(id) >= 0) Mix_Volume(p.channel, mixVolume(volume_ * p.gain));
    }
}

void SdlAudio::playEffect(int id, const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (!open_) return;
    if (pitch != 1.f && !pitchReported_) {
        pitchReported_ = true;
        eng::log("sound: effects play at their own pitch here");
    }
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        eng::log("sound: no free channel for %s", file.c_str());
        return;
    }
    // A channel keeps the volume of its last effect, so it is set on each play.
    Mix_Volume(channel, mixVolume(volume_ * gain));
    // Pan -1 (left) .. 1 (right); the centre is both sides at full.
    const float p = std::clamp(pan, -1.f, 1.f);
    const auto side = [](float f) { return Uint8(std::lround(255.f * std::clamp(f, 0.f, 1.f))); };
    // Pan 0.5 gives left 128 and right 255: only the far side gets quieter.
    Mix_SetPanning(channel, side(1.f - p), side(1.f + p));
    // Effects of the past that played on this channel are over.
    if (auto old = channelOwner_.find(channel); old != channelOwner_.end()) effects_.erase(old->second);
    channelOwner_[channel] = id;
    effects_[id] = {channel, gain};
}

// A finished effect keeps its entry until it is stopped or its channel is reused, so the audible
// and paused checks ask the mixer as well.
int SdlAudio::channelOf(int id) const {
    auto it = effects_.find(id);
    if (it == effects_.end()) return -1;
    auto owner = channelOwner_.find(it->second.channel);
    return owner != channelOwner_.end() && owner->second == id ? it->second.channel : -1;
}

void SdlAudio::stopEffect(int id) {
    const int channel = channelOf(id);
    // -1 must not get through: to the mixer it means every channel.
    if (channel >= 0) Mix_HaltChannel(channel);
    effects_.erase(id);
}

void SdlAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    effects_.clear();
}

void SdlAudio::shutdown() {
    stopAllEffects();
    stopMusic();
}

bool SdlAudio::musicAudible() const {
    // A paused track still counts as playing in SDL_mixer, so the pause is asked for separately.
    return music_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool SdlAudio::effectAudible(int id) const {
    const int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
}

bool SdlAudio::effectPaused(int id) const {
    const int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel) && Mix_Paused(channel);
}

int SdlAudio::effectVolume(int id) const {
    const int channel = channelOf(id);
    return channel >= 0 ? Mix_Volume(channel, -1) : -1;
}

}  // namespace desktop

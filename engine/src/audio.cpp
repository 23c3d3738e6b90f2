/*
 * Keeps a model of which music and effects should be sounding, logs the control calls, and
 * forwards them to a backend if one is set. The model answers the queries by itself, so they work
 * without a sound device; one-shot effects are timed by the director's frame count. The control
 * calls hold one recursive mutex, also while calling the backend, so a backend may call back into
 * Audio on the same thread.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/director.h"
#include "engine/log.h"

namespace eng {

namespace {

struct Effect {
    std::string file;
    bool loop = false;
    bool paused = false;
    // Without a device there is no length to play out: a one-shot effect
    // counts as playing during the frame it was started (or resumed) in.
    std::uint64_t startFrame = 0;
};

std::uint64_t currentFrame() {
    return Director::instance().frameCount();
}

}  // namespace

struct Audio::State {
    mutable std::recursive_mutex mutex;
    std::string music;
    bool musicLoaded = false;
    bool musicPaused = false;
    bool musicLoop = false;
    float volume = 1.f;
    int nextId = 1;
    std::map<int, Effect> effects;
    bool shutDown = false;
    std::vector<AudioCall> calls;
    AudioBackend* backend = nullptr;

    void record(AudioCall c) { calls.push_back(std::move(c)); }

    // An effect started in frame 7 plays during 7 and is finished from frame 8 on. Looped and
    // paused effects do not finish by themselves.
    bool finished(const Effect& e, std::uint64_t now) const { return !e.loop && !e.paused && e.startFrame < now; }

    void prune() {
        std::uint64_t now = currentFrame();
        for (auto it = effects.begin(); it != effects.end();) {
            if (finished(it->second, now))
                it = effects.erase(it);
            else
                ++it;
        }
    }
};

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

// Never destroyed: the application object shuts the audio engine down from
// its destructor, which may run during static destruction at process exit.
Audio::State& Audio::state() const {
    static State* s = new State;
    return *s;
}

void Audio::playMusic(const std::string& file, bool loop) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Starting music or an effect after shutdown() brings the engine back into use.
        s.shutDown = false;
        s.music = file;
        s.musicLoaded = true;
        s.musicPaused = false;
        s.musicLoop = loop;
        s.record({.call = "playMusic", .file = file, .loop = loop});
        if (s.backend) s.backend->playMusic(file, loop);
    }
    trace::emit("music", file);
}

void Audio::pauseMusic() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.musicLoaded) s.musicPaused = true;
    s.record({.call = "pauseMusic", .file = s.music});
    if (s.backend) s.backend->pauseMusic();
}

void Audio::resumeMusic() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.musicLoaded) s.musicPaused = false;
    s.record({.call = "resumeMusic", .file = s.music});
    if (s.backend) s.backend->resumeMusic();
}

void Audio::stopMusic() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Logged before the state changes. The file name stays in music, but currentMusic() hides it
    // once musicLoaded is false.
    s.record({.call = "stopMusic", .file = s.music});
    s.musicLoaded = false;
    s.musicPaused = false;
    if (s.backend) s.backend->stopMusic();
}

bool Audio::isMusicPlaying() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Paused music still counts as playing; isMusicPaused() tells the two apart.
    return s.musicLoaded;
}

bool Audio::isMusicPaused() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.musicLoaded && s.musicPaused;
}

bool Audio::isMusicLooping() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.musicLoaded && s.musicLoop;
}

const std::string& Audio::currentMusic() const {
    static const std::string none;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.musicLoaded ? s.music : none;
}

void Audio::setEffectsVolume(float volume) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.volume = std::clamp(volume, 0.f, 1.f);
    // The log keeps the requested value while the state and backend get the clamped one: 1.5 is
    // logged as 1.5 and applied as 1.
    s.record({.call = "setEffectsVolume", .value = volume});
    if (s.backend) s.backend->setEffectsVolume(s.volume);
}

float Audio::effectsVolume() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.volume;
}

int Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    State& s = state();
    int id = 0;
    {
        std::lock_guard lock(s.mutex);
        s.shutDown = false;
        // Finished one-shots are cleared here, which keeps the map from growing with each effect
        // played.
        s.prune();
        // Ids count up from 1 and are not reused until reset(), so an old id does not reach a
        // newer effect.
        id = s.nextId++;
        s.effects[id] = Effect{file, loop, false, currentFrame()};
        s.record(
            {.call = "playEffect", .file = file, .id = id, .loop = loop, .pitch = pitch, .pan = pan, .gain = gain});
        if (s.backend) s.backend->playEffect(id, file, loop, pitch, pan, gain);
    }
    trace::emit("sound", file);
    return id;
}

void Audio::stopEffect(int id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.effects.find(id);
    // The entry is erased only after its file name has been logged. An unknown id is logged with
    // an empty name and still forwarded to the backend.
    s.record({.call = "stopEffect", .file = it != s.effects.end() ? it->second.file : std::string(), .id = id});
    if (it != s.effects.end()) s.effects.erase(it);
    if (s.backend) s.backend->stopEffect(id);
}

void Audio::pauseAllEffects() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Without pruning first, effects that had already finished would be marked paused and would
    // play again on resume.
    s.prune();
    for (auto& [id, e] : s.effects) e.paused = true;
    s.record({.call = "pauseAllEffects"});
    if (s.backend) s.backend->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::uint64_t now = currentFrame();
    for (auto& [id, e] : s.effects) {
        if (e.paused) {
            e.paused = false;
            // A fresh start frame gives a resumed one-shot one more frame of play; with its old
            // one it could count as finished at once.
            e.startFrame = now;
        }
    }
    s.record({.call = "resumeAllEffects"});
    if (s.backend) s.backend->resumeAllEffects();
}

void Audio::stopAllEffects() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.effects.clear();
    s.record({.call = "stopAllEffects"});
    if (s.backend) s.backend->stopAllEffects();
}

std::vector<int> Audio::playingEffects() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::uint64_t now = currentFrame();
    std::vector<int> ids;
    for (const auto& [id, e] : s.effects) {
        // Finished one-shots may still be in the map, because only playEffect() and
        // pauseAllEffects() prune it.
        if (!e.paused && !s.finished(e, now)) ids.push_back(id);
    }
    return ids;
}

bool Audio::isEffectPaused(int id) const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.effects.find(id);
    return it != s.effects.end() && it->second.paused;
}

// Keeps the log, the volume and the id counter, so later ids stay distinct from earlier ones.
void Audio::shutdown() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.musicLoaded = false;
    s.musicPaused = false;
    s.effects.clear();
    s.shutDown = true;
    s.record({.call = "shutdown"});
    if (s.backend) s.backend->shutdown();
}

bool Audio::isShutDown() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.shutDown;
}

const std::vector<AudioCall>& Audio::calls() const {
    return state().calls;
}

std::vector<std::string> Audio::callNames() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> names;
    for (const auto& c : s.calls) names.push_back(c.call);
    return names;
}

std::vector<std::string> Audio::effectsPlayed() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> files;
    // Reads the log, not the map, so stopped effects are included and a file played twice appears
    // twice.
    for (const auto& c : s.calls) {
        if (c.call == "playEffect") files.push_back(c.file);
    }
    return files;
}

// Returns the state to its starting values, except that the backend stays set and is not told.
void Audio::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.music.clear();
    s.musicLoaded = false;
    s.musicPaused = false;
    s.musicLoop = false;
    s.volume = 1.f;
    s.nextId = 1;
    s.effects.clear();
    s.shutDown = false;
    s.calls.clear();
}

void Audio::setBackend(AudioBackend* backend) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Stored without taking ownership; null turns forwarding off. A new backend is not told about
    // music or effects already in progress.
    s.backend = backend;
}

}  // namespace eng

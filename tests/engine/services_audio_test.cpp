/*
 * Exercises the audio engine as a state machine that needs no sound device. Tests send commands to
 * the shared Audio instance and read back its music state, the ids of playing effects, its list of
 * calls and the trace. Running a director frame is what ends one-shot effects, so tests that
 * depend on their lifetime step frames by hand. The last test attaches a recording backend,
 * repeats one session with and without it, and requires identical answers from the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "engine/director.h"
#include "services_support.h"

namespace {

using eng::Audio;
using services_test::ServicesTest;

class AudioEngine : public ServicesTest {
protected:
    Audio& audio() { return Audio::instance(); }
    // Looks the id up in the list of playing effects. A paused effect is absent from that list, so
    // false can mean finished, stopped or paused.
    bool isPlaying(int id) {
        auto ids = audio().playingEffects();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

// Music: a sequence of commands and the state after each.
struct MusicStep {
    const char* command;  // play, playOnce, pause, resume, stop
    // A paused track still counts as playing, so both flags can be true at once.
    bool playing;         // isMusicPlaying afterwards
    bool paused;          // isMusicPaused afterwards
};

struct MusicCase {
    // Becomes the suffix of the generated test name, so it must be unique and purely alphanumeric,
    // as GoogleTest requires.
    const char* name;
    std::vector<MusicStep> steps;
};

class MusicStateMachine : public AudioEngine, public ::testing::WithParamInterface<MusicCase> {};

// Replays each command of the case and checks both flags after every step, so a failure names the
// exact transition that went wrong. A misspelled command fails the test at once instead of being
// skipped.
TEST_P(MusicStateMachine, ReportsPlayingWhileLoadedAndNotStopped) {
    int step = 0;
    for (const MusicStep& s : GetParam().steps) {
        std::string c = s.command;
        if (c == "play")
            audio().playMusic("Bg_Zendrika.mp3", true);
        else if (c == "playOnce")
            audio().playMusic("Other Track.MP3", false);
        else if (c == "pause")
            audio().pauseMusic();
        else if (c == "resume")
            audio().resumeMusic();
        else if (c == "stop")
            audio().stopMusic();
        else
            FAIL() << "unknown command " << c;
        EXPECT_EQ(audio().isMusicPlaying(), s.playing) << "after step " << step << " (" << c << ")";
        EXPECT_EQ(audio().isMusicPaused(), s.paused) << "after step " << step << " (" << c << ")";
        ++step;
    }
}

// Each row lists commands with the expected playing and paused flags. In NewPlayStartsFresh, play
// gives true/false, pause gives true/true, and playOnce gives true/false again, so a pause does
// not carry over to the next track. In StopEndsIt, the resume after the stop has nothing loaded
// and leaves both flags false.
INSTANTIATE_TEST_SUITE_P(
    Table, MusicStateMachine,
    ::testing::Values(
        MusicCase{"NothingLoaded", {{"pause", false, false}, {"resume", false, false}, {"stop", false, false}}},
        MusicCase{"PlayPauseResume", {{"play", true, false}, {"pause", true, true}, {"resume", true, false}}},
        MusicCase{"PausedStillCountsAsPlaying", {{"play", true, false}, {"pause", true, true}, {"pause", true, true}}},
        MusicCase{"StopEndsIt",
                  {{"play", true, false}, {"pause", true, true}, {"stop", false, false}, {"resume", false, false}}},
        MusicCase{"NewPlayStartsFresh", {{"play", true, false}, {"pause", true, true}, {"playOnce", true, false}}},
        MusicCase{"ResumeWithoutPauseChangesNothing", {{"play", true, false}, {"resume", true, false}}},
        MusicCase{"OneShotTrackStaysLoaded", {{"playOnce", true, false}, {"pause", true, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngine, MusicFileNamesAreKeptAsGivenAndTraced) {
    audio().playMusic("Bg_Zendrika.mp3", true);
    EXPECT_EQ(audio().currentMusic(), "Bg_Zendrika.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
    audio().playMusic("Sounds/Title Theme.MP3", false);
    EXPECT_EQ(audio().currentMusic(), "Sounds/Title Theme.MP3");
    EXPECT_FALSE(audio().isMusicLooping());
    audio().stopMusic();
    // Stopping forgets the track name, while the trace below keeps both names, because it records
    // starts only.
    EXPECT_EQ(audio().currentMusic(), "");
    EXPECT_EQ(eng::trace::of("music"), (std::vector<std::string>{"Bg_Zendrika.mp3", "Sounds/Title Theme.MP3"}));
}

TEST_F(AudioEngine, EffectsGetFreshIdsAndEveryCallIsRecorded) {
    int a = audio().playEffect("Pour Sound.mp3");
    // Every optional argument differs from its default here, so swapped or dropped parameters show
    // up in the recorded call.
    int b = audio().playEffect("stir.mp3", true, 1.5f, -0.5f, 0.25f);
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    audio().stopEffect(b);
    audio().setEffectsVolume(0.f);
    EXPECT_EQ(audio().effectsPlayed(), (std::vector<std::string>{"Pour Sound.mp3", "stir.mp3"}));
    EXPECT_EQ(eng::trace::of("sound"), (std::vector<std::string>{"Pour Sound.mp3", "stir.mp3"}));
    // The call list holds every command, including the stop and the volume change, while the trace
    // and effectsPlayed hold only the started effects.
    EXPECT_EQ(audio().callNames(),
              (std::vector<std::string>{"playEffect", "playEffect", "stopEffect", "setEffectsVolume"}));
    const auto& calls = audio().calls();
    // Fatal, because the checks that follow index entries 0 to 2.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_FALSE(calls[0].loop);
    EXPECT_EQ(calls[0].pitch, 1.f);
    EXPECT_EQ(calls[0].pan, 0.f);
    EXPECT_EQ(calls[0].gain, 1.f);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_EQ(calls[1].pitch, 1.5f);
    EXPECT_EQ(calls[1].pan, -0.5f);
    EXPECT_EQ(calls[1].gain, 0.25f);
    EXPECT_EQ(calls[2].id, b);
    EXPECT_EQ(audio().effectsVolume(), 0.f);
}

TEST_F(AudioEngine, EffectsVolumeIsClampedToZeroToOne) {
    // Pairs of requested and kept volume: -1 becomes 0, 3 becomes 1, and values already in range,
    // both ends included, stay as they are.
    const std::vector<std::pair<float, float>> table = {{0.5f, 0.5f}, {-1.f, 0.f}, {3.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}};
    for (auto [asked, kept] : table) {
        audio().setEffectsVolume(asked);
        EXPECT_EQ(audio().effectsVolume(), kept) << asked;
    }
}

TEST_F(AudioEngine, ALoopingEffectPlaysUntilStopped) {
    int loop = audio().playEffect("fryer.mp3", true);
    int once = audio().playEffect("ding.mp3");
    EXPECT_TRUE(isPlaying(loop));
    EXPECT_TRUE(isPlaying(once));
    // One frame is enough to finish a one-shot effect, whatever the length of its sound, since the
    // engine's state does not follow real playback.
    eng::director().runFrame();
    EXPECT_TRUE(isPlaying(loop));
    EXPECT_FALSE(isPlaying(once));  // a one-shot effect is over after its frame
    audio().stopEffect(loop);
    EXPECT_FALSE(isPlaying(loop));
}

TEST_F(AudioEngine, EffectsPausedByTheBackgroundStayPausedUntilResumedExplicitly) {
    // What the game's background and foreground hooks do with the audio engine.
    audio().playMusic("Bg_Zendrika.mp3", true);
    int loop = audio().playEffect("oven hum.mp3", true);

    audio().pauseMusic();  // background
    audio().pauseAllEffects();
    EXPECT_TRUE(audio().isEffectPaused(loop));
    // Unlike paused music, a paused effect does not count as playing.
    EXPECT_FALSE(isPlaying(loop));

    ASSERT_TRUE(audio().isMusicPlaying());  // foreground: resume, do not restart
    audio().resumeMusic();
    // A frame passes after the music resumes, to show that neither the music nor the frame step
    // releases the paused effect.
    eng::director().runFrame();
    EXPECT_FALSE(audio().isMusicPaused());
    EXPECT_TRUE(audio().isEffectPaused(loop));
    EXPECT_FALSE(isPlaying(loop));
    int fresh = audio().playEffect("button.mp3");  // new effects are not held back
    EXPECT_TRUE(isPlaying(fresh));
    EXPECT_TRUE(audio().isEffectPaused(loop));

    audio().resumeAllEffects();
    EXPECT_FALSE(audio().isEffectPaused(loop));
    EXPECT_TRUE(isPlaying(loop));
    // A single trace entry proves that the music was resumed; a restart would have added a second
    // one.
    EXPECT_EQ(eng::trace::of("music"), std::vector<std::string>{"Bg_Zendrika.mp3"});
}

TEST_F(AudioEngine, StopAllEffectsEndsLoopingAndPausedEffects) {
    int a = audio().playEffect("a.mp3", true);
    int b = audio().playEffect("b.mp3", true);
    audio().pauseAllEffects();
    // Started after the pause, so it is playing while the first two are paused. The stop therefore
    // has to handle both states.
    int c = audio().playEffect("c.mp3", true);
    audio().stopAllEffects();
    for (int id : {a, b, c}) {
        EXPECT_FALSE(isPlaying(id));
        EXPECT_FALSE(audio().isEffectPaused(id));
    }
    // A stopped effect must not stay on a paused list, or this resume would bring it back.
    audio().resumeAllEffects();
    EXPECT_TRUE(audio().playingEffects().empty());
}

TEST_F(AudioEngine, ShutdownStopsEverythingAndALaterPlayStartsAgain) {
    audio().playMusic("Bg_Zendrika.mp3", true);
    int loop = audio().playEffect("loop.mp3", true);
    audio().shutdown();
    EXPECT_TRUE(audio().isShutDown());
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_FALSE(isPlaying(loop));
    // A replaced application object shuts the engine down; its successor plays on.
    audio().playMusic("Bg_Zendrika.mp3", true);
    EXPECT_FALSE(audio().isShutDown());
    EXPECT_TRUE(audio().isMusicPlaying());
    // Shutdown is recorded as a call and does not clear the list, so the commands before and after
    // it appear in one sequence.
    EXPECT_EQ(audio().callNames(), (std::vector<std::string>{"playMusic", "playEffect", "shutdown", "playMusic"}));
}

// A device sees every command, in order, with the engine's ids; the engine
// answers exactly as it does without one.
class RecordingDevice : public eng::AudioBackend {
public:
    std::vector<std::string> seen;
    void playMusic(const std::string& file, bool loop) override {
        seen.push_back("playMusic " + file + (loop ? " loop" : ""));
    }
    void pauseMusic() override { seen.push_back("pauseMusic"); }
    void resumeMusic() override { seen.push_back("resumeMusic"); }
    void stopMusic() override { seen.push_back("stopMusic"); }
    void setEffectsVolume(float v) override { seen.push_back("setEffectsVolume " + std::to_string(v)); }
    // The unnamed float is the pitch, which the recorded text leaves out.
    void playEffect(int id, const std::string& file, bool loop, float, float pan, float gain) override {
        seen.push_back("playEffect " + std::to_string(id) + " " + file + (loop ? " loop" : "") + " pan " +
                       std::to_string(pan) + " gain " + std::to_string(gain));
    }
    void stopEffect(int id) override { seen.push_back("stopEffect " + std::to_string(id)); }
    void pauseAllEffects() override { seen.push_back("pauseAllEffects"); }
    void resumeAllEffects() override { seen.push_back("resumeAllEffects"); }
    void stopAllEffects() override { seen.push_back("stopAllEffects"); }
    void shutdown() override { seen.push_back("shutdown"); }
};

TEST_F(AudioEngine, ADeviceGetsEveryCommandAndTheStateStaysTheSame) {
    // Returns everything the two runs must agree on, including the effect ids. Whether b plays is
    // read before stopAllEffects, since afterwards it would be false in any case.
    auto session = [&] {
        audio().playMusic("Bg_Zendrika.mp3", true);
        audio().pauseMusic();
        audio().resumeMusic();
        // Out of range on purpose: the device is expected to receive 1.000000, so clamping happens
        // before the command is passed on.
        audio().setEffectsVolume(1.5f);
        int a = audio().playEffect("a.mp3", false, 1.f, -0.5f, 0.25f);
        int b = audio().playEffect("b.mp3", true);
        audio().pauseAllEffects();
        audio().resumeAllEffects();
        audio().stopEffect(a);
        const bool bPlaying = isPlaying(b);
        audio().stopAllEffects();
        audio().stopMusic();
        audio().shutdown();
        return std::make_tuple(a, b, bPlaying, audio().callNames(), audio().effectsVolume(), audio().isShutDown());
    };
    const auto withoutDevice = session();
    // Restarts the ids and empties the call list. Without it, the second session would get
    // different ids and a longer list, and the tuples could not match.
    audio().reset();
    RecordingDevice device;
    audio().setBackend(&device);
    const auto withDevice = session();
    // The device is a local object, so it is detached before it goes out of scope and the shared
    // engine cannot keep a pointer to it.
    audio().setBackend(nullptr);
    EXPECT_EQ(withDevice, withoutDevice);
    EXPECT_EQ(device.seen,
              (std::vector<std::string>{"playMusic Bg_Zendrika.mp3 loop", "pauseMusic", "resumeMusic",
                                        "setEffectsVolume 1.000000", "playEffect 1 a.mp3 pan -0.500000 gain 0.250000",
                                        "playEffect 2 b.mp3 loop pan 0.000000 gain 1.000000", "pauseAllEffects",
                                        "resumeAllEffects", "stopEffect 1", "stopAllEffects", "stopMusic",
                                        "shutdown"}));
}

}  // namespace

// The desktop's sound device (SDL2_mixer through SDL's dummy audio driver,
// which plays in real time into nothing) and its link opener.
//
// fixtures/tone.mp3, one second of 440 Hz, was made with
//   sox -n -r 22050 -c 1 -b 16 tone.wav synth 1.0 sine 440 vol 0.3
//   lame -b 32 -m m tone.wav tone.mp3
// fixtures/broken.mp3 is text under a sound's name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "host/desktop/desktop_services.h"
#include "host/desktop/sdl_audio.h"
#include "support/engine_fixture.h"

#ifndef DESKTOP_FIXTURES
#define DESKTOP_FIXTURES ""
#endif

namespace {

using desktop::SdlAudio;

// Puts a real SdlAudio behind the engine's audio, so the tests give orders through audio() and ask
// device_ what became of them.
class SoundDevice : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // SDL picks its driver during this call, so the variable has to be set before it. The 0
        // passed to setenv keeps a driver that the environment already names.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        eng::Files::instance().setAssetPaths({DESKTOP_FIXTURES});
        device_ = std::make_unique<SdlAudio>();
        ASSERT_TRUE(device_->open());
        // The engine gets a plain pointer, while device_ stays the owner; TearDown must take the
        // pointer back before the device goes.
        eng::Audio::instance().setBackend(device_.get());
    }
    // The order is the reverse of SetUp: first the engine lets go of the device, then the device
    // is destroyed while SDL's audio is still up, and only then does the subsystem close.
    // Destroying the device first would leave the engine with a dangling pointer.
    void TearDown() override {
        eng::Audio::instance().setBackend(nullptr);
        device_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EngineFixture::TearDown();
    }
    eng::Audio& audio() { return eng::Audio::instance(); }
    int linesAbout(const std::string& what) const {
        int n = 0;
        // The comparison yields a bool, which adds 1 for each line that contains the text.
        for (const auto& l : logLines()) n += l.find(what) != std::string::npos;
        return n;
    }
    static void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    std::unique_ptr<SdlAudio> device_;
};

// Both effects start together, so after 1.5 seconds the one-second tone has run out while the
// looping one is in its second round. The final count checks that a good sound leaves no line in
// the log.
TEST_F(SoundDevice, AnMp3EffectDecodesAndPlaysOutItsLengthUnlessItLoops) {
    const int once = audio().playEffect("tone.mp3");
    const int looping = audio().playEffect("tone.mp3", true);
    EXPECT_TRUE(device_->effectAudible(once));
    EXPECT_TRUE(device_->effectAudible(looping));
    // The tone lasts one second.
    sleepFor(1.5);
    EXPECT_FALSE(device_->effectAudible(once));
    EXPECT_TRUE(device_->effectAudible(looping));
    audio().stopEffect(looping);
    EXPECT_FALSE(device_->effectAudible(looping));
    EXPECT_EQ(linesAbout("tone.mp3"), 0);
}

TEST_F(SoundDevice, PauseResumeStopAllAndVolumeReachTheDevice) {
    audio().setEffectsVolume(0.5f);
    const int a = audio().playEffect("tone.mp3", true, 1.f, 0.f, 0.5f);
    const int b = audio().playEffect("tone.mp3", true);
    // The device's scale ends at 128, SDL_mixer's full volume. The first effect has its own gain
    // of 0.5 under an overall 0.5: 128 x 0.5 x 0.5 = 32. The second has full gain and gets 64.
    EXPECT_EQ(device_->effectVolume(a), 32);
    EXPECT_EQ(device_->effectVolume(b), 64);
    audio().setEffectsVolume(1.f);
    // Changing the overall volume must reach effects that are already playing: 128 x 1 x 0.5 = 64.
    EXPECT_EQ(device_->effectVolume(a), 64);
    audio().pauseAllEffects();
    EXPECT_TRUE(device_->effectPaused(a));
    EXPECT_FALSE(device_->effectAudible(b));
    audio().resumeAllEffects();
    EXPECT_TRUE(device_->effectAudible(a));
    audio().stopAllEffects();
    EXPECT_FALSE(device_->effectAudible(a));
    EXPECT_FALSE(device_->effectAudible(b));
}

TEST_F(SoundDevice, MusicPlaysPausesResumesAndStops) {
    audio().playMusic("tone.mp3", true);
    EXPECT_TRUE(device_->musicAudible());
    audio().pauseMusic();
    EXPECT_FALSE(device_->musicAudible());
    EXPECT_TRUE(audio().isMusicPlaying());  // the engine's state is its own
    audio().resumeMusic();
    EXPECT_TRUE(device_->musicAudible());
    // Longer than the one-second tone, so music still audible afterwards must have started again.
    sleepFor(1.3);
    EXPECT_TRUE(device_->musicAudible()) << "looping music plays on";
    audio().stopMusic();
    EXPECT_FALSE(device_->musicAudible());
    audio().playMusic("tone.mp3", true);
    // Music is started afresh just before, so that shutdown() has something to silence.
    audio().shutdown();
    EXPECT_FALSE(device_->musicAudible());
}

TEST_F(SoundDevice, AMissingOrUndecodableSoundIsSilentAndLoggedOnce) {
    // Three rounds, because the failure may be logged only the first time while each attempt must
    // still be silent.
    for (int i = 0; i < 3; ++i) {
        const int missing = audio().playEffect("no-such-sound.mp3");
        const int broken = audio().playEffect("broken.mp3");
        EXPECT_FALSE(device_->effectAudible(missing));
        EXPECT_FALSE(device_->effectAudible(broken));
        audio().playMusic("no-such-music.mp3", true);
        EXPECT_FALSE(device_->musicAudible());
    }
    EXPECT_EQ(linesAbout("no-such-sound.mp3"), 1);
    EXPECT_EQ(linesAbout("broken.mp3"), 1);
    EXPECT_EQ(linesAbout("no-such-music.mp3"), 1);
    // The engine keeps its records and state as it would without a device.
    EXPECT_EQ(audio().effectsPlayed().size(), 6u);
    EXPECT_TRUE(audio().isMusicPlaying());
    // A sound that works still plays after them.
    EXPECT_TRUE(device_->effectAudible(audio().playEffect("tone.mp3")));
}

// ---- the link opener ----------------------------------------------------------------

struct AddressCase {
    const char* url;
    bool opened;
};

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddresses, OnlyHttpAndHttpsWithAHostAreOpened) {
    EXPECT_EQ(desktop::isWebAddress(GetParam().url), GetParam().opened) << GetParam().url;
}

// The scheme may be in any letter case, and a space in the query is accepted while a line break is
// not. An address without the two slashes or with an empty host is refused, as is text that starts
// with a dash, which a program could take for an option.
INSTANTIATE_TEST_SUITE_P(
    Table, WebAddresses,
    ::testing::Values(AddressCase{"https://store.example.com/app/sibling-1", true},
                      AddressCase{"http://example.com", true}, AddressCase{"HTTPS://Example.com/x", true},
                      AddressCase{"https://publisher.example.com/privacy?x=1 2", true},
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"mailto:someone@example.com", false}, AddressCase{"https:example.com", false},
                      AddressCase{"https:///path", false}, AddressCase{"-https://example.com", false},
                      AddressCase{"--help", false}, AddressCase{"", false},
                      AddressCase{"https://example.com/\nrm -rf ~", false}));

// Children of this process that have exited and were never reaped.
int zombieChildren() {
    // Reads the process table under /proc, where the folders named by digits alone are processes.
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The stat line reads: id, command in parentheses, state, parent id. The command may
        // itself contain spaces and parentheses, so the fields are counted from the last one: from
        // "812 (a) b) Z 700" this leaves " Z 700".
        const std::size_t close = stat.rfind(')');
        // A process can end between the listing and the read; its text is then empty and it is
        // skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        n += state == 'Z' && parent == long(::getpid());
    }
    return n;
}

// Collects log lines in a store that the capture shares with the fixture. The lambda holds its own
// shared_ptr, so a reaping thread that logs after the fixture is gone still writes to live memory.
// Capturing this instead would break that.
class LinkOpener : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The opener's child is reaped, and logged, on a thread of its own,
        // which may outlive the test.
        eng::setLogCapture([lines = lines_](const std::string& line) {
            std::lock_guard<std::mutex> lock(lines->mutex);
            lines->all.push_back(line);
        });
    }
    // Log lines with every one of `parts`.
    std::size_t linesWith(const std::vector<std::string>& parts) const {
        // Other threads may be appending while a test counts, so both sides take the same mutex.
        std::lock_guard<std::mutex> lock(lines_->mutex);
        std::size_t n = 0;
        for (const auto& line : lines_->all) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }
    // Whether such a line is logged within a few seconds.
    bool loggedSoon(const std::vector<std::string>& parts) const {
        // At most 250 waits of 20 milliseconds, about five seconds; it returns as soon as the line
        // is there.
        for (int i = 0; i < 250; ++i) {
            if (linesWith(parts) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    struct Lines {
        std::mutex mutex;
        std::vector<std::string> all;
    };
    std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

TEST_F(LinkOpener, TheOpenerGetsTheAddressAsItsOneArgumentWithNoShell) {
    const std::string dir = writableDir();
    const std::string opener = eng::Files::join(dir, "opener.sh");
    const std::string out = eng::Files::join(dir, "args.txt");
    {
        // The inner block closes the stream, so the script is complete on disk before anything
        // runs it.
        std::ofstream script(opener);
        // The script prints each argument on a line of its own into a .part file and renames it at
        // the end. The polling loop below thus finds either no file or the whole text, never half
        // of it.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << ".part'\nmv '" << out
               << ".part' '" << out << "'\n";
    }
    // A new file is not executable by default, and the opener is started as a program.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    desktop::DesktopServices services(opener);
    // What a shell would run: a file made in the test's directory.
    const std::string tricky = "https://example.com/a?b=1;touch${IFS}" + dir + "pwned&c=$(id)`id`";
    // This one has to be refused; it accounts for the single "not opened" line expected at the
    // end.
    services.openURL("file:///etc/passwd");
    services.openURL(tricky);
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One line with the whole address proves a single, unaltered argument: a split would give more
    // lines, and a shell would have replaced ${IFS} and $(id).
    EXPECT_EQ(got, tricky + "\n");
    EXPECT_FALSE(std::filesystem::exists(eng::Files::join(dir, "pwned")));
    EXPECT_EQ(linesWith({"not opened"}), 1u);
}

TEST_F(LinkOpener, AMissingOpenerIsLoggedNotFatal) {
    const std::string missing = eng::Files::join(writableDir(), "no-such-opener");
    desktop::DesktopServices services(missing);
    services.openURL("https://example.com/");
    // Refused by the spawn, or (where the spawn cannot tell, as under an
    // emulator) a child that could not run it.
    bool logged = false;
    for (int i = 0; i < 250 && !logged; ++i) {
        // The two counts are added because either message will do; which one appears depends on
        // where the start fails.
        logged = linesWith({"cannot start " + missing}) + linesWith({missing + " could not be run"}) > 0;
        if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(logged);
}

// An opener that fails, or is killed, is logged with its status; one that
// succeeds is not.
TEST_F(LinkOpener, AnOpenerThatFailsIsLoggedWithItsStatus) {
    struct Case {
        const char* script;
        const char* logged;  // null: nothing past the "opening" line
    };
    // In the third script $$ is the shell's own process id, so the opener ends itself with
    // SIGTERM, which is signal 15. Status 127 is what shells give for a command they cannot find,
    // hence its separate wording.
    const Case cases[] = {
        {"exit 3", "failed with exit status 3"},
        {"exit 127", "could not be run (exit status 127)"},
        {"kill -TERM $$", "was ended by signal 15"},
        {"exit 0", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The log keeps growing across the cases, so each gets a script name of its own; otherwise
        // a search for the opener would also count lines from earlier cases.
        const std::string opener = eng::Files::join(writableDir(), "opener" + std::to_string(n++) + ".sh");
        {
            std::ofstream script(opener);
            script << "#!/bin/sh\n" << c.script << "\n";
        }
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        desktop::DesktopServices services(opener);
        services.openURL("https://example.com/");
        if (c.logged) {
            EXPECT_TRUE(loggedSoon({opener, c.logged}));
        } else {
            // That nothing more is logged cannot be polled for, so this case waits a fixed time
            // and then counts.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(linesWith({opener}), 1u) << "only the opening line";
        }
        // The child must have been waited for by now, both after a failure and after a success;
        // one that was not would remain as a zombie.
        EXPECT_EQ(zombieChildren(), 0);
    }
}

}  // namespace

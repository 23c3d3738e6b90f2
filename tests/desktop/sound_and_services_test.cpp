// The desktop's sound device (SDL2_mixer through SDL's dummy audio driver,
// which plays in real time into nothing) and its link opener.
//
// fixtures/tone.mp3, one second of 440 Hz, was made with
//   sox -n -r 22050 -c 1 -b 16 tone.wav synth 1.0 sine 440 vol 0.3
//   lame -b 32 -m m tone.wav tone.mp3
// fixtures/broken.mp3 is text under a sound's name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// Puts a real SdlAudio behind the engine's Audio singleton. Tests give orders through audio() and
// read the outcome from device_, so each check covers the path from engine call to mixer channel.
class SoundDevice : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // SDL reads the driver name when the audio subsystem starts, so the variable has to be set
        // before this call. The overwrite flag of 0 keeps a driver already chosen in the
        // environment.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        eng::Files::instance().setAssetPaths({DESKTOP_FIXTURES});
        device_ = std::make_unique<SdlAudio>();
        ASSERT_TRUE(device_->open());
        eng::Audio::instance().setBackend(device_.get());
    }
    void TearDown() override {
        // The engine holds a plain pointer to the device, which device_ owns. Detach it first,
        // then destroy the device, and only then close the SDL subsystem the device plays through.
        eng::Audio::instance().setBackend(nullptr);
        device_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EngineFixture::TearDown();
    }
    eng::Audio& audio() { return eng::Audio::instance(); }
    // Adds each comparison as 0 or 1, so the result is the number of log lines holding the text; a
    // line that names it twice still counts once.
    int linesAbout(const std::string& what) const {
        int n = 0;
        for (const auto& l : logLines()) n += l.find(what) != std::string::npos;
        return n;
    }
    static void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    std::unique_ptr<SdlAudio> device_;
};

TEST_F(SoundDevice, AnMp3EffectDecodesAndPlaysOutItsLengthUnlessItLoops) {
    const int once = audio().playEffect("tone.mp3");
    const int looping = audio().playEffect("tone.mp3", true);
    EXPECT_TRUE(device_->effectAudible(once));
    EXPECT_TRUE(device_->effectAudible(looping));
    // The tone lasts one second.
    sleepFor(1.5);
    // Half a second of margin after the tone's end: the driver plays in real time, so a shorter
    // sleep could catch the last buffers still playing.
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
    // Expected volumes are on SDL2_mixer's scale of 0 to 128. Effect a has its own gain of 0.5
    // under a master of 0.5, giving 128 * 0.5 * 0.5 = 32; b has full gain, giving 64.
    EXPECT_EQ(device_->effectVolume(a), 32);
    EXPECT_EQ(device_->effectVolume(b), 64);
    audio().setEffectsVolume(1.f);
    // A new master volume must reach effects that are already playing, not just later ones: a goes
    // to 128 * 1 * 0.5 = 64.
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
    // Longer than the one-second tone, so music that played only once would be silent by the
    // check.
    sleepFor(1.3);
    EXPECT_TRUE(device_->musicAudible()) << "looping music plays on";
    audio().stopMusic();
    EXPECT_FALSE(device_->musicAudible());
    // Music is started again so that shutdown() has something to silence; after stopMusic() alone
    // the last check would prove nothing.
    audio().playMusic("tone.mp3", true);
    audio().shutdown();
    EXPECT_FALSE(device_->musicAudible());
}

TEST_F(SoundDevice, AMissingOrUndecodableSoundIsSilentAndLoggedOnce) {
    // Three rounds separate "logged once" from "logged at each attempt". Each round starts two
    // effects, which makes the six records expected below.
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
    // The last playMusic() call named a missing file, yet the engine still reports music as
    // playing: its state follows the requests made, not what the device managed to play.
    EXPECT_TRUE(audio().isMusicPlaying());
    // A sound that works still plays after them.
    EXPECT_TRUE(device_->effectAudible(audio().playEffect("tone.mp3")));
}

// ---- the link opener ----------------------------------------------------------------

struct AddressCase {
    const char* url;
    // Whether isWebAddress() is expected to accept the url.
    bool opened;
};

class WebAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddresses, OnlyHttpAndHttpsWithAHostAreOpened) {
    EXPECT_EQ(desktop::isWebAddress(GetParam().url), GetParam().opened) << GetParam().url;
}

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

class LinkOpener : public eng::test::EngineFixture {};

TEST_F(LinkOpener, TheOpenerGetsTheAddressAsItsOneArgumentWithNoShell) {
    const std::string dir = writableDir();
    const std::string opener = eng::Files::join(dir, "opener.sh");
    const std::string out = eng::Files::join(dir, "args.txt");
    {
        std::ofstream script(opener);
        // The script prints each argument on a line of its own into a .part file and renames it
        // when done. The rename makes args.txt appear complete, so the polling loop below can't
        // read half an address.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << ".part'\nmv '" << out
               << ".part' '" << out << "'\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    desktop::DesktopServices services(opener);
    // What a shell would run: a file made in the test's directory.
    const std::string tricky = "https://example.com/a?b=1;touch${IFS}" + dir + "pwned&c=$(id)`id`";
    // A refused address goes first: had it been passed on, the script would also have run for it,
    // and the log count at the end would not be 1.
    services.openURL("file:///etc/passwd");
    services.openURL(tricky);
    std::string got;
    // The opener runs as a separate process, so its output arrives some time later. The loop waits
    // up to 200 * 20 ms, about four seconds, and stops as soon as there is text.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One line equal to the whole address proves a single argument with `;`, `$` and backquotes
    // unexpanded. A split address would give several lines.
    EXPECT_EQ(got, tricky + "\n");
    EXPECT_FALSE(std::filesystem::exists(eng::Files::join(dir, "pwned")));
    int refused = 0;
    for (const auto& l : logLines()) refused += l.find("not opened") != std::string::npos;
    EXPECT_EQ(refused, 1);
}

TEST_F(LinkOpener, AMissingOpenerIsLoggedNotFatal) {
    desktop::DesktopServices services(eng::Files::join(writableDir(), "no-such-opener"));
    services.openURL("https://example.com/");
    bool logged = false;
    // The log is read straight after openURL() with no waiting, so a failed start has to be
    // reported before that call returns.
    for (const auto& l : logLines()) logged |= l.find("cannot start") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace

// Title screen and dish chooser buttons: the rate button's debounce, the
// store links and the sound switch both screens share.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/host_link.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "menus/LevelSelect.h"
#include "menus/Splash.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace {

// Base of both button suites. It keeps the installed host so that tests can read which calls the
// screens made.
class MenuButtonsTest : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
    }
    // Collects the first argument of every showMoreApps call in call order. A call without
    // arguments is kept as an empty string, so it still counts and fails a comparison with the
    // expected links.
    std::vector<std::string> storeLinks() const {
        std::vector<std::string> out;
        for (const eng::HostCall& c : host->calls()) {
            if (c.method == "showMoreApps") out.push_back(c.args.empty() ? "" : c.args[0]);
        }
        return out;
    }
    // Counts the click sounds traced since the last clearTrace, so clear the trace before the taps
    // to be counted.
    int buttonClicks() const {
        auto s = traced("sound");
        return static_cast<int>(std::count(s.begin(), s.end(), "button.mp3"));
    }
    eng::FakeHost* host = nullptr;
};

// Taps three times: the second falls inside the wait and must neither click nor open a link, the
// third falls after it and must do both.
TEST_F(MenuButtonsTest, RateOnTheTitleScreenIgnoresASecondTapWithinItsDebounce) {
    runScene(Splash::createScene());
    seconds(2.6);  // the rate button has risen into view
    eng::Node* rate = find("rateButton");
    clearTrace();

    tapNode(rate);
    seconds(0.2);
    tapNode(rate);  // inside the 0.3 s wait on the background
    EXPECT_EQ(buttonClicks(), 1);
    // About 0.4 s after the first tap, past the 0.3 s wait, so its link has been opened and a
    // further tap is accepted.
    seconds(0.2);
    EXPECT_EQ(storeLinks(), std::vector<std::string>{config::kOwnStoreUrl});

    tapNode(rate);  // the debounce is over
    seconds(0.4);
    EXPECT_EQ(buttonClicks(), 2);
    EXPECT_EQ(storeLinks(), (std::vector<std::string>{config::kOwnStoreUrl, config::kOwnStoreUrl}));
}

TEST_F(MenuButtonsTest, MoreGamesOpensThePublisherPageOnBothScreens) {
    // Stored before the chooser is built, as in the other tests here that enter it.
    eng::Settings::instance().setInt(keys::kIsScrollTimeLevel, 5);
    for (bool titleScreen : {true, false}) {
        SCOPED_TRACE(titleScreen ? "Splash" : "LevelSelect");
        // Both screens share one host, so the title screen's link must be dropped before the
        // chooser's is compared with a one-entry list.
        host->clearCalls();
        if (titleScreen) {
            runScene(Splash::createScene());
            // The title screen's button has to rise into view first, while the chooser's can be
            // tapped at once.
            seconds(2.2);
        } else {
            runScene(LevelSelect::createScene());
        }
        tapNode(find("moreGamesButton"));
        EXPECT_EQ(storeLinks(), std::vector<std::string>{config::kPublisherStoreUrl});
        seconds(0.5);
    }
}

// ---- the sound switch ------------------------------------------------------

struct SoundCase {
    const char* name;
    // False selects the dish chooser.
    bool titleScreen;
    // Value of the sound key before the screen is entered. The first tap must invert it and the
    // second restore it.
    bool storedBefore;
};

class SoundSwitch : public MenuButtonsTest, public ::testing::WithParamInterface<SoundCase> {
protected:
    // Brings the screen to where its sound button can be tapped.
    eng::MenuItemImage* reachSoundButton(bool titleScreen) {
        // On the title screen the button arrives with the intro. On the chooser it is reached by
        // tapping the menu button and waiting 0.3 s.
        if (titleScreen) {
            runScene(Splash::createScene());
            seconds(2.1);
        } else {
            eng::Settings::instance().setInt(keys::kIsScrollTimeLevel, 5);
            runScene(LevelSelect::createScene());
            tapNode(find("menuButton"));
            seconds(0.3);
        }
        return findAs<eng::MenuItemImage>("soundButton");
    }
    // Takes an index into the audio log and returns the later calls whose name contains Music,
    // joined with their file, as in "pauseMusic Bg_Zendrika.mp3".
    std::vector<std::string> musicCalls(std::size_t from) const {
        std::vector<std::string> out;
        const auto& calls = eng::Audio::instance().calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].call.find("Music") != std::string::npos) out.push_back(calls[i].call + " " + calls[i].file);
        }
        return out;
    }
};

TEST_P(SoundSwitch, FlipsTheStoredKeyTheVolumeTheMusicAndThePicture) {
    const SoundCase& c = GetParam();
    auto& settings = eng::Settings::instance();
    auto& audio = eng::Audio::instance();
    // Must be stored before the screen is entered, because the picture and the effects volume are
    // checked against it before any tap on the switch.
    settings.setBool(keys::kIsSound, c.storedBefore);
    eng::MenuItemImage* button = reachSoundButton(c.titleScreen);
    ASSERT_NE(button, nullptr);
    // The entry check already shows the stored state.
    EXPECT_EQ(button->normalImage(), c.storedBefore ? "BT_Sound.png" : "BT_Mute.png");
    EXPECT_EQ(audio.effectsVolume(), c.storedBefore ? 1.f : 0.f);

    // Marks the log after entry, so music calls made while the screen was starting are not counted
    // as the switch's.
    const std::size_t before = audio.calls().size();
    tapNode(button);
    EXPECT_EQ(settings.getBool(keys::kIsSound), !c.storedBefore);
    // Switching off silences effects and pauses the track, switching on restores volume 1 and
    // starts the track. The exact lists also rule out any extra music call.
    if (c.storedBefore) {
        EXPECT_EQ(audio.effectsVolume(), 0.f);
        EXPECT_EQ(musicCalls(before), std::vector<std::string>{"pauseMusic Bg_Zendrika.mp3"});
        EXPECT_EQ(button->normalImage(), "BT_Mute.png");
        EXPECT_TRUE(audio.isMusicPaused());
    } else {
        EXPECT_EQ(audio.effectsVolume(), 1.f);
        // A fresh play, not a resume of the paused track.
        EXPECT_EQ(musicCalls(before), std::vector<std::string>{"playMusic Bg_Zendrika.mp3"});
        EXPECT_EQ(button->normalImage(), "BT_Sound.png");
        EXPECT_FALSE(audio.isMusicPaused());
    }
    // The click is played before the switch, at the volume it found.
    EXPECT_EQ(audio.effectsPlayed().back(), "button.mp3");

    // The second tap has to return to the stored state, which shows that the switch toggles and
    // does not just set one value.
    seconds(0.5);  // the pulse is over
    tapNode(button);
    EXPECT_EQ(settings.getBool(keys::kIsSound), c.storedBefore);
    EXPECT_EQ(button->normalImage(), c.storedBefore ? "BT_Sound.png" : "BT_Mute.png");
}

// Crosses both screens with both stored values, so each screen is switched first off and first on.
INSTANTIATE_TEST_SUITE_P(Table, SoundSwitch,
                         ::testing::Values(SoundCase{"TitleScreenSoundOn", true, true},
                                           SoundCase{"TitleScreenSoundOff", true, false},
                                           SoundCase{"DishChooserSoundOn", false, true},
                                           SoundCase{"DishChooserSoundOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuButtonsTest, EnteringWithMusicAlreadyPlayingLeavesItAlone) {
    eng::Settings::instance().setBool(keys::kIsSound, true);
    eng::Settings::instance().setInt(keys::kIsScrollTimeLevel, 5);
    eng::Audio::instance().playMusic("Bg_Zendrika.mp3", true);
    // Half volume is neither of the values the switch sets, 0 and 1, so an entry check that
    // rewrote the volume would be noticed.
    eng::Audio::instance().setEffectsVolume(0.5f);
    // Taken after the setup's own playMusic call, which would otherwise be found by the loop
    // below.
    const std::size_t before = eng::Audio::instance().calls().size();
    runScene(LevelSelect::createScene());
    for (std::size_t i = before; i < eng::Audio::instance().calls().size(); ++i) {
        EXPECT_EQ(eng::Audio::instance().calls()[i].call.find("Music"), std::string::npos)
            << eng::Audio::instance().calls()[i].call;
    }
    EXPECT_EQ(eng::Audio::instance().effectsVolume(), 0.5f);
}

}  // namespace

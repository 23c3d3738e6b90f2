// The step menu, the sound switch, Home, More games, Next, the notes icon and
// its ingredients board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "dough_fixture.h"
#include "engine/audio.h"
#include "engine/settings.h"
#include "test_helpers.h"

using namespace eng;

namespace {

// The result is null when the child is not a Pizza_Level1; dynamic_cast of a null child gives null
// as well. Tests check the pointer with ASSERT_NE before using it.
Pizza_Level1* layerOf(Scene* scene) { return dynamic_cast<Pizza_Level1*>(scene->getChildByName("Pizza_Level1")); }

// Counts the entries of the audio call log that have this exact name. Tests take a count before
// the action and compare afterwards, because setup may already have logged calls of the same name.
long callsNamed(const std::string& call) {
    long n = 0;
    for (const AudioCall& c : Audio::instance().calls()) n += c.call == call;
    return n;
}

}  // namespace

class StepMenu : public DoughFixture {
protected:
    // Arguments of every showMoreApps call (the strip makes its own calls).
    std::vector<std::vector<std::string>> moreAppsCalls() const {
        std::vector<std::vector<std::string>> out;
        for (const HostCall& call : host->calls()) {
            if (call.method == "showMoreApps") out.push_back(call.args);
        }
        return out;
    }

    // The wait outlasts the menu button's pulse of 0.1 s each way, which keeps the Home and sound
    // buttons locked. After 0.25 s they accept the caller's next tap.
    void openMenu() {
        tapNode(step->menuButton);
        wait(0.25);
    }
};

TEST_F(StepMenu, MenuFoldsOutAndBackWithItsButtonsLockedDuringThePulse) {
    reachTurn(1);
    clearTrace();
    tapNode(step->menuButton);
    EXPECT_TRUE(step->menuOpen);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_TRUE(step->homeButton->isVisible());
    EXPECT_TRUE(step->soundButton->isVisible());
    // All three buttons are locked, though Home and sound are already visible, so visibility alone
    // does not tell whether a button can be tapped.
    EXPECT_FALSE(step->menuButton->isEnabled());
    EXPECT_FALSE(step->homeButton->isEnabled());
    EXPECT_FALSE(step->soundButton->isEnabled());

    // A second tap inside the pulse does nothing.
    tapNode(step->menuButton);
    EXPECT_TRUE(step->menuOpen);
    EXPECT_EQ(count("sound", "button.mp3"), 1);

    wait(0.2);
    // Home slides 110 units from its folded x of 68 to 178, and the sound button stops another 110
    // further on, at 288.
    EXPECT_EQ(step->homeButton->getPosition(), step->s(178, 950));
    EXPECT_EQ(step->soundButton->getPosition(), step->s(288, 950));
    EXPECT_TRUE(step->menuButton->isEnabled());
    EXPECT_TRUE(step->homeButton->isEnabled());
    EXPECT_TRUE(step->soundButton->isEnabled());
    EXPECT_FLOAT_EQ(step->menuButton->getScale(), step->ratioMin);

    tapNode(step->menuButton);
    EXPECT_FALSE(step->menuOpen);
    wait(0.25);
    // Folding brings Home back to x = 68, and both buttons are hidden by the time the pulse is
    // over.
    EXPECT_EQ(step->homeButton->getPosition(), step->s(68, 950));
    EXPECT_FALSE(step->homeButton->isVisible());
    EXPECT_FALSE(step->soundButton->isVisible());
}

TEST_F(StepMenu, SoundCheckingOnEntry) {
    struct Row {
        const char* name;
        bool stored;
        const char* musicBefore;  // "" none
        bool pausedBefore;
        bool playsMusic;  // a new playMusic call
        bool paused;
        float volume;
        const char* picture;
    };
    // The four rows cross the stored setting with whether music was already playing. Music starts
    // in the first alone; in the last, silence leaves nothing to pause, so paused stays false.
    const Row rows[] = {
        {"on, no music", true, "", false, true, false, 1.f, "BT_Sound.png"},
        {"on, music playing", true, "Bg_Zendrika.mp3", false, false, false, 0.5f, "BT_Sound.png"},
        {"off, music playing", false, "Bg_Zendrika.mp3", false, false, true, 0.f, "BT_Mute.png"},
        {"off, no music", false, "", false, false, false, 0.f, "BT_Mute.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Audio& audio = Audio::instance();
        audio.reset();
        // 0.5 is neither the muted 0 nor the full 1, so the second row can show that entry leaves
        // the volume alone when sound is on and music already plays.
        audio.setEffectsVolume(0.5f);
        if (*row.musicBefore) audio.playMusic(row.musicBefore, true);
        Settings::instance().setBool(keys::kIsSound, row.stored);
        // Taken after the row's own playMusic call, so the difference below counts what building
        // the scene adds.
        const long playsBefore = callsNamed("playMusic");

        Scene* scene = Pizza_Level1::createScene();
        Pizza_Level1* layer = layerOf(scene);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(callsNamed("playMusic") - playsBefore, row.playsMusic ? 1 : 0);
        if (row.playsMusic) {
            EXPECT_EQ(audio.currentMusic(), "Bg_Zendrika.mp3");
        }
        EXPECT_EQ(audio.isMusicPaused(), row.paused);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), row.volume);
        EXPECT_EQ(layer->soundButton->normalImage(), row.picture);
    }
}

TEST_F(StepMenu, SoundButtonSwitchesAndStoresTheSetting) {
    reachTurn(1);
    openMenu();
    Audio& audio = Audio::instance();
    ASSERT_TRUE(audio.isMusicPlaying());

    // On -> off.
    tapNode(step->soundButton);
    EXPECT_FALSE(Settings::instance().getBool(keys::kIsSound));
    EXPECT_TRUE(audio.isMusicPaused());
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.f);
    EXPECT_EQ(step->soundButton->normalImage(), "BT_Mute.png");

    // Off -> on with the music merely paused: it resumes, no new track.
    const long plays = callsNamed("playMusic");
    wait(0.5);
    tapNode(step->soundButton);
    EXPECT_TRUE(Settings::instance().getBool(keys::kIsSound));
    EXPECT_FALSE(audio.isMusicPaused());
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(callsNamed("playMusic"), plays);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.f);
    EXPECT_EQ(step->soundButton->normalImage(), "BT_Sound.png");

    // Off -> on when the music was never started: it starts.
    wait(0.5);
    tapNode(step->soundButton);
    // Stopping the music while the sound is off leaves nothing to resume, so the next tap has to
    // start the track.
    audio.stopMusic();
    wait(0.5);
    tapNode(step->soundButton);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "Bg_Zendrika.mp3");
    // The base count dates from before the earlier resume, so plays + 1 also confirms that the
    // resume added no playMusic call.
    EXPECT_EQ(callsNamed("playMusic"), plays + 1);
}

TEST_F(StepMenu, SilentStepStillMakesItsCalls) {
    reachTurn(1);
    openMenu();
    tapNode(step->soundButton);  // off
    // Muting works through the effects volume. The step goes on requesting its effects, which is
    // why the trace below still shows one.
    ASSERT_FLOAT_EQ(Audio::instance().effectsVolume(), 0.f);
    clearTrace();
    dough::Playbook book = playbook();
    book.carry("flourBag", "flourProbe", "dropZone");
    wait(1.0);
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
}

TEST_F(StepMenu, HomeStopsEffectsAndGoesToTheDishChooser) {
    reachTurn(1);
    openMenu();
    // Number 3 starts the looping add_powder.mp3 in this step, which gives Home a running effect
    // to stop. It comes before clearTrace so that it stays out of the sound trace.
    step->DelaySound(3);
    clearTrace();
    const long stops = callsNamed("stopAllEffects");
    tapNode(step->homeButton);
    EXPECT_EQ(callsNamed("stopAllEffects"), stops + 1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
    // Home disables the whole menu and not just the tapped button.
    EXPECT_FALSE(step->stepMenu->isEnabled());
}

TEST_F(StepMenu, MoreGamesOpensThePublisherPageUnlessTheBoardShows) {
    reachTurn(1);
    // Drops the host calls made while the step was set up, so the single link below comes from
    // this tap.
    host->clearCalls();
    tapNode(step->moreGamesButton);
    const auto links = moreAppsCalls();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], std::vector<std::string>{config::kPublisherStoreUrl});

    host->clearCalls();
    clearTrace();
    step->ingredientsBoard->setVisible(true);
    // The handlers are called directly, so their own check of the visible board is what is tested.
    // Input staying on shows that the notes handler returned early, since a real opening turns it
    // off.
    step->onMoreGame(step->moreGamesButton);
    step->onIngrediants(step->notesIcon);
    EXPECT_TRUE(moreAppsCalls().empty());
    EXPECT_EQ(count("sound", "button.mp3"), 0);
    EXPECT_TRUE(inputOn());
}

TEST_F(StepMenu, NotesIconPresentsTheBoardAndGivesInputBack) {
    reachTurn(1);
    clearTrace();
    tapNode(step->notesIcon);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    frames(1);
    EXPECT_TRUE(step->ingredientsBoard->isVisible());
    EXPECT_EQ(count("sound", "popup_open.mp3"), 1);
    const int shown = framesUntil([&] { return !step->ingredientsBoard->isVisible(); }, 7.0);
    // The board started with the release, two frames before the count.
    EXPECT_EQ(shown + 2, framesOf(5.6));
    EXPECT_TRUE(inputOn());
    // The sheet ends at scale 0 on the notes icon, folded back to where it was opened from.
    EXPECT_FLOAT_EQ(step->ingredientsSheet->getScale(), 0.f);
    EXPECT_EQ(step->ingredientsSheet->getPosition(), step->notesIcon->getPosition());
    // From the notes icon the board opens no recipe card.
    frames(2);
    EXPECT_EQ(dialogAt(recipetest::kCardZ), nullptr);
}

TEST_F(StepMenu, NextButtonHiddenUntilCompletionUnlessDebug) {
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());

    // Set before createScene because the flag matters while the step is built; the fixture's own
    // step was built without it.
    isDebug = true;
    Pizza_Level1* debugLayer = layerOf(Pizza_Level1::createScene());
    ASSERT_NE(debugLayer, nullptr);
    EXPECT_TRUE(debugLayer->nextButton->isVisible());
    EXPECT_TRUE(debugLayer->nextButton->isEnabled());
    isDebug = false;
}

TEST_F(StepMenu, NextLeavesAfterItsTapPulse) {
    reachTurn(1);
    // Number 15 completes this step, which makes Next usable.
    step->DelayTask(15);
    wait(0.6);
    ASSERT_TRUE(inputOn());
    clearTrace();
    const long stops = callsNamed("stopAllEffects");
    tapNode(step->nextButton);
    EXPECT_EQ(callsNamed("stopAllEffects"), stops + 1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_FALSE(inputOn());
    EXPECT_FALSE(step->nextButton->isEnabled());
    // The pulse started with the release, one frame ago.
    frames(framesOf(0.4) - 2);
    EXPECT_TRUE(traced("switch").empty());
    frames(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level2"});
    // The extra second shows that the request is made once and not repeated.
    wait(1.0);
    EXPECT_EQ(traced("switch").size(), 1u);
}

TEST_F(StepMenu, NextWaitLeavesOnlyWithItsNumber) {
    // 15 completes the step when given to DelayTask but does nothing here; the two call-backs
    // number their cases separately.
    for (int n : {0, 2, 15}) {
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty()) << n;
    }
    step->Next_Wait(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level2"});
}

// More games rocks by 8 degrees each way, half a second a leg; Next pulses
// between 0.95 and 1.05 of its size, half a second a leg; the menu buttons'
// tap pulses reach their own sizes.
TEST_F(StepMenu, TheMenusRockingAndPulsesKeepTheirNumbers) {
    struct Range {
        // The limits start reversed, so the first sample sets both: adding 0.3 gives lo = hi =
        // 0.3.
        float lo = 1e9f, hi = -1e9f;
        void add(float v) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    Range turn, next;
    float atHalf = 0.f;
    // Two seconds hold four legs of 0.5 s, enough to reach both ends of each swing.
    for (int f = 1; f <= framesOf(2.0); ++f) {
        frames(1);
        turn.add(step->moreGamesButton->getRotation());
        // Next is still hidden at this point, yet its endless pulse already runs and can be
        // measured.
        next.add(step->nextButton->getScale());
        if (f == framesOf(0.5)) atHalf = step->moreGamesButton->getRotation();
    }
    EXPECT_NEAR(turn.hi, 8.f, 0.05f);
    EXPECT_NEAR(turn.lo, -8.f, 0.05f);
    // abs accepts either starting direction. At an even 16 degrees a second, the 0.3 tolerance
    // allows about 0.02 s of timing error.
    EXPECT_NEAR(std::abs(atHalf), 8.f, 0.3f) << "a leg takes 0.5 s";
    EXPECT_NEAR(next.lo, 0.95f * step->ratioMin, 1e-3f);
    EXPECT_NEAR(next.hi, 1.05f * step->ratioMin, 1e-3f);

    reachTurn(1);
    struct Pulse {
        const char* what;
        MenuItemImage* button;
        float to;
        double half;
    };
    const Pulse pulses[] = {{"menu", step->menuButton, 1.05f, 0.1}, {"more games", step->moreGamesButton, 0.9f, 0.2},
                            {"notes", step->notesIcon, 0.9f, 0.2}};
    for (const Pulse& p : pulses) {
        SCOPED_TRACE(p.what);
        Range size;
        press(worldCenter(p.button));
        release(worldCenter(p.button));
        // Covers both halves of the pulse plus two spare frames, so the button is back at its
        // normal size for the last check.
        for (int f = 0; f < framesOf(2 * p.half) + 2; ++f) {
            frames(1);
            size.add(p.button->getScale());
        }
        // A target below 1 is a shrink, checked at the smallest size; the menu's 1.05 is a growth,
        // checked at the largest.
        EXPECT_NEAR(p.to < 1.f ? size.lo : size.hi, p.to * step->ratioMin, 1e-3f);
        EXPECT_NEAR(p.button->getScale(), step->ratioMin, 1e-3f);
        // Undo what the tap opened.
        if (p.button == step->menuButton) {
            tapNode(step->menuButton);
            wait(0.3);
        }
        // Longer than the 5.6 s the ingredients board stays up after the notes tap.
        wait(6.0);
    }
}

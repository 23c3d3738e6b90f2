// The step menu, the sound switch, Home, More games, Next, the notes icon and
// its ingredients board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameState.h"
#include "dough_fixture.h"
#include "engine/audio.h"
#include "engine/settings.h"

using namespace eng;

namespace {

// Taps the first pizza step's menu strip, Next and notes icon, then compares the step's state, the
// sounds and the screen switches with what each tap should cause. Most cases call reachTurn(1),
// clear the trace, tap, and move time on with wait or frames. Results come from two records: the
// trace, read by count and traced, and the audio engine's own call log, read by callsNamed. The
// sound-on-entry and debug cases build further scenes without running them and fetch the layer
// from each by name.
Pizza_Level1* layerOf(Scene* scene) { return dynamic_cast<Pizza_Level1*>(scene->getChildByName("Pizza_Level1")); }

// Counts over the whole log since the last Audio reset, so callers take a count beforehand and
// compare the difference.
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
        // The arguments are copied, so the result stays valid after the host's calls are cleared.
        std::vector<std::vector<std::string>> out;
        for (const HostCall& call : host->calls()) {
            if (call.method == "showMoreApps") out.push_back(call.args);
        }
        return out;
    }

    // The wait outlasts the pulse that keeps the strip's buttons disabled; without it the next tap
    // would land on a locked button.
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
    // The buttons show at once but stay disabled until the pulse ends, so a quick second tap
    // cannot fold the menu half way.
    EXPECT_FALSE(step->menuButton->isEnabled());
    EXPECT_FALSE(step->homeButton->isEnabled());
    EXPECT_FALSE(step->soundButton->isEnabled());

    // A second tap inside the pulse does nothing.
    tapNode(step->menuButton);
    EXPECT_TRUE(step->menuOpen);
    EXPECT_EQ(count("sound", "button.mp3"), 1);

    wait(0.2);
    // Open, Home rests at x 178 and the sound button at 288, 110 apart; folded, Home goes back to
    // 68, another 110 to the left.
    EXPECT_EQ(step->homeButton->getPosition(), step->s(178, 950));
    EXPECT_EQ(step->soundButton->getPosition(), step->s(288, 950));
    EXPECT_TRUE(step->menuButton->isEnabled());
    EXPECT_TRUE(step->homeButton->isEnabled());
    EXPECT_TRUE(step->soundButton->isEnabled());
    // The pulse has to end on the resting scale, or repeated taps would slowly change the button's
    // size.
    EXPECT_FLOAT_EQ(step->menuButton->getScale(), step->ratioMin);

    // menuOpen flips with the tap itself, while the buttons are hidden only once they have moved
    // back.
    tapNode(step->menuButton);
    EXPECT_FALSE(step->menuOpen);
    wait(0.25);
    EXPECT_EQ(step->homeButton->getPosition(), step->s(68, 950));
    EXPECT_FALSE(step->homeButton->isVisible());
    EXPECT_FALSE(step->soundButton->isVisible());
}

TEST_F(StepMenu, SoundCheckingOnEntry) {
    // Each row pairs the stored switch and the music state before entry with what entry must leave
    // behind. The effects volume is set to 0.5 first as a marker: it survives only in the row
    // where sound is on and music already plays, and the others overwrite it with 1 or 0.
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
    const Row rows[] = {
        {"on, no music", true, "", false, true, false, 1.f, "BT_Sound.png"},
        {"on, music playing", true, "Bg_Zendrika.mp3", false, false, false, 0.5f, "BT_Sound.png"},
        {"off, music playing", false, "Bg_Zendrika.mp3", false, false, true, 0.f, "BT_Mute.png"},
        {"off, no music", false, "", false, false, false, 0.f, "BT_Mute.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Audio& audio = Audio::instance();
        // Music and volume live in a shared instance, so each row clears what the row before left.
        audio.reset();
        audio.setEffectsVolume(0.5f);
        if (*row.musicBefore) audio.playMusic(row.musicBefore, true);
        Settings::instance().setBool(keys::kIsSound, row.stored);
        // Counted after the row's own playMusic call, so that only a call made by the layer shows
        // in the difference.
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
    // This third tap switches sound off again. Stopping the music while it is off leaves nothing
    // to resume, so the fourth tap has to start the track, the one extra playMusic call counted
    // below.
    tapNode(step->soundButton);
    audio.stopMusic();
    wait(0.5);
    tapNode(step->soundButton);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "Bg_Zendrika.mp3");
    EXPECT_EQ(callsNamed("playMusic"), plays + 1);
}

TEST_F(StepMenu, SilentStepStillMakesItsCalls) {
    reachTurn(1);
    openMenu();
    tapNode(step->soundButton);  // off
    ASSERT_FLOAT_EQ(Audio::instance().effectsVolume(), 0.f);
    clearTrace();
    dough::Playbook book = playbook();
    book.carry("flourBag", "flourProbe", "dropZone");
    wait(1.0);
    // Switching sound off only turns the volume to 0; the play call is still made and therefore
    // still traced.
    EXPECT_EQ(count("sound", "add_powder.mp3"), 1);
}

TEST_F(StepMenu, HomeStopsEffectsAndGoesToTheDishChooser) {
    reachTurn(1);
    openMenu();
    // Number 3 starts the looping add_powder.mp3, an effect that would play on into the next
    // screen if Home did not stop it.
    step->DelaySound(3);
    clearTrace();
    const long stops = callsNamed("stopAllEffects");
    tapNode(step->homeButton);
    EXPECT_EQ(callsNamed("stopAllEffects"), stops + 1);
    EXPECT_EQ(count("sound", "button.mp3"), 1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onLevelSelect"});
    EXPECT_FALSE(step->stepMenu->isEnabled());
}

TEST_F(StepMenu, MoreGamesOpensThePublisherPageUnlessTheBoardShows) {
    reachTurn(1);
    // Drops the calls the strip made on its own, so that the single link below comes from the tap.
    host->clearCalls();
    tapNode(step->moreGamesButton);
    const auto links = moreAppsCalls();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], std::vector<std::string>{config::kPublisherStoreUrl});

    host->clearCalls();
    clearTrace();
    step->ingredientsBoard->setVisible(true);
    // The handlers are called directly, so the test reaches their own check for a visible board
    // whatever a tap would hit.
    step->onMoreGame(step->moreGamesButton);
    step->onIngrediants(step->notesIcon);
    EXPECT_TRUE(moreAppsCalls().empty());
    EXPECT_EQ(count("sound", "button.mp3"), 0);
    // The notes handler must return before it switches input off, since no new board run would
    // follow to switch it on again.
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
    // At 60 frames a second 5.6 s is 336 frames, so the count has to come back as 334; the 7 s
    // limit leaves room to see a late close.
    const int shown = framesUntil([&] { return !step->ingredientsBoard->isVisible(); }, 7.0);
    // The board started with the release, two frames before the count.
    EXPECT_EQ(shown + 2, framesOf(5.6));
    EXPECT_TRUE(inputOn());
    // The sheet ends shrunk to nothing on the icon.
    EXPECT_FLOAT_EQ(step->ingredientsSheet->getScale(), 0.f);
    EXPECT_EQ(step->ingredientsSheet->getPosition(), step->notesIcon->getPosition());
    // From the notes icon the board opens no recipe card.
    frames(2);
    EXPECT_EQ(dialogAt(RecipeStep::kCardZ), nullptr);
}

TEST_F(StepMenu, NextButtonHiddenUntilCompletionUnlessDebug) {
    EXPECT_FALSE(step->nextButton->isVisible());
    EXPECT_FALSE(step->nextButton->isEnabled());

    // The flag is set before the layer is built because the step made by the fixture, built
    // without it, keeps its Next hidden. It is a global, so it is put back at the end.
    isDebug = true;
    Pizza_Level1* debugLayer = layerOf(Pizza_Level1::createScene());
    ASSERT_NE(debugLayer, nullptr);
    EXPECT_TRUE(debugLayer->nextButton->isVisible());
    EXPECT_TRUE(debugLayer->nextButton->isEnabled());
    isDebug = false;
}

TEST_F(StepMenu, NextLeavesAfterItsTapPulse) {
    reachTurn(1);
    // Number 15 completes this step, which brings up Next; the wait lets it appear before the tap.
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
    wait(1.0);
    // A second later there is still one switch, so the pulse does not fire its leave twice.
    EXPECT_EQ(traced("switch").size(), 1u);
}

TEST_F(StepMenu, NextWaitLeavesOnlyWithItsNumber) {
    // The wrong numbers go first on the same step, so a leave by one of them would show before the
    // right number is tried.
    for (int n : {0, 2, 15}) {
        step->Next_Wait(n);
        EXPECT_TRUE(traced("switch").empty()) << n;
    }
    step->Next_Wait(1);
    EXPECT_EQ(traced("switch"), std::vector<std::string>{"onPizza_Level2"});
}

// What one recipe step sets of the common step frame: its backdrop, banner,
// hands, recipe card, ingredients board, hint timing, sounds, particles and
// how it leaves. A step passes one of these to RecipeStep's constructor.
//
// A step states everything that is its own: backdrop, table rise, card and
// its page, board picture and guards, numbered tasks, sounds and how it
// leaves. Those default to "none" here, never to another step's values, so a
// field a step forgets does nothing rather than something of another step.
// The rest defaults to how the frame itself does it in every step that does
// not say otherwise (menu places, hand z-order, hint delay, banner shown).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/geometry.h"

namespace recipe {

enum class Banner {
    Show,  // AdmobHelper::showAd
    Hide,  // AdmobHelper::hideAd
};

enum class CardOpening {
    AfterBoard,  // the build step presents the ingredients board; DelayTask(1) at its end opens the card
    InBuild,     // the build step opens the card itself
    None,        // the step starts without a recipe card
};

enum class HandScaling {
    ByAxes,  // hands 0-5 at 0.7*(ratioX, ratioY), hand 6 at (ratioX, ratioY)
    ByMin,   // hands 0-5 at 0.7*ratioMin, hand 6 at ratioMin
};

// What a tap on Next does to the button itself before its tap pulse. In every
// case the locked menu keeps it from firing twice.
enum class NextPress {
    DisableButton,  // the Next button is disabled; its forever pulse runs on
    StopPulse,      // the button stays enabled; its forever pulse is stopped first
    KeepPulse,      // the button stays enabled and its forever pulse runs on
};

// A numbered effect of DelaySound.
struct SoundCue {
    int number = 0;
    std::string file;
    bool loop = false;
};

// Menu handlers that ignore taps while the ingredients board shows.
struct BoardGuards {
    bool moreGames = false;
    bool ingredients = false;
    bool home = false;
    bool next = false;
    bool sound = false;
};

// Where the step menu's buttons sit, on the design canvas (s() positions):
// Menu, Home and Sound on the left of the top row (Home and Sound slide out
// to homeX and soundX), More games on the right of it, Next below that.
struct MenuLayout {
    float rowY = 950.f;
    float leftX = 68.f;
    float homeX = 178.f;
    float soundX = 288.f;
    float rightX = 710.f;
    float nextY = 830.f;
};

// How Next_Wait leaves. `go` is the ScreenManager switch. A step without a
// number has no Next_Wait (its Next does something else, or nothing).
struct LeaveRule {
    std::optional<int> number;
    void (*go)() = nullptr;
    bool setsInterstitialCheck = false;  // adTypeIndex = kInterstitialCheck first
    std::optional<int> destination;      // loadingScreenTag written first
    bool locksInput = false;
};

struct StepParams {
    const char* name = "";

    // tableOffset = (ratioY - ratioMin) * tableFactor; no factor leaves it 0.
    std::optional<float> tableFactor;

    std::string backgroundPicture;
    eng::Vec2 backgroundAt{384, 512};
    std::string tablePicture;  // "" for none
    eng::Vec2 tableAt;
    // The table goes at s(tableAt) scaled (ratioX, ratioY) unless these say
    // m(tableAt) and / or the scale ratioMin.
    bool tableAtMin = false;
    bool tableScaledByMin = false;

    Banner banner = Banner::Show;
    bool adManage = false;
    bool loadsInterstitial = false;  // AdmobHelper::loadAdmob in the build step

    HandScaling hands = HandScaling::ByAxes;
    // Hands from this index on are full size, the ones before at 0.7.
    int firstFullSizeHand = 6;
    int handZ = 16;
    int hintHand = 1;  // the hand every hint uses

    CardOpening card = CardOpening::None;
    int cardPage = 0;
    // The DelayTask number that opens the card (the dialog of cardMode);
    // none: no number does.
    std::optional<int> cardTask;

    std::string boardPicture;
    BoardGuards guards;
    MenuLayout menu;

    float hintDelay = 0.3f;  // HandIndication: input returns this long after the call

    // The DelayTask number of completionTask; none: no number completes.
    std::optional<int> completionTask;
    NextPress nextPress = NextPress::DisableButton;
    LeaveRule leave;

    // Global z-order of the success burst and the winner stars (none: 0).
    std::optional<float> burstGlobalZ;
    std::optional<float> starsGlobalZ;

    // The soundBusy gate: how long a repeated effect blocks its restart.
    float soundGate = 0.f;

    // A tool let go off target stops all effects and plays the return sound.
    bool releaseSounds = true;

    // Every success burst is followed by a praise voice.
    bool burstPraises = false;

    // DelayParticle kinds the step's own stepParticle takes before the shared
    // ones (1 to 3) are tried; a kind outside 1 to 3 always goes there.
    std::vector<int> ownParticleKinds;

    // The step's own DelaySound numbers (1, 2 and 99 are common to all).
    std::vector<SoundCue> sounds;

    // Parts of the frame a scene built on it may go without (the serving
    // scene has no pointing hands, no notes icon or ingredients board and
    // ignores the back key).
    bool pointingHands = true;
    bool notesAndBoard = true;
    bool backKey = true;
    // The dialog mode the card opens (an AlertExtraMode); only the recipe
    // card writes the card page into LevelNumber.
    int cardMode = kStoryIntro;
};

}  // namespace recipe

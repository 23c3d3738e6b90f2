/*
 * Defines the game-wide globals with their values at library load, a reset that restores those
 * values, and the builders of numbered settings keys and poster file names. The starting values
 * are written twice, in the definitions and in the reset, so a change to one must be made in the
 * other.
 */
#include "app/GameState.h"

#include "app/GameConfig.h"

int FoodIndex = kDishPizza;
int LevelNumber = 0;
int indexScene = kTitleScene;
int loadingScreenTag = kDestLevelSelect;
int adTypeIndex = kNoInterstitialCheck;
int AlertIndexEx = kNoExtraPopup;
int AlertIndex = kNoPoster;
int RingIndex = kPopupIdle;
int index_Eat_Serve = kEatMode;
int indexCharachter = kCustomerBoy1;
int requestVideoItemIndex = 1;
std::atomic<bool> isAvail{false};
std::atomic<bool> IsBannerShow{false};
bool AdManage = false;
bool isDebug = false;
int deviceOrientation = 0;
int bannerAdLocation = 0;
// At 0.2 percent a tick, a full bar takes 500 ticks.
float loading_Rate = 0.2f;
int AccountNo = 1;
int BannerSec = 0;
int WhichGame = 0;
int BannerNo = 0;
const char* AppActivityClassName = config::kHostActivityClass;
const char* InternetClassName = config::kHostActivityClass;

// Touches only the globals; stored settings keep their values. The assignments are separate
// stores, so a host thread can write one of the atomic flags in between.
void resetGameState() {
    FoodIndex = kDishPizza;
    LevelNumber = 0;
    indexScene = kTitleScene;
    loadingScreenTag = kDestLevelSelect;
    adTypeIndex = kNoInterstitialCheck;
    AlertIndexEx = kNoExtraPopup;
    AlertIndex = kNoPoster;
    RingIndex = kPopupIdle;
    index_Eat_Serve = kEatMode;
    indexCharachter = kCustomerBoy1;
    requestVideoItemIndex = 1;
    isAvail = false;
    IsBannerShow = false;
    AdManage = false;
    isDebug = false;
    deviceOrientation = 0;
    bannerAdLocation = 0;
    loading_Rate = 0.2f;
    AccountNo = 1;
    BannerSec = 0;
    WhichGame = 0;
    BannerNo = 0;
    AppActivityClassName = config::kHostActivityClass;
    InternetClassName = config::kHostActivityClass;
}

namespace keys {

// For example, 7 gives "V4VC_PlayVideo7". Launch clears these keys and the rewarded-video native
// sets them, so both depend on this spelling.
std::string playVideo(int n) { return "V4VC_PlayVideo" + std::to_string(n); }

std::string webPosterLoaded(int n) { return "isWebPosterLoadedInCache" + std::to_string(n); }

std::string webPosterFile(int n) { return "webPoster" + std::to_string(n) + ".png"; }

}  // namespace keys

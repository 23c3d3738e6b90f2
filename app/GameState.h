// Game-wide state: the globals every scene reads and writes, the numbered
// codes they carry and the stored-settings keys. Everything that outlives one
// scene lives here; there is no game-state object.
//
// All of it is touched on the engine's main thread only, except `isAvail`
// and `IsBannerShow`, which the host's natives may write from a host thread
// and which are therefore atomic.
#pragma once

#include <atomic>
#include <string>

// ---- numbered codes ---------------------------------------------------------

enum AlertExtraMode : int {
    kNoExtraPopup = 0,
    kSocialPopup = 3,
    kStoryIntro = 31,
    kEatOrServeChoice = 32,
    kExitPrompt = 51,
    kVideoOffer = 52,
    kLoadingScreen = 199,
};

enum PosterMode : int { kNoPoster = 0, kPosterFromCache = 202 };

enum PopupSignal : int { kPopupIdle = 0, kPopupClosed = 20 };

enum DestinationCode : int {
    kDestLevelSelect = 0,
    kDestPizzaLevel1 = 11,
    kDestPizzaLevel2 = 12,
    kDestPizzaLevel3 = 13,
    kDestPizzaLevel4 = 14,
    kDestPizzaLevel5 = 15,
    kDestPizzaEatServe = 16,
    kDestTiramisuLevel1 = 21,
    kDestTiramisuLevel2 = 22,
    kDestTiramisuLevel3 = 23,
    kDestTiramisuLevel4 = 24,
    kDestTiramisuLevel5 = 25,
    kDestTiramisuLevel6 = 26,
    kDestAranciniLevel1 = 31,
    kDestAranciniLevel2 = 32,
    kDestAranciniLevel3 = 33,
    kDestAranciniLevel4 = 34,
    kDestAranciniLevel5 = 35,
    kDestAranciniLevel6 = 36,
};

enum Dish : int { kDishPizza = 1, kDishTiramisu = 2, kDishArancini = 3 };

enum EatServeMode : int { kEatMode = 1, kServeMode = 2 };

enum Customer : int { kCustomerBoy1 = 1, kCustomerGirl1 = 2, kCustomerBoy2 = 3, kCustomerGirl2 = 4 };

enum SceneKind : int { kTitleScene = 0, kOtherScene = 1 };

enum InterstitialCheck : int { kNoInterstitialCheck = 0, kInterstitialCheck = 1 };

enum ScreenOrientation : int { kLandscape = 1, kPortrait = 2 };

enum BannerLocation : int { kBannerTop = 1, kBannerBottom = 2 };

// ---- globals ------------------------------------------------------------------

extern int FoodIndex;              // Dish being made
extern int LevelNumber;            // recipe card page
extern int indexScene;             // SceneKind of the running screen
extern int loadingScreenTag;       // DestinationCode
extern int adTypeIndex;            // InterstitialCheck for the next loading screen
extern int AlertIndexEx;           // AlertExtraMode the next dialog builds
extern int AlertIndex;             // PosterMode
extern int RingIndex;              // PopupSignal
extern int index_Eat_Serve;        // EatServeMode
extern int indexCharachter;        // Customer
extern int requestVideoItemIndex;  // unlock key asked for by a rewarded video
extern std::atomic<bool> isAvail;       // host: an interstitial is ready
extern std::atomic<bool> IsBannerShow;  // host: no network banner, show house banners
extern bool AdManage;              // the running screen wants no banner at all
extern bool isDebug;
extern int deviceOrientation;      // ScreenOrientation (0 before the launch)
extern int bannerAdLocation;       // BannerLocation (0 before the launch)
extern float loading_Rate;         // percent per loading-bar tick
extern int AccountNo;              // house-banner art set, always 1
extern int BannerSec;              // strip ticks since the last banner turn
extern int WhichGame;              // banner rotation state
extern int BannerNo;               // house banner shown, 0 before the first turn
extern const char* AppActivityClassName;  // host activity, JNI form
extern const char* InternetClassName;     // same class, used by the online check

// Puts every global back to its value at library load (tests; the game never
// calls it).
void resetGameState();

// Anything but kLandscape counts as portrait, anything but kBannerTop as
// bottom (the globals hold 0 until the launch has run).
inline bool isLandscape() { return deviceOrientation == kLandscape; }
inline bool isBannerTop() { return bannerAdLocation == kBannerTop; }

// ---- stored-settings keys -------------------------------------------------------

namespace keys {
inline constexpr const char* kIsFirstTime = "isFirstTime";
inline constexpr const char* kIsSound = "isSound";
inline constexpr const char* kVideoAdd = "V4VC_VideoAdd";
inline constexpr const char* kIsScrollTimeLevel = "isScrollTime_Level";
inline constexpr const char* kGetPosterTurnIndex = "getPosterTurnIndex";
inline constexpr const char* kLastPosterWas = "lastPosterWas";
// "V4VC_PlayVideo%d", plain decimal, no leading zeros.
std::string playVideo(int n);
// "isWebPosterLoadedInCache%d".
std::string webPosterLoaded(int n);
// "webPoster%d.png" (a file in the writable directory).
std::string webPosterFile(int n);
}  // namespace keys

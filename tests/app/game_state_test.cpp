/*
 * Pins the game-wide globals, the numeric codes, the stored key names and a few small helpers to
 * fixed values. The table kIntGlobals drives the integer globals throughout: current() copies the
 * live values into a Values, expectLoadValues() compares such a copy with the table, and
 * scribbleOverEverything() spoils the originals. One copy, kSeenAtLoad, is taken during static
 * initialisation, so the load-value test gives the same answer whichever test runs first. The
 * tests use no fixture and share the process's globals, so a test that writes them has to call
 * resetGameState() itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "app/GameConfig.h"
#include "app/GameState.h"

namespace {

// The widths the host side and saved state rely on.
static_assert(std::is_same_v<decltype(FoodIndex), int> && sizeof(int) == 4);
static_assert(std::is_same_v<decltype(loading_Rate), float>);
// decltype gives the exact declared type, so this also fails if AdManage becomes atomic like
// isAvail and IsBannerShow, which current() reads through load().
static_assert(std::is_same_v<decltype(AdManage), bool> && sizeof(bool) == 1);
static_assert(std::atomic<bool>::is_always_lock_free, "host threads write the flags without locks");

// A row points at the live global instead of holding a copy, so the same table serves to read, to
// check and to overwrite. A new integer global needs only a row here to be covered by both the
// load test and the reset test.
struct IntGlobal {
    const char* name;
    int* global;
    int atLoad;
};

// Every integer global with its value at library load.
const IntGlobal kIntGlobals[] = {
    {"FoodIndex", &FoodIndex, 1},
    {"LevelNumber", &LevelNumber, 0},
    {"indexScene", &indexScene, 0},
    {"loadingScreenTag", &loadingScreenTag, 0},
    {"adTypeIndex", &adTypeIndex, 0},
    {"AlertIndexEx", &AlertIndexEx, 0},
    {"AlertIndex", &AlertIndex, 0},
    {"RingIndex", &RingIndex, 0},
    {"index_Eat_Serve", &index_Eat_Serve, 1},
    {"indexCharachter", &indexCharachter, 1},
    {"requestVideoItemIndex", &requestVideoItemIndex, 1},
    {"deviceOrientation", &deviceOrientation, 0},
    {"bannerAdLocation", &bannerAdLocation, 0},
    {"AccountNo", &AccountNo, 1},
    {"BannerSec", &BannerSec, 0},
    {"WhichGame", &WhichGame, 0},
    {"BannerNo", &BannerNo, 0},
};

// What the globals hold, all of them.
struct Values {
    std::vector<int> ints;  // in the order of kIntGlobals
    bool isAvail = false, IsBannerShow = false, AdManage = false, isDebug = false;
    float loadingRate = 0.f;
    std::string appActivity, internet;
};

// Pushes the integers in table order, so ints[i] belongs to kIntGlobals[i]; expectLoadValues()
// relies on that pairing. The result is a full copy, which later writes to the globals do not
// touch.
Values current() {
    Values v;
    for (const auto& g : kIntGlobals) v.ints.push_back(*g.global);
    v.isAvail = isAvail.load();
    v.IsBannerShow = IsBannerShow.load();
    v.AdManage = AdManage;
    v.isDebug = isDebug;
    v.loadingRate = loading_Rate;
    v.appActivity = AppActivityClassName;
    v.internet = InternetClassName;
    return v;
}

// Taken as the test program loads, before any test can change a global: the
// globals are constant-initialised, so they hold their load values before
// any dynamic initialiser runs, this one included.
const Values kSeenAtLoad = current();

void expectLoadValues(const Values& v) {
    // An ASSERT, because the loop below indexes the table with positions from v.ints: a longer
    // vector would read past the table's end. It leaves only this helper, not the calling test,
    // and needs the helper to return void.
    ASSERT_EQ(v.ints.size(), std::size(kIntGlobals));
    for (std::size_t i = 0; i < v.ints.size(); ++i) EXPECT_EQ(v.ints[i], kIntGlobals[i].atLoad) << kIntGlobals[i].name;
    EXPECT_FALSE(v.isAvail);
    EXPECT_FALSE(v.IsBannerShow);
    EXPECT_FALSE(v.AdManage);
    EXPECT_FALSE(v.isDebug);
    // The comparison is exact, and the f suffix matters: 0.2f is about 0.200000003, so it would
    // not equal the double 0.2.
    EXPECT_EQ(v.loadingRate, 0.2f);
    // Both class names start out as the same constant. The copies are std::string, so their text
    // is compared, not an address.
    EXPECT_EQ(v.appActivity, config::kHostActivityClass);
    EXPECT_EQ(v.internet, config::kHostActivityClass);
}

// Each value written here differs from the one at load: 77 where the table has 0 or 1, true where
// false is expected, 9.5 against 0.2. A global that the reset forgets therefore shows up as a
// failure; a new global needs a value here that keeps this difference.
void scribbleOverEverything() {
    for (const auto& g : kIntGlobals) *g.global = 77;
    isAvail = true;
    IsBannerShow = true;
    AdManage = true;
    isDebug = true;
    loading_Rate = 9.5f;
    AppActivityClassName = "other/Class";
    InternetClassName = "other/Class";
}

}  // namespace

// Checks the copy taken at load and not the live globals, which another test may have changed by
// now.
TEST(GameState, EveryGlobalHoldsItsValueOfLibraryLoad) { expectLoadValues(kSeenAtLoad); }

// Tests change the globals; the reset must bring back exactly the values of
// library load.
TEST(GameState, ResetRestoresEveryValueOfLibraryLoad) {
    // Without this step the test would pass even if resetGameState() did nothing, since the
    // globals may still hold their load values.
    scribbleOverEverything();
    resetGameState();
    expectLoadValues(current());
}

TEST(GameState, StoredKeyNamesUsePlainDecimal) {
    // std::function lets one table hold several formatting functions, each called with an int and
    // giving text. The cases run from one digit to two, so zero padding would be caught: 7 must
    // give a name ending in 7, not 07.
    struct Case {
        std::function<std::string(int)> format;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {keys::playVideo, 0, "V4VC_PlayVideo0"},
        {keys::playVideo, 7, "V4VC_PlayVideo7"},
        {keys::playVideo, 17, "V4VC_PlayVideo17"},
        {keys::playVideo, 40, "V4VC_PlayVideo40"},
        {keys::playVideo, 41, "V4VC_PlayVideo41"},
        {keys::webPosterLoaded, 0, "isWebPosterLoadedInCache0"},
        {keys::webPosterLoaded, 12, "isWebPosterLoadedInCache12"},
        {keys::webPosterFile, 3, "webPoster3.png"},
        {keys::webPosterFile, 10, "webPoster10.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.n), c.expected) << c.n;
}

// Every other test names the codes and keys; here they are pinned to the
// numbers and texts the host, the saved settings and the loading screen's
// destinations carry.
TEST(GameState, EveryCodeAndStoredKeyHasItsFixedValue) {
    struct Code {
        const char* name;
        int code;
        int value;
    };
    // The numbers are unique only within a group of codes: 31 is both kStoryIntro and
    // kDestAranciniLevel1, and 1 stands for a dish, a mode, a customer and more. Each row
    // therefore pairs a constant with its own literal, and renumbering a constant means changing
    // its row on purpose.
    const Code codes[] = {
        {"kNoExtraPopup", kNoExtraPopup, 0},
        {"kSocialPopup", kSocialPopup, 3},
        {"kStoryIntro", kStoryIntro, 31},
        {"kEatOrServeChoice", kEatOrServeChoice, 32},
        {"kExitPrompt", kExitPrompt, 51},
        {"kVideoOffer", kVideoOffer, 52},
        {"kLoadingScreen", kLoadingScreen, 199},
        {"kNoPoster", kNoPoster, 0},
        {"kPosterFromCache", kPosterFromCache, 202},
        {"kPopupIdle", kPopupIdle, 0},
        {"kPopupClosed", kPopupClosed, 20},
        {"kDestLevelSelect", kDestLevelSelect, 0},
        {"kDestPizzaLevel1", kDestPizzaLevel1, 11},
        {"kDestPizzaLevel2", kDestPizzaLevel2, 12},
        {"kDestPizzaLevel3", kDestPizzaLevel3, 13},
        {"kDestPizzaLevel4", kDestPizzaLevel4, 14},
        {"kDestPizzaLevel5", kDestPizzaLevel5, 15},
        {"kDestPizzaEatServe", kDestPizzaEatServe, 16},
        {"kDestTiramisuLevel1", kDestTiramisuLevel1, 21},
        {"kDestTiramisuLevel2", kDestTiramisuLevel2, 22},
        {"kDestTiramisuLevel3", kDestTiramisuLevel3, 23},
        {"kDestTiramisuLevel4", kDestTiramisuLevel4, 24},
        {"kDestTiramisuLevel5", kDestTiramisuLevel5, 25},
        {"kDestTiramisuLevel6", kDestTiramisuLevel6, 26},
        {"kDestAranciniLevel1", kDestAranciniLevel1, 31},
        {"kDestAranciniLevel2", kDestAranciniLevel2, 32},
        {"kDestAranciniLevel3", kDestAranciniLevel3, 33},
        {"kDestAranciniLevel4", kDestAranciniLevel4, 34},
        {"kDestAranciniLevel5", kDestAranciniLevel5, 35},
        {"kDestAranciniLevel6", kDestAranciniLevel6, 36},
        {"kDishPizza", kDishPizza, 1},
        {"kDishTiramisu", kDishTiramisu, 2},
        {"kDishArancini", kDishArancini, 3},
        {"kEatMode", kEatMode, 1},
        {"kServeMode", kServeMode, 2},
        {"kCustomerBoy1", kCustomerBoy1, 1},
        {"kCustomerGirl1", kCustomerGirl1, 2},
        {"kCustomerBoy2", kCustomerBoy2, 3},
        {"kCustomerGirl2", kCustomerGirl2, 4},
        {"kTitleScene", kTitleScene, 0},
        {"kOtherScene", kOtherScene, 1},
        {"kNoInterstitialCheck", kNoInterstitialCheck, 0},
        {"kInterstitialCheck", kInterstitialCheck, 1},
        {"kLandscape", kLandscape, 1},
        {"kPortrait", kPortrait, 2},
        {"kBannerTop", kBannerTop, 1},
        {"kBannerBottom", kBannerBottom, 2},
    };
    // The name goes into the message because a bare number would not tell which of several equal
    // codes failed.
    for (const Code& c : codes) EXPECT_EQ(c.code, c.value) << c.name;

    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(keys::kIsFirstTime, "isFirstTime");
    EXPECT_STREQ(keys::kIsSound, "isSound");
    EXPECT_STREQ(keys::kVideoAdd, "V4VC_VideoAdd");
    EXPECT_STREQ(keys::kIsScrollTimeLevel, "isScrollTime_Level");
    EXPECT_STREQ(keys::kGetPosterTurnIndex, "getPosterTurnIndex");
    EXPECT_STREQ(keys::kLastPosterWas, "lastPosterWas");
}

TEST(GameState, UnsetOrientationAndBannerLocationFallBackToPortraitAndBottom) {
    // Zero is the load value of both globals and must act like kPortrait and kBannerBottom. The
    // last two rows cross the settings, which shows that neither helper looks at the other's
    // global.
    struct Case {
        int orientation, location;
        bool landscape, top;
    };
    const Case cases[] = {
        {0, 0, false, false},
        {kLandscape, kBannerTop, true, true},
        {kPortrait, kBannerBottom, false, false},
        {kLandscape, kBannerBottom, true, false},
        {kPortrait, kBannerTop, false, true},
    };
    for (const auto& c : cases) {
        deviceOrientation = c.orientation;
        bannerAdLocation = c.location;
        EXPECT_EQ(isLandscape(), c.landscape) << c.orientation;
        EXPECT_EQ(isBannerTop(), c.top) << c.location;
    }
    // The loop leaves the globals at kPortrait and kBannerTop; this puts the load values back for
    // whatever test runs next.
    resetGameState();
}

// In JNI names a slash becomes an underscore and an underscore becomes _1, so a_b/C has to match
// a_1b_C. Plain a_b_C is refused because it would stand for a/b/C.
TEST(GameConfig, ActivityTokenIsTheMangledClassName) {
    EXPECT_TRUE(config::jniMangledEquals("com/morvant/zendrika/AppActivity", "com_morvant_zendrika_AppActivity"));
    EXPECT_TRUE(config::jniMangledEquals("a_b/C", "a_1b_C"));
    EXPECT_FALSE(config::jniMangledEquals("a_b/C", "a_b_C"));
    // One name is a prefix of the other here, and the next line has it the other way round: the
    // comparison must reach the end of both texts.
    EXPECT_FALSE(config::jniMangledEquals("com/x/App", "com_x_AppActivity"));
    EXPECT_FALSE(config::jniMangledEquals("com/x/AppActivity", "com_x_App"));
    // The activity's class name is kept in two spellings; this fails when one is changed without
    // the other.
    EXPECT_TRUE(config::jniMangledEquals(config::kHostActivityClass, config::kHostActivityJni));
}

// Configuration values of the host app: the host activity's class name (and
// the JNI export names formed from it), the ad identifiers, the store and web
// addresses and the window title.
//
// Every value can be replaced at build time with a -D definition of the macro
// below, e.g. -DGAME_AD_APP_ID='"my-app-id"'. The defaults are PLACEHOLDERS:
// none of them names a real account, store listing or page. A shipping build
// must override the ad identifiers and the addresses (and, if the host app
// lives in another package, the class names together with their tokens).
#pragma once

// ---- host classes ---------------------------------------------------------

// The host activity in JNI form (package parts separated by slashes).
#ifndef GAME_HOST_ACTIVITY_CLASS
#define GAME_HOST_ACTIVITY_CLASS "com/morvant/zendrika/AppActivity"
#endif
// The same class as a JNI-mangled token; the natives' export names are
// formed from it. Must match GAME_HOST_ACTIVITY_CLASS (checked below).
#ifndef GAME_HOST_ACTIVITY_JNI
#define GAME_HOST_ACTIVITY_JNI com_morvant_zendrika_AppActivity
#endif
// The app's own class whose native `endGame` ends the game, mangled.
#ifndef GAME_FEEDBACK_JNI
#define GAME_FEEDBACK_JNI com_morvant_zendrika_Feedback
#endif

#define GAME_JNI_PASTE_(cls, method) Java_##cls##_##method
#define GAME_JNI_NAME_(cls, method) GAME_JNI_PASTE_(cls, method)
// Export name of a native of the host activity:
//   GAME_ACTIVITY_NATIVE(myCppFunction) -> Java_com_morvant_zendrika_AppActivity_myCppFunction
#define GAME_ACTIVITY_NATIVE(method) GAME_JNI_NAME_(GAME_HOST_ACTIVITY_JNI, method)
#define GAME_FEEDBACK_NATIVE(method) GAME_JNI_NAME_(GAME_FEEDBACK_JNI, method)

#define GAME_STRINGIFY_(x) #x
#define GAME_STRINGIFY(x) GAME_STRINGIFY_(x)

// ---- ad network (placeholders) -------------------------------------------

#ifndef GAME_AD_APP_ID
#define GAME_AD_APP_ID "placeholder-ad-app-id"
#endif
#ifndef GAME_AD_UNIT_ID_1
#define GAME_AD_UNIT_ID_1 "placeholder-ad-unit-1"
#endif
#ifndef GAME_AD_UNIT_ID_2
#define GAME_AD_UNIT_ID_2 "placeholder-ad-unit-2"
#endif
#ifndef GAME_AD_UNIT_ID_3
#define GAME_AD_UNIT_ID_3 "placeholder-ad-unit-3"
#endif

// ---- store pages (placeholders) -------------------------------------------

// The publisher's store search page (every More-games button).
#ifndef GAME_PUBLISHER_STORE_URL
#define GAME_PUBLISHER_STORE_URL "https://store.example.com/search?q=publisher-placeholder"
#endif
// The game's own store page (every rate button).
#ifndef GAME_OWN_STORE_URL
#define GAME_OWN_STORE_URL "https://store.example.com/app/game-placeholder"
#endif
// The three sibling games of the house banners, banner 1 to 3.
#ifndef GAME_SIBLING_STORE_URL_1
#define GAME_SIBLING_STORE_URL_1 "https://store.example.com/app/sibling-1-placeholder"
#endif
#ifndef GAME_SIBLING_STORE_URL_2
#define GAME_SIBLING_STORE_URL_2 "https://store.example.com/app/sibling-2-placeholder"
#endif
#ifndef GAME_SIBLING_STORE_URL_3
#define GAME_SIBLING_STORE_URL_3 "https://store.example.com/app/sibling-3-placeholder"
#endif

// ---- social and privacy pages (placeholders) -----------------------------

#ifndef GAME_FACEBOOK_URL
#define GAME_FACEBOOK_URL "https://social-a.example.com/publisher-placeholder"
#endif
#ifndef GAME_TWITTER_URL
#define GAME_TWITTER_URL "https://social-b.example.com/publisher-placeholder"
#endif
// The video channel, with its subscribe query.
#ifndef GAME_YOUTUBE_URL
#define GAME_YOUTUBE_URL "https://video.example.com/channel/publisher-placeholder?sub_confirmation=1"
#endif
#ifndef GAME_PRIVACY_URL
#define GAME_PRIVACY_URL "https://publisher.example.com/privacy-placeholder"
#endif

// ---- window ---------------------------------------------------------------

#ifndef GAME_WINDOW_TITLE
#define GAME_WINDOW_TITLE "Zendrika Kitchen"
#endif

namespace config {

inline constexpr const char* kHostActivityClass = GAME_HOST_ACTIVITY_CLASS;
inline constexpr const char* kHostActivityJni = GAME_STRINGIFY(GAME_HOST_ACTIVITY_JNI);
inline constexpr const char* kFeedbackJni = GAME_STRINGIFY(GAME_FEEDBACK_JNI);

inline constexpr const char* kAdAppId = GAME_AD_APP_ID;
inline constexpr const char* kAdUnitId1 = GAME_AD_UNIT_ID_1;
inline constexpr const char* kAdUnitId2 = GAME_AD_UNIT_ID_2;
inline constexpr const char* kAdUnitId3 = GAME_AD_UNIT_ID_3;

inline constexpr const char* kPublisherStoreUrl = GAME_PUBLISHER_STORE_URL;
inline constexpr const char* kOwnStoreUrl = GAME_OWN_STORE_URL;
// Index 0 is banner 1.
inline constexpr const char* kSiblingStoreUrls[3] = {GAME_SIBLING_STORE_URL_1, GAME_SIBLING_STORE_URL_2,
                                                     GAME_SIBLING_STORE_URL_3};

inline constexpr const char* kFacebookUrl = GAME_FACEBOOK_URL;
inline constexpr const char* kTwitterUrl = GAME_TWITTER_URL;
inline constexpr const char* kYoutubeUrl = GAME_YOUTUBE_URL;
inline constexpr const char* kPrivacyUrl = GAME_PRIVACY_URL;

inline constexpr const char* kWindowTitle = GAME_WINDOW_TITLE;

// JNI short-name mangling of a class name in slash form: '/' -> '_',
// '_' -> "_1"; letters and digits stay. Used to keep the export names and the
// class name from drifting apart when one of them is overridden.
constexpr bool jniMangledEquals(const char* slashForm, const char* mangled) {
    const char* m = mangled;
    for (const char* c = slashForm; *c; ++c) {
        if (*c == '/') {
            if (*m++ != '_') return false;
        } else if (*c == '_') {
            if (*m++ != '_' || *m++ != '1') return false;
        } else {
            bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
            if (!plain || *m++ != *c) return false;
        }
    }
    return *m == '\0';
}

static_assert(jniMangledEquals(GAME_HOST_ACTIVITY_CLASS, GAME_STRINGIFY(GAME_HOST_ACTIVITY_JNI)),
              "GAME_HOST_ACTIVITY_JNI must be the JNI-mangled form of GAME_HOST_ACTIVITY_CLASS");

}  // namespace config

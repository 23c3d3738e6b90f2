// The native functions the Java host calls. The host may call them on any
// thread: the two flags are atomics, and everything that touches the settings
// store, the message box or the frame loop is handed to the main thread.
#include "app/Natives.h"

#include "app/AdmobHelper.h"
#include "app/GameState.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "engine/settings.h"

extern "C" {

// A rewarded video has been watched. The key follows requestVideoItemIndex as
// the main thread sees it when the task runs: that is the thread that writes
// the index, so reading it there is race-free.
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(myCppFunction)(JNIEnv*, jobject) {
    eng::director().postToMainThread([] {
        auto& settings = eng::Settings::instance();
        settings.setBool(keys::playVideo(requestVideoItemIndex), true);
        settings.setBool(keys::kVideoAdd, true);
    });
}

JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(myInternetMessage)(JNIEnv*, jobject) {
    eng::director().postToMainThread([] { eng::messageBox("", "No Ad to show"); });
}

JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(AvailAd)(JNIEnv*, jobject) { isAvail = true; }

JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(NotAvailAd)(JNIEnv*, jobject) { isAvail = false; }

JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(ShowBannerAd)(JNIEnv*, jobject) { IsBannerShow = false; }

JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(HideBannerAd)(JNIEnv*, jobject) { IsBannerShow = true; }

// Answered on the calling thread: the host link uses that thread's JNI
// environment, and nothing of the game's state is touched.
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(initGameViaNative)(JNIEnv*, jobject) {
    AdmobHelper::loadApp(config::kAdAppId, config::kAdUnitId1, config::kAdUnitId2, config::kAdUnitId3, "", "");
}

JNIEXPORT void JNICALL GAME_FEEDBACK_NATIVE(endGame)(JNIEnv*, jobject) {
    eng::director().postToMainThread([] { eng::director().end(); });
}

}  // extern "C"

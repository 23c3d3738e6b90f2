// The natives the Java host calls, exported under the JNI names formed from
// the host activity's class name (GameConfig.h). Declared here so that the
// tests and the runner can call them the way the host does.
#pragma once

#include <jni.h>

#include "app/GameConfig.h"

extern "C" {
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(myCppFunction)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(myInternetMessage)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(AvailAd)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(NotAvailAd)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(ShowBannerAd)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(HideBannerAd)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_ACTIVITY_NATIVE(initGameViaNative)(JNIEnv*, jobject);
JNIEXPORT void JNICALL GAME_FEEDBACK_NATIVE(endGame)(JNIEnv*, jobject);
}

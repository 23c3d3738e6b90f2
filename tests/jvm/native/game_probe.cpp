// Natives of gametest.GameProbe: the game's own state as the JVM tests see it.
#include <jni.h>

#include <string>

#include "app/AdmobHelper.h"
#include "app/GameState.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace {

// Copies the exact bytes of a Java array into a string, embedded zeros included. The copy belongs
// to the caller, so there is nothing to release.
std::string bytes(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    jsize n = env->GetArrayLength(array);
    std::string out(static_cast<std::size_t>(n), '\0');
    env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    // The exception stays pending and is thrown in Java once the native returns. The empty string
    // only gets the code there.
    if (env->ExceptionCheck()) return {};
    return out;
}

jboolean jbool(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_isAvail(JNIEnv*, jclass) { return jbool(isAvail); }

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_isBannerShow(JNIEnv*, jclass) { return jbool(IsBannerShow); }

JNIEXPORT void JNICALL Java_gametest_GameProbe_setRequestVideoItemIndex(JNIEnv*, jclass, jint index) {
    requestVideoItemIndex = index;
}

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_getBool(JNIEnv* env, jclass, jbyteArray key) {
    // A key that was never stored also reads as false; hasKey tells the two apart.
    return jbool(eng::Settings::instance().getBool(bytes(env, key)));
}

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_hasKey(JNIEnv* env, jclass, jbyteArray key) {
    return jbool(eng::Settings::instance().has(bytes(env, key)));
}

JNIEXPORT void JNICALL Java_gametest_GameProbe_runMainThreadTasks(JNIEnv*, jclass) {
    eng::director().runMainThreadTasks();
}

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_isEnded(JNIEnv*, jclass) { return jbool(eng::director().isEnded()); }

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_launch(JNIEnv*, jclass) { return jbool(eng::launchApplication()); }

JNIEXPORT void JNICALL Java_gametest_GameProbe_runFrames(JNIEnv*, jclass, jint frames) {
    // Runs the frames one after another on the calling thread and returns when they are done. Zero
    // or a negative count runs none.
    for (jint i = 0; i < frames; ++i) eng::director().runFrame();
}

JNIEXPORT jstring JNICALL Java_gametest_GameProbe_runningSceneName(JNIEnv* env, jclass) {
    eng::Scene* scene = eng::director().getRunningScene();
    // With no running scene Java gets an empty string, not null. NewStringUTF copies the
    // characters, so the name has to live only until the call returns.
    return env->NewStringUTF(scene ? scene->getName().c_str() : "");
}

JNIEXPORT void JNICALL Java_gametest_GameProbe_callEveryWrapper(JNIEnv*, jclass) {
    // Answers are dropped here, since the calls themselves are the point. The native below returns
    // the one from isInternetConnected.
    AdmobHelper::hideAd();
    AdmobHelper::showAd();
    AdmobHelper::isAvailAd();
    AdmobHelper::loadAdmob();
    AdmobHelper::setValueForCheckScreen("closeApp");
    AdmobHelper::showMoreApps("https://store.example.com/x");
    AdmobHelper::loadApp("a", "b", "c", "d", "", "");
    AdmobHelper::ShareImageJNI();
    AdmobHelper::loadAdcolony_Reward();
    AdmobHelper::isInternetConnected();
}

JNIEXPORT jboolean JNICALL Java_gametest_GameProbe_isInternetConnected(JNIEnv*, jclass) {
    return jbool(AdmobHelper::isInternetConnected());
}

}  // extern "C"

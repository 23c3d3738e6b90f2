// Natives of enginetest.Probe: the Java tests call the engine's services
// through these and read back what the engine recorded.
#include <jni.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace {

// Java strings cross as UTF-8 byte arrays, so the exact bytes (even
// malformed ones) reach the engine.
std::string bytesToString(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return {};
    jsize n = env->GetArrayLength(bytes);
    std::string out(static_cast<std::size_t>(n), '\0');
    env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(out.data()));
    if (env->ExceptionCheck()) return {};
    return out;
}

std::vector<std::string> byteArrays(JNIEnv* env, jobjectArray arrays) {
    std::vector<std::string> out;
    if (!arrays) return out;
    jsize n = env->GetArrayLength(arrays);
    for (jsize i = 0; i < n; ++i) {
        auto item = static_cast<jbyteArray>(env->GetObjectArrayElement(arrays, i));
        if (env->ExceptionCheck()) return out;
        out.push_back(bytesToString(env, item));
        env->DeleteLocalRef(item);
    }
    return out;
}

std::string text(JNIEnv* env, jbyteArray bytes) {
    return bytesToString(env, bytes);
}

jbyteArray toBytes(JNIEnv* env, const std::string& s) {
    jbyteArray out = env->NewByteArray(jsize(s.size()));
    if (env->ExceptionCheck() || !out) return nullptr;
    env->SetByteArrayRegion(out, 0, jsize(s.size()), reinterpret_cast<const jbyte*>(s.data()));
    if (env->ExceptionCheck()) return nullptr;
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_enginetest_Probe_loadHookRuns(JNIEnv*, jclass) {
    return eng::engineLoadCount();
}

JNIEXPORT jboolean JNICALL Java_enginetest_Probe_jniLinkInstalled(JNIEnv*, jclass) {
    return eng::isJniLinkInstalled() ? JNI_TRUE : JNI_FALSE;
}

// Whether JNI_OnLoad is the one exported by the game's library.
JNIEXPORT jboolean JNICALL Java_enginetest_Probe_gameExportsLoadHook(JNIEnv* env, jclass, jbyteArray libPath) {
    void* lib = dlopen(text(env, libPath).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return JNI_FALSE;
    bool found = dlsym(lib, "JNI_OnLoad") != nullptr;
    dlclose(lib);
    return found ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_enginetest_Probe_hasMethod(JNIEnv* env, jclass, jbyteArray cls, jbyteArray method,
                                                           jbyteArray sig) {
    return eng::hostLink().hasStaticMethod(text(env, cls), text(env, method), text(env, sig)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_enginetest_Probe_callVoid(JNIEnv* env, jclass, jbyteArray cls, jbyteArray method,
                                                          jbyteArray sig, jobjectArray args) {
    bool made =
        eng::hostLink().callStaticVoid(text(env, cls), text(env, method), text(env, sig), byteArrays(env, args));
    return made ? JNI_TRUE : JNI_FALSE;
}

// -1 missing, 0 false, 1 true.
JNIEXPORT jint JNICALL Java_enginetest_Probe_callBool(JNIEnv* env, jclass, jbyteArray cls, jbyteArray method,
                                                      jbyteArray sig) {
    std::optional<bool> answer = eng::hostLink().callStaticBool(text(env, cls), text(env, method), text(env, sig));
    return answer ? (*answer ? 1 : 0) : -1;
}

// The same call made from a thread the JVM has never seen: the link has to
// attach it (and detach it when it ends).
JNIEXPORT jboolean JNICALL Java_enginetest_Probe_callVoidFromNativeThread(JNIEnv* env, jclass, jbyteArray cls,
                                                                          jbyteArray method, jbyteArray sig,
                                                                          jobjectArray args) {
    std::string c = text(env, cls), m = text(env, method), s = text(env, sig);
    std::vector<std::string> a = byteArrays(env, args);
    bool made = false;
    std::thread worker([&] { made = eng::hostLink().callStaticVoid(c, m, s, a); });
    worker.join();
    return made ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_enginetest_Probe_callBoolFromNativeThread(JNIEnv* env, jclass, jbyteArray cls,
                                                                      jbyteArray method, jbyteArray sig) {
    std::string c = text(env, cls), m = text(env, method), s = text(env, sig);
    int result = -1;
    std::thread worker([&] {
        std::optional<bool> answer = eng::hostLink().callStaticBool(c, m, s);
        result = answer ? (*answer ? 1 : 0) : -1;
    });
    worker.join();
    return result;
}

JNIEXPORT void JNICALL Java_enginetest_Probe_setWritablePath(JNIEnv* env, jclass, jbyteArray dir) {
    eng::Files::instance().setWritablePath(text(env, dir));
}

JNIEXPORT void JNICALL Java_enginetest_Probe_setInt(JNIEnv* env, jclass, jbyteArray key, jint value) {
    eng::Settings::instance().setInt(text(env, key), value);
}

JNIEXPORT jint JNICALL Java_enginetest_Probe_getInt(JNIEnv* env, jclass, jbyteArray key) {
    return eng::Settings::instance().getInt(text(env, key), -1);
}

JNIEXPORT void JNICALL Java_enginetest_Probe_restartSettings(JNIEnv*, jclass) {
    eng::Settings::instance().resetInMemory();
}

// Details of every trace event of one kind, as UTF-8 byte arrays.
JNIEXPORT jobjectArray JNICALL Java_enginetest_Probe_traced(JNIEnv* env, jclass, jbyteArray kind) {
    std::vector<std::string> details = eng::trace::of(text(env, kind));
    jclass byteArrayClass = env->FindClass("[B");
    if (env->ExceptionCheck() || !byteArrayClass) return nullptr;
    jobjectArray out = env->NewObjectArray(jsize(details.size()), byteArrayClass, nullptr);
    env->DeleteLocalRef(byteArrayClass);
    if (env->ExceptionCheck() || !out) return nullptr;
    for (std::size_t i = 0; i < details.size(); ++i) {
        jbyteArray item = toBytes(env, details[i]);
        if (!item) return nullptr;
        env->SetObjectArrayElement(out, jsize(i), item);
        if (env->ExceptionCheck()) return nullptr;
        env->DeleteLocalRef(item);
    }
    return out;
}

JNIEXPORT void JNICALL Java_enginetest_Probe_clearTrace(JNIEnv*, jclass) {
    eng::trace::clear();
}

}  // extern "C"

// Without a load hook of its own, the JVM's lookup of JNI_OnLoad in this
// library would find the game library's one (a dependency) and run the
// engine's load hook a second time.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    return JNI_VERSION_1_6;
}

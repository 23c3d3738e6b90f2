// The host link over JNI, and the library's load hook for the JVM.
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/host_link.h"
#include "engine/log.h"

namespace eng {

namespace {

JavaVM* g_vm = nullptr;
std::atomic<bool> g_installed{false};
// The class loader of the thread that loaded the library. Threads the engine
// attaches itself only see the system class loader through FindClass, which
// may not know the host's classes.
jobject g_loader = nullptr;
jmethodID g_loadClass = nullptr;

// Threads that the link attached to the JVM are detached when they end.
struct Attachment {
    bool attached = false;
    ~Attachment() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

JNIEnv* envForThisThread() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) return nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log("host: cannot attach this thread to the JVM");
        return nullptr;
    }
    t_attachment.attached = true;
    return env;
}

// UTF-8 to UTF-16. JNI's NewStringUTF takes "modified" UTF-8 (no 4-byte
// sequences, no raw NUL) and misbehaves on anything else; converting here
// makes every UTF-8 text safe, malformed bytes becoming U+FFFD.
std::vector<jchar> utf16(const std::string& text) {
    std::vector<jchar> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            std::size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::uint32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            std::size_t k = 1;
            for (; k < need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (p[i + k] & 0x3F);
            bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
            if (k == need && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = need;
            } else {
                len = k;  // skip the broken sequence as one replacement
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(jchar(0xD800 + (cp >> 10)));
            out.push_back(jchar(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(jchar(cp));
        }
        i += len;
    }
    return out;
}

std::string replaced(std::string s, char from, char to) {
    for (char& c : s) {
        if (c == from) c = to;
    }
    return s;
}

// Clears a pending exception; true when there was one. Called after every
// JNI call that can throw, also when its result already tells success: the
// JVM's own checks insist on it.
bool cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass findClass(JNIEnv* env, const std::string& cls) {
    jclass found = env->FindClass(replaced(cls, '.', '/').c_str());
    if (!cleared(env) && found) return found;
    if (!g_loader || !g_loadClass) return nullptr;
    jstring name = env->NewStringUTF(replaced(cls, '/', '.').c_str());
    if (cleared(env) || !name) return nullptr;
    jobject k = env->CallObjectMethod(g_loader, g_loadClass, name);
    bool threw = cleared(env);
    env->DeleteLocalRef(name);
    if (threw) {
        if (k) env->DeleteLocalRef(k);
        return nullptr;
    }
    return static_cast<jclass>(k);
}

// A class and static method resolved on the calling thread; releases the
// class reference when done.
struct Resolved {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
    Resolved() = default;
    Resolved(const Resolved&) = delete;
    Resolved& operator=(const Resolved&) = delete;
    ~Resolved() {
        if (env && cls) env->DeleteLocalRef(cls);
    }
    explicit operator bool() const { return method != nullptr; }
};

void resolve(Resolved& r, const std::string& cls, const std::string& method, const std::string& sig) {
    r.env = envForThisThread();
    if (!r.env) return;
    r.cls = findClass(r.env, cls);
    if (!r.cls) return;
    r.method = r.env->GetStaticMethodID(r.cls, method.c_str(), sig.c_str());
    if (cleared(r.env)) r.method = nullptr;  // NoSuchMethodError: skipped silently
}

// A host method that threw: its failure is the host's, the game goes on.
// The exception is logged as its toString().
void clearThrown(JNIEnv* env, const std::string& method) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return;
    env->ExceptionClear();
    std::string what = "an exception";
    jclass objectClass = env->FindClass("java/lang/Object");
    if (!cleared(env) && objectClass) {
        jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
        if (!cleared(env) && toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (!cleared(env) && text) {
                const char* chars = env->GetStringUTFChars(text, nullptr);
                if (!cleared(env) && chars) {
                    what = chars;
                    env->ReleaseStringUTFChars(text, chars);
                }
                env->DeleteLocalRef(text);
            }
        }
        env->DeleteLocalRef(objectClass);
    }
    env->DeleteLocalRef(thrown);
    log("host: %s threw %s", method.c_str(), what.c_str());
}

class JniHostLink : public HostLink {
public:
    bool hasStaticMethod(const std::string& cls, const std::string& method, const std::string& sig) override {
        Resolved r;
        resolve(r, cls, method, sig);
        return bool(r);
    }

    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                        const std::vector<std::string>& args) override {
        // Calling through the wrong return type is undefined in JNI.
        if (!signatureReturns(sig, 'V')) {
            log("host: %s %s is not a void method", method.c_str(), sig.c_str());
            return false;
        }
        Resolved r;
        resolve(r, cls, method, sig);
        if (!r) return false;
        JNIEnv* env = r.env;
        std::vector<jvalue> values(args.size());
        std::vector<jstring> strings;
        bool ok = true;
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::vector<jchar> chars = utf16(args[i]);
            jstring s = env->NewString(chars.data(), jsize(chars.size()));
            if (cleared(env) || !s) {
                ok = false;
                break;
            }
            strings.push_back(s);
            values[i].l = s;
        }
        if (ok) {
            trace::emit("host", formatHostCall(method, args));
            env->CallStaticVoidMethodA(r.cls, r.method, values.data());
            clearThrown(env, method);
        }
        for (jstring s : strings) env->DeleteLocalRef(s);
        return ok;
    }

    std::optional<bool> callStaticBool(const std::string& cls, const std::string& method,
                                       const std::string& sig) override {
        if (!signatureReturns(sig, 'Z')) {
            log("host: %s %s is not a boolean method", method.c_str(), sig.c_str());
            return std::nullopt;
        }
        Resolved r;
        resolve(r, cls, method, sig);
        if (!r) return std::nullopt;
        trace::emit("host", formatHostCall(method, {}));
        jboolean answer = r.env->CallStaticBooleanMethod(r.cls, r.method);
        if (r.env->ExceptionCheck()) {
            clearThrown(r.env, method);
            return false;
        }
        return answer == JNI_TRUE;
    }
};

void rememberClassLoader(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (cleared(env) || !threadClass) return;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!cleared(env) && loaderClass) {
        jmethodID currentThread = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        if (cleared(env)) currentThread = nullptr;
        jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        if (cleared(env)) getLoader = nullptr;
        jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (cleared(env)) loadClass = nullptr;
        if (currentThread && getLoader && loadClass) {
            jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
            if (cleared(env)) thread = nullptr;
            jobject loader = thread ? env->CallObjectMethod(thread, getLoader) : nullptr;
            if (cleared(env)) loader = nullptr;
            if (loader) {
                g_loader = env->NewGlobalRef(loader);
                g_loadClass = loadClass;
                env->DeleteLocalRef(loader);
            }
            if (thread) env->DeleteLocalRef(thread);
        }
        env->DeleteLocalRef(loaderClass);
    }
    env->DeleteLocalRef(threadClass);
}

}  // namespace

bool isJniLinkInstalled() {
    return g_installed.load();
}

}  // namespace eng

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::g_vm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    eng::rememberClassLoader(env);
    eng::setHostLink(std::make_unique<eng::JniHostLink>());
    eng::g_installed = true;
    eng::engineLoad();
    return JNI_VERSION_1_6;
}

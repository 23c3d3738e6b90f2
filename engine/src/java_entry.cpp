// The Java entry: the natives of com.morvant.zendrika.engine.NativeGame, the
// backend a phone's activity drives from two threads. Its render thread
// creates the surface and draws every frame; its UI thread (or any other)
// hands over touches, the back key and the life cycle, which wait in a queue
// until the render thread takes them at the start of its next frame, so that
// the game itself only ever runs on the render thread.
//
// The start is the runner's: writable folder, asset source, the screen at
// the surface's size, the renderer drawing every frame, the launch; the
// frames run on the fixed clock the game sets (one frame interval per
// drawFrame). Touch positions are surface pixels from the top-left, which
// are the game's view points because the game's screen is the surface's size.
//
// Every native refuses wrong use with a Java exception and changes nothing;
// no C++ exception crosses into the JVM.
#include <jni.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "straight_rgba.h"

namespace eng {

namespace {

// A side longer than any screen's; keeps width * height * 4 far inside jlong
// and the screen buffer allocatable.
constexpr int kMaxSide = 16384;
// More fingers than a touch screen reports in one event.
constexpr std::size_t kMaxFingers = 32;
// Input events waiting for the render thread. A render thread that stopped
// drawing (the activity in the background) must not let a busy UI thread
// grow the queue without end; past this the newest events are dropped.
constexpr std::size_t kMaxQueued = 65536;

struct Input {
    enum class Kind { Touch, Back, Pause, Resume };
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    std::vector<std::pair<int, Vec2>> points;
};

struct Surface {
    int width = 0, height = 0;
};

class JavaEntry {
public:
    static JavaEntry& instance() {
        static JavaEntry* entry = new JavaEntry;
        return *entry;
    }

    // Render-thread calls (surfaceCreated, drawFrame) hold this, so that a
    // host calling them from two threads gets them one after the other.
    std::mutex render;
    bool launched = false;
    bool launchFailed = false;
    Surface surface;
    std::string writable, assets;

    // Returns false when the queue is full (the event is dropped).
    bool enqueue(Input input) {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() >= kMaxQueued) {
            if (!overflowLogged_) log("java: input queue full (%zu events): newer input dropped", kMaxQueued);
            overflowLogged_ = true;
            return false;
        }
        queue_.push_back(std::move(input));
        return true;
    }

    std::vector<Input> takeQueue() {
        std::lock_guard lock(queueMutex_);
        std::vector<Input> out;
        out.swap(queue_);
        overflowLogged_ = false;
        return out;
    }

private:
    std::mutex queueMutex_;
    std::vector<Input> queue_;
    bool overflowLogged_ = false;
};

// ---- JNI helpers ------------------------------------------------------------

void throwJava(JNIEnv* env, const char* cls, const std::string& message) {
    if (env->ExceptionCheck()) return;  // the first failure is the one to report
    jclass c = env->FindClass(cls);
    if (!c) return;  // FindClass left its own error pending
    env->ThrowNew(c, message.c_str());
    env->DeleteLocalRef(c);
}

void illegalArgument(JNIEnv* env, const std::string& message) {
    throwJava(env, "java/lang/IllegalArgumentException", message);
}

void illegalState(JNIEnv* env, const std::string& message) {
    throwJava(env, "java/lang/IllegalStateException", message);
}

void nullArgument(JNIEnv* env, const std::string& what) {
    throwJava(env, "java/lang/NullPointerException", what + " is null");
}

// Runs a native's body; a C++ exception becomes a Java one instead of
// unwinding through the JVM's frames.
template <typename Body>
void guarded(JNIEnv* env, const char* native, Body&& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        log("java: %s: out of memory", native);
        throwJava(env, "java/lang/OutOfMemoryError", std::string(native) + ": out of memory");
    } catch (const std::exception& e) {
        log("java: %s failed: %s", native, e.what());
        throwJava(env, "java/lang/RuntimeException", std::string(native) + " failed: " + e.what());
    } catch (...) {
        log("java: %s failed", native);
        throwJava(env, "java/lang/RuntimeException", std::string(native) + " failed");
    }
}

// A Java string as UTF-8. JNI's own UTF-8 is the "modified" form (characters
// outside the basic plane as two three-byte halves), which is not what the
// file system expects; unpaired halves become U+FFFD.
std::string utf8(JNIEnv* env, jstring s) {
    const jsize n = env->GetStringLength(s);
    std::vector<jchar> units(static_cast<std::size_t>(n));
    env->GetStringRegion(s, 0, n, units.data());
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Whether the buffer refuses writes. False also when the question could not
// be asked (an exception is then pending). Called with the render lock held.
bool isReadOnly(JNIEnv* env, jobject buffer) {
    // java.nio.Buffer is a boot class, never unloaded: its method id stays valid.
    static jmethodID method = nullptr;
    if (!method) {
        jclass cls = env->FindClass("java/nio/Buffer");
        if (!cls) return false;
        method = env->GetMethodID(cls, "isReadOnly", "()Z");
        env->DeleteLocalRef(cls);
        if (!method) return false;
    }
    jboolean readOnly = env->CallBooleanMethod(buffer, method);
    return !env->ExceptionCheck() && readOnly == JNI_TRUE;
}

// ---- the render thread's side -------------------------------------------------

void launch(JNIEnv* env, JavaEntry& e, Surface size, const std::string& writable, const std::string& assets) {
    if (e.launchFailed) {
        illegalState(env, "surfaceCreated: the game failed to launch before");
        return;
    }
    if (writable.empty()) {
        illegalArgument(env, "surfaceCreated: writableDir is empty");
        return;
    }
    std::error_code ec;
    if (!assets.empty() && !std::filesystem::exists(assets, ec)) {
        illegalArgument(env, "surfaceCreated: assets " + assets + " do not exist");
        return;
    }
    if (!Application::current()) {
        illegalState(env, "surfaceCreated: the load hook created no application (no game linked)");
        return;
    }
    Files& files = Files::instance();
    files.setWritablePath(writable);
    if (!std::filesystem::is_directory(writable, ec)) {
        illegalArgument(env, "surfaceCreated: writable directory " + writable + " cannot be created");
        return;
    }
    files.setAssetPaths(assets.empty() ? std::vector<std::string>{} : std::vector<std::string>{assets});
    log("java: surface %dx%d, writable %s, assets %s", size.width, size.height, writable.c_str(),
        assets.empty() ? "(none: placeholders)" : assets.c_str());

    Director& director = eng::director();
    const Size visible{float(size.width), float(size.height)};
    director.setVisibleSize(visible);
    auto view = std::make_unique<View>();
    view->title = "surface";
    view->frameSize = visible;
    director.setView(std::move(view));
    // The phone shows every frame, so every frame is drawn.
    Renderer::instance().attachToDirector(true);

    e.surface = size;
    e.writable = writable;
    e.assets = assets;
    if (!launchApplication()) {
        e.launchFailed = true;
        illegalState(env, "surfaceCreated: the game's launch failed");
        return;
    }
    e.launched = true;
}

void resize(JavaEntry& e, Surface size, const std::string& writable, const std::string& assets) {
    if (writable != e.writable || assets != e.assets)
        log("java: a new surface keeps the launch's folders (writable %s, assets %s)", e.writable.c_str(),
            e.assets.c_str());
    if (size.width == e.surface.width && size.height == e.surface.height) return;
    log("java: surface resized from %dx%d to %dx%d", e.surface.width, e.surface.height, size.width, size.height);
    e.surface = size;
    const Size visible{float(size.width), float(size.height)};
    Director& director = eng::director();
    director.setVisibleSize(visible);
    if (View* view = director.getView()) view->frameSize = visible;
}

void apply(const Input& in) {
    EventDispatcher& d = director().dispatcher();
    switch (in.kind) {
        case Input::Kind::Touch:
            switch (in.phase) {
                case TouchPhase::Began: d.touchesBegan(in.points); break;
                case TouchPhase::Moved: d.touchesMoved(in.points); break;
                case TouchPhase::Ended: d.touchesEnded(in.points); break;
                case TouchPhase::Cancelled: d.touchesCancelled(in.points); break;
            }
            break;
        case Input::Kind::Back: d.keyReleased(kKeyBack); break;
        case Input::Kind::Pause: enterBackground(); break;
        case Input::Kind::Resume: enterForeground(); break;
    }
}

// The screen's premultiplied 0xAARRGGBB words as the runner's screenshot has
// them: straight RGBA bytes, opaque.
void copyFrame(const Renderer::ScreenPixels& px, std::uint8_t* out) {
    unpremultiply(px.data, std::size_t(px.width) * std::size_t(px.height), out, StraightAlpha::Opaque);
}

jboolean drawFrame(JNIEnv* env, jobject rgba) {
    JavaEntry& e = JavaEntry::instance();
    std::lock_guard lock(e.render);
    if (!e.launched) {
        illegalState(env, "drawFrame before surfaceCreated");
        return JNI_FALSE;
    }
    std::uint8_t* out = nullptr;
    if (rgba) {
        out = static_cast<std::uint8_t*>(env->GetDirectBufferAddress(rgba));
        const jlong capacity = env->GetDirectBufferCapacity(rgba);
        if (env->ExceptionCheck()) return JNI_FALSE;
        if (!out || capacity < 0) {
            illegalArgument(env, "drawFrame: the buffer is not a direct buffer");
            return JNI_FALSE;
        }
        const jlong wanted = jlong(e.surface.width) * e.surface.height * 4;
        if (capacity != wanted) {
            illegalArgument(env, "drawFrame: the buffer holds " + std::to_string(capacity) + " bytes, the frame " +
                                     std::to_string(wanted));
            return JNI_FALSE;
        }
        if (isReadOnly(env, rgba)) {
            illegalArgument(env, "drawFrame: the buffer is read-only");
            return JNI_FALSE;
        }
        if (env->ExceptionCheck()) return JNI_FALSE;
    }

    for (const Input& in : e.takeQueue()) apply(in);
    Director& director = eng::director();
    const std::uint64_t before = director.frameCount();
    director.runFrame();
    // A stopped clock (the background) or an ended game draws nothing.
    const bool drawn = director.frameCount() != before;
    const bool changed = drawn && !Renderer::instance().changedRows().empty();

    if (out) {
        const Renderer::ScreenPixels px = Renderer::instance().screenPixels();
        if (px.data && px.width == e.surface.width && px.height == e.surface.height)
            copyFrame(px, out);
        else
            log("java: the screen is %dx%d, not the surface's %dx%d: frame not copied", px.width, px.height,
                e.surface.width, e.surface.height);
    }
    return changed ? JNI_TRUE : JNI_FALSE;
}

// ---- any thread's side ------------------------------------------------------------

void queueTouch(JNIEnv* env, jint action, jintArray ids, jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) {
        nullArgument(env, !ids ? "touch: ids" : !xs ? "touch: xs" : "touch: ys");
        return;
    }
    if (action < 0 || action > 3) {
        illegalArgument(env, "touch: action " + std::to_string(action) + " is none of 0-3");
        return;
    }
    const jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) {
        illegalArgument(env, "touch: ids, xs and ys differ in length");
        return;
    }
    if (n == 0 || std::size_t(n) > kMaxFingers) {
        illegalArgument(env, "touch: " + std::to_string(n) + " fingers (1 to " + std::to_string(kMaxFingers) + ")");
        return;
    }
    std::vector<jint> id(static_cast<std::size_t>(n));
    std::vector<jfloat> x(id.size()), y(id.size());
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    if (env->ExceptionCheck()) return;

    Input in;
    in.kind = Input::Kind::Touch;
    static constexpr TouchPhase kPhases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                             TouchPhase::Cancelled};
    in.phase = kPhases[action];
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            illegalArgument(env, "touch: finger " + std::to_string(id[i]) + " is at no finite point");
            return;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (id[j] == id[i]) {
                illegalArgument(env, "touch: finger " + std::to_string(id[i]) + " twice in one event");
                return;
            }
        }
        in.points.emplace_back(int(id[i]), Vec2{x[i], y[i]});
    }
    JavaEntry::instance().enqueue(std::move(in));
}

void queue(Input::Kind kind) {
    Input in;
    in.kind = kind;
    JavaEntry::instance().enqueue(std::move(in));
}

}  // namespace

}  // namespace eng

extern "C" {

JNIEXPORT void JNICALL Java_com_morvant_zendrika_engine_NativeGame_surfaceCreated(JNIEnv* env, jclass, jint width,
                                                                                  jint height, jstring writableDir,
                                                                                  jstring assetsDir) {
    eng::guarded(env, "surfaceCreated", [&] {
        if (!writableDir || !assetsDir) {
            eng::nullArgument(env, !writableDir ? "surfaceCreated: writableDir" : "surfaceCreated: assetsDir");
            return;
        }
        if (width <= 0 || height <= 0 || width > eng::kMaxSide || height > eng::kMaxSide) {
            eng::illegalArgument(env, "surfaceCreated: size " + std::to_string(width) + "x" + std::to_string(height) +
                                          " (each side 1 to " + std::to_string(eng::kMaxSide) + ")");
            return;
        }
        const std::string writable = eng::utf8(env, writableDir);
        const std::string assets = eng::utf8(env, assetsDir);
        if (env->ExceptionCheck()) return;
        eng::JavaEntry& e = eng::JavaEntry::instance();
        std::lock_guard lock(e.render);
        if (e.launched)
            eng::resize(e, {width, height}, writable, assets);
        else
            eng::launch(env, e, {width, height}, writable, assets);
    });
}

JNIEXPORT jboolean JNICALL Java_com_morvant_zendrika_engine_NativeGame_drawFrame(JNIEnv* env, jclass, jobject rgba) {
    jboolean changed = JNI_FALSE;
    eng::guarded(env, "drawFrame", [&] { changed = eng::drawFrame(env, rgba); });
    return changed;
}

JNIEXPORT void JNICALL Java_com_morvant_zendrika_engine_NativeGame_touch(JNIEnv* env, jclass, jint action,
                                                                         jintArray ids, jfloatArray xs,
                                                                         jfloatArray ys) {
    eng::guarded(env, "touch", [&] { eng::queueTouch(env, action, ids, xs, ys); });
}

JNIEXPORT void JNICALL Java_com_morvant_zendrika_engine_NativeGame_backKey(JNIEnv* env, jclass) {
    eng::guarded(env, "backKey", [] { eng::queue(eng::Input::Kind::Back); });
}

JNIEXPORT void JNICALL Java_com_morvant_zendrika_engine_NativeGame_pause(JNIEnv* env, jclass) {
    eng::guarded(env, "pause", [] { eng::queue(eng::Input::Kind::Pause); });
}

JNIEXPORT void JNICALL Java_com_morvant_zendrika_engine_NativeGame_resume(JNIEnv* env, jclass) {
    eng::guarded(env, "resume", [] { eng::queue(eng::Input::Kind::Resume); });
}

}  // extern "C"

// Natives of nativegame.NativeGameProbe: the engine's clock, and a scene that
// records every touch and key the engine's dispatcher delivers.
#include <jni.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/scene.h"

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<jint> touches;  // id, phase, x bits, y bits (view points)
    jint keys = 0;
};

Recorder& recorder() {
    static Recorder* r = new Recorder;
    return *r;
}

jint bitsOf(float f) {
    jint bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof f);
    return bits;
}

eng::MultiTouchListener::Handler recording(jint phase) {
    return [phase](const std::vector<eng::Touch>& touches) {
        auto& d = eng::director();
        const eng::Size s = d.getVisibleSize();
        const eng::Vec2 o = d.getVisibleOrigin();
        Recorder& r = recorder();
        std::lock_guard lock(r.mutex);
        for (const eng::Touch& t : touches) {
            // Back to view points (top-left origin), as the host gave them.
            r.touches.insert(r.touches.end(), {jint(t.id), phase, bitsOf(t.location.x - o.x),
                                               bitsOf(o.y + s.height - t.location.y)});
        }
    };
}

}  // namespace

extern "C" {

JNIEXPORT jdouble JNICALL Java_nativegame_NativeGameProbe_gameTime(JNIEnv*, jclass) {
    return eng::director().gameTime();
}

JNIEXPORT jlong JNICALL Java_nativegame_NativeGameProbe_frameCount(JNIEnv*, jclass) {
    return jlong(eng::director().frameCount());
}

// Replaces the running scene (from the next frame on) by an empty one whose
// listeners hear every touch and key; called between frames.
JNIEXPORT void JNICALL Java_nativegame_NativeGameProbe_installRecorder(JNIEnv*, jclass) {
    eng::Scene* scene = eng::Scene::create();
    scene->setName("Recorder");
    eng::MultiTouchListener* touches = eng::MultiTouchListener::create();
    touches->onBegan = recording(0);
    touches->onMoved = recording(1);
    touches->onEnded = recording(2);
    touches->onCancelled = recording(3);
    eng::director().dispatcher().add(touches, scene);
    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onReleased = [](int code) {
        if (code != eng::kKeyBack) return;
        Recorder& r = recorder();
        std::lock_guard lock(r.mutex);
        ++r.keys;
    };
    eng::director().dispatcher().add(keys, scene);
    eng::director().replaceScene(scene);
}

JNIEXPORT jintArray JNICALL Java_nativegame_NativeGameProbe_recordedTouches(JNIEnv* env, jclass) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    jintArray out = env->NewIntArray(jsize(r.touches.size()));
    if (!out) return nullptr;
    env->SetIntArrayRegion(out, 0, jsize(r.touches.size()), r.touches.data());
    return out;
}

JNIEXPORT jint JNICALL Java_nativegame_NativeGameProbe_recordedBackKeys(JNIEnv*, jclass) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return r.keys;
}

}  // extern "C"

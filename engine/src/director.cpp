/*
 * Runs the game loop and owns the scenes, clock, scheduler and event dispatcher behind it. Each
 * runFrame() advances time by a fixed interval, runs posted tasks, changes scene, ticks the
 * scheduler, calls the draw hook and drains the autorelease pool, in that order. replaceScene()
 * only records a request, which a later frame carries out. During a timed transition the old scene
 * is kept beside the new one until the time is up. Only the task list is guarded by a mutex.
 */
#include "engine/director.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace eng {
namespace {

constexpr double kDefaultInterval = 1.0 / 60.0;
// Same tolerance as timed actions: a 0.5 s transition is 30 frames.
constexpr double kTransitionTolerance = 1e-4;

// Cleans up a node before its children. The children are copied with references held, so cleanup
// code may change the child list or drop a node without upsetting the walk.
void cleanupTree(Node* node) {
    RefPtr<Node> keep(node);
    node->cleanup();
    std::vector<RefPtr<Node>> kids(node->getChildren().begin(), node->getChildren().end());
    for (auto& c : kids) cleanupTree(c.get());
}

// Falls back to the first child's name when the scene has none of its own, and to an empty string
// when there is no child either.
std::string sceneName(const Scene* scene) {
    if (!scene->getName().empty()) return scene->getName();
    if (!scene->getChildren().empty()) return scene->getChildren().front()->getName();
    return std::string();
}

}  // namespace

struct Director::Impl {
    Scheduler scheduler;
    EventDispatcher dispatcher;

    // Each of these three pointers holds one reference, taken in replaceScene(). It moves along
    // from pending to running to outgoing and is given up in retire(), or by a plain release for a
    // scene that was never entered.
    Scene* running = nullptr;
    Scene* outgoing = nullptr;
    Scene* pending = nullptr;
    Transition pendingTransition;
    Transition current;
    double transitionElapsed = 0.0;

    double interval = kDefaultInterval;
    bool animating = true;
    bool ended = false;
    // Atomic, so that frameCount() can be read from another thread while frames run.
    std::atomic<std::uint64_t> frames{0};
    double time = 0.0;

    Size visible{768.f, 1024.f};
    Vec2 origin;
    std::unique_ptr<View> view;
    bool stats = false;

    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;

    std::function<void()> drawHook;
    std::function<void(Scene*)> startHook;

    // The trace and the hook come after onEnter() and so see what it set up. The hook is called
    // through a copy, as it may replace or clear startHook while it runs.
    void enter(Scene* scene) {
        scene->onEnter();
        trace::emit("scene", sceneName(scene));
        if (startHook) {
            auto hook = startHook;
            hook(scene);
        }
    }

    // Exits, stops everything in the tree and drops the director's reference.
    void retire(Scene* scene) {
        if (scene->isRunning()) scene->onExit();
        cleanupTree(scene);
        scene->release();
    }

    // First ends a transition whose time is up, then starts the pending change. Both can happen in
    // one frame, but a request made during a transition waits until that transition is over.
    void changeScene() {
        // At 1/60 s a frame, a 0.5 s transition is drawn 30 times and the old scene is retired at
        // the start of the 31st frame.
        if (outgoing && transitionElapsed >= current.duration - kTransitionTolerance) {
            Scene* old = outgoing;
            outgoing = nullptr;
            current = Transition::none();
            transitionElapsed = 0.0;
            retire(old);
        }
        if (outgoing || !pending) return;
        Scene* next = pending;
        // Cleared before any scene callback runs, so a replaceScene() call from onEnter() or
        // onExit() is kept as a new request for a later frame.
        pending = nullptr;
        Transition how = pendingTransition;
        pendingTransition = Transition::none();
        // Replacing the running scene with itself only gives back the extra reference. The scene
        // is not entered again, and the requested transition is dropped.
        if (next == running) {
            next->release();
            return;
        }
        Scene* old = running;
        running = next;
        if (old && how.kind != TransitionKind::None && how.duration > 0.f) {
            // The old scene is not exited yet; it gets its onExit() when the transition ends.
            // Without a transition it is retired before the new scene enters.
            outgoing = old;
            current = how;
            transitionElapsed = 0.0;
            enter(next);
        } else {
            if (old) retire(old);
            enter(next);
        }
    }
};

Director::Director() : impl_(std::make_unique<Impl>()) {}

Director::~Director() = default;

Director& Director::instance() {
    // Never destroyed: nodes released during static destruction still reach
    // the scheduler and the dispatcher.
    static Director* director = new Director;
    return *director;
}

// Returns the director to its starting state, but keeps the visible size, the origin and the view.
// Posted tasks that have not run are dropped.
void Director::reset() {
    Impl& d = *instance().impl_;
    Scene* running = d.running;
    Scene* outgoing = d.outgoing;
    Scene* pending = d.pending;
    // Cleared before the scenes are retired, so their exit code no longer finds them through the
    // director.
    d.running = d.outgoing = d.pending = nullptr;
    if (outgoing) d.retire(outgoing);
    if (running) d.retire(running);
    // A pending scene was never entered, so it needs no exit or cleanup.
    if (pending) pending->release();
    d.scheduler.clear();
    d.dispatcher.clear();
    {
        std::lock_guard<std::mutex> lock(d.taskMutex);
        d.tasks.clear();
    }
    AutoreleasePool::drain();
    d.pendingTransition = d.current = Transition::none();
    d.transitionElapsed = 0.0;
    d.interval = kDefaultInterval;
    d.animating = true;
    d.ended = false;
    d.frames = 0;
    d.time = 0.0;
    d.stats = false;
    d.drawHook = nullptr;
    d.startHook = nullptr;
}

// ---- scenes -------------------------------------------------------------------

void Director::runWithScene(Scene* scene) { replaceScene(scene, Transition::none()); }

// Only the last request before the change counts; an earlier pending scene is released. Null is
// ignored and leaves an earlier request standing.
void Director::replaceScene(Scene* scene, Transition transition) {
    if (!scene) return;
    // Retained before the old request is released, so that asking for the same scene twice cannot
    // destroy it in between.
    scene->retain();
    if (impl_->pending) impl_->pending->release();
    impl_->pending = scene;
    impl_->pendingTransition = transition;
}

Scene* Director::getRunningScene() const { return impl_->running; }
Scene* Director::getOutgoingScene() const { return impl_->outgoing; }
bool Director::isInTransition() const { return impl_->outgoing != nullptr; }

// Goes from 0 to 1, and is 1 when no transition runs. Time is added before the draw hook, so a
// 30-frame transition is first drawn at 1/30 and last at 1.
float Director::transitionProgress() const {
    if (!impl_->outgoing || impl_->current.duration <= 0.f) return 1.f;
    return static_cast<float>(std::min(1.0, impl_->transitionElapsed / impl_->current.duration));
}

TransitionKind Director::transitionKind() const {
    return impl_->outgoing ? impl_->current.kind : TransitionKind::None;
}

bool Director::isTransitionBackward() const {
    return impl_->outgoing && impl_->current.backward;
}

// ---- clock and loop -------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    // Zero, negative, infinite and NaN values are ignored and the old interval stays; runFor()
    // divides by it.
    if (seconds > 0.0 && std::isfinite(seconds)) impl_->interval = seconds;
}

double Director::getAnimationInterval() const { return impl_->interval; }

// Does nothing while stopped or ended: time stands still and posted tasks wait. As tasks run
// before changeScene(), a scene requested by a task can start in the same frame, while one
// requested from the scheduler tick waits for the next.
void Director::runFrame() {
    Impl& d = *impl_;
    if (!d.animating || d.ended) return;
    ++d.frames;
    d.time += d.interval;
    runMainThreadTasks();
    d.changeScene();
    auto dt = static_cast<float>(d.interval);
    d.scheduler.tick(dt);
    if (d.outgoing) d.transitionElapsed += dt;
    if (d.drawHook) {
        auto hook = d.drawHook;
        hook();
    }
    // Drained last, so autoreleased objects live through the drawing of their frame.
    AutoreleasePool::drain();
}

// Written as a negated comparison so that NaN returns as well.
void Director::runFor(double seconds) {
    if (!(seconds > 0.0)) return;
    // Part of a frame counts as a whole one: 0.51 s at 1/60 is 30.6, so 31 frames. The small
    // subtraction keeps a rounding error, such as 30.0000000001, from adding a frame.
    auto n = static_cast<std::uint64_t>(std::ceil(seconds / impl_->interval - 1e-6));
    for (std::uint64_t i = 0; i < n && impl_->animating && !impl_->ended; ++i) runFrame();
}

void Director::stopAnimation() { impl_->animating = false; }
void Director::startAnimation() { impl_->animating = true; }
bool Director::isAnimating() const { return impl_->animating; }
// Unlike stopAnimation(), this is not undone by startAnimation(); only reset() clears it.
void Director::end() { impl_->ended = true; }
bool Director::isEnded() const { return impl_->ended; }
std::uint64_t Director::frameCount() const { return impl_->frames.load(); }
double Director::gameTime() const { return impl_->time; }

// ---- screen -------------------------------------------------------------------

Size Director::getVisibleSize() const { return impl_->visible; }
Vec2 Director::getVisibleOrigin() const { return impl_->origin; }
void Director::setVisibleSize(Size size) { impl_->visible = size; }
void Director::setVisibleOrigin(Vec2 origin) { impl_->origin = origin; }
View* Director::getView() const { return impl_->view.get(); }
void Director::setView(std::unique_ptr<View> view) { impl_->view = std::move(view); }
void Director::setDisplayStats(bool on) { impl_->stats = on; }
bool Director::isDisplayingStats() const { return impl_->stats; }

// ---- services -----------------------------------------------------------------

Scheduler& Director::scheduler() { return impl_->scheduler; }
EventDispatcher& Director::dispatcher() { return impl_->dispatcher; }

// May be called from any thread. An empty function is dropped here, since calling it later would
// throw.
void Director::postToMainThread(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(impl_->taskMutex);
    impl_->tasks.push_back(std::move(task));
}

void Director::runMainThreadTasks() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->taskMutex);
        // The tasks are taken out under the lock but run without it, so a task can itself post
        // without deadlocking.
        batch.swap(impl_->tasks);
    }
    // Tasks posted by these tasks wait for the next frame.
    for (auto& task : batch) task();
}

void Director::setDrawHook(std::function<void()> hook) { impl_->drawHook = std::move(hook); }
void Director::setSceneStartHook(std::function<void(Scene*)> hook) { impl_->startHook = std::move(hook); }

}  // namespace eng

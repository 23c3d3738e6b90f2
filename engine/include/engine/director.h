// The director owns the running scene, the clock, the scheduler, the input
// dispatcher and the frame loop.
//
// Order of one frame (runFrame):
//   1. main-thread tasks posted from other threads (postToMainThread)
//   2. the pending scene change (start of a requested replace, or the end of
//      a finished transition: the outgoing scene exits and is released)
//   3. actions (targets in the order they first got an action, each target's
//      actions in the order they were started)
//   4. per-frame updates (scheduleUpdate and interval-0 timers, in the order
//      they were scheduled)
//   5. interval and one-shot timers, in the order they were scheduled
//   6. drawing (through the draw hook, when one is installed)
//   7. autorelease pool drain
// Input events are dispatched when the host delivers them, between frames,
// so they are seen before the next frame's update.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/events.h"
#include "engine/geometry.h"

namespace eng {

class Node;
class Scene;
class Scheduler;

enum class TransitionKind { None, Fade, PageTurn };

struct Transition {
    TransitionKind kind = TransitionKind::None;
    float duration = 0.f;
    // A page turn forward turns the old scene's page away from its
    // bottom-right corner; backward the new scene's page turns back in over
    // the old one, the same turn run the other way.
    bool backward = false;
    static Transition none() { return {}; }
    static Transition fade(float seconds) { return {TransitionKind::Fade, seconds}; }
    static Transition pageTurn(float seconds, bool backward = false) {
        return {TransitionKind::PageTurn, seconds, backward};
    }
};

// The platform view the game draws into.
struct View {
    std::string title;
    Size frameSize;
};

class Director {
public:
    static Director& instance();
    // Tears everything down to the just-started state: scenes released,
    // timers, actions, listeners and tasks dropped, clock at 0, frame
    // interval 1/60 s, loop started and not ended, draw and scene-start hooks
    // removed; visible size, origin and view kept. Used by tests and the
    // runner between runs (not from inside a frame).
    static void reset();

    // ---- scenes -----------------------------------------------------------
    // Runs the first scene (or replaces, when one runs). Like every scene
    // change it takes effect in the next frame's scene-change phase; until
    // then getRunningScene() still answers the previous scene (or null).
    void runWithScene(Scene* scene);
    // Replaces the running scene. The new scene enters when the transition
    // starts (at the next frame's scene-change phase); the old one exits and
    // is released when it ends. A replace asked for during a transition, or
    // several in one frame, takes effect after the current one, last wins.
    void replaceScene(Scene* scene, Transition transition = Transition::none());
    Scene* getRunningScene() const;
    // The scene leaving during a transition, or null.
    Scene* getOutgoingScene() const;
    bool isInTransition() const;
    // 0..1 progress of the running transition (1 when none).
    float transitionProgress() const;
    TransitionKind transitionKind() const;
    // The running transition turns backward (false when none runs).
    bool isTransitionBackward() const;

    // ---- clock and loop ---------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // Runs one frame of the frame interval (does nothing while stopped or
    // ended). The clock advances in whole frames only.
    void runFrame();
    // Runs frames until `seconds` of game time have passed (rounded up to
    // whole frames).
    void runFor(double seconds);
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    void end();
    bool isEnded() const;
    // Frames run and game time since start/reset.
    std::uint64_t frameCount() const;
    double gameTime() const;

    // ---- screen -----------------------------------------------------------
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setVisibleSize(Size size);
    void setVisibleOrigin(Vec2 origin);
    View* getView() const;
    void setView(std::unique_ptr<View> view);
    void setDisplayStats(bool on);
    bool isDisplayingStats() const;

    // ---- services ---------------------------------------------------------
    Scheduler& scheduler();
    EventDispatcher& dispatcher();
    // Thread-safe: runs `task` on the main thread at the start of the next
    // frame.
    void postToMainThread(std::function<void()> task);
    // Runs pending main-thread tasks now (also done by runFrame).
    void runMainThreadTasks();
    // Drawing phase hook (installed by the renderer).
    void setDrawHook(std::function<void()> hook);
    // Called with the scene whenever a scene starts running (enters).
    void setSceneStartHook(std::function<void(Scene*)> hook);

    ~Director();

private:
    Director();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

inline Director& director() { return Director::instance(); }

}  // namespace eng

// Timers and the action phase. Nodes use it through Node::schedule and
// Node::runAction; it is exposed for the director, tests and benchmarks.
//
// Timer timing (the counterpart of the action convention in action.h):
// - A timer counts the frame time of every timer phase from the first one
//   after it became active (scheduled on a running node, or its node
//   entered). Something scheduled while a tick is running (from a call-back,
//   say) starts counting in the next frame, like actions.
// - Without a delay the first firing comes one interval after that; with a
//   delay, after the delay, then every interval. A one-shot with delay 0
//   fires in the first timer phase.
// - Catch-up: an interval shorter than a frame fires once per elapsed
//   interval (several times in one frame if needed); unscheduling from
//   inside the call-back stops the catch-up at once.
// - Interval timers are called with the interval, per-frame ones with dt.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace eng {

class Action;
class Node;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // One frame: actions, then per-frame updates, then timers.
    void tick(float dt);
    void tickActions(float dt);
    void tickUpdates(float dt);
    void tickTimers(float dt);

    // Timers keyed by (node, key); re-scheduling a key replaces its interval.
    void schedule(Node* node, std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(Node* node, const std::string& key);
    void unscheduleAll(Node* node);
    bool isScheduled(const Node* node, const std::string& key) const;
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(Node* target, int tag);
    void removeAllActions(Node* target);
    Action* actionByTag(const Node* target, int tag) const;
    std::size_t runningActions(const Node* target) const;

    // Node enters/leaves the running scene: its actions and timers resume or
    // pause (registrations made while outside start on the first resume).
    void resumeTarget(Node* node);
    void pauseTarget(Node* node);

    // Drops everything (director reset).
    void clear();
    std::size_t timerCount() const;
    std::size_t actionCount() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace eng

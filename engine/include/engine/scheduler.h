// Timers and the action phase. Nodes use it through Node::schedule and
// Node::runAction; it is exposed for the director, tests and benchmarks.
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

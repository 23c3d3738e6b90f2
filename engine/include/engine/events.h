// Touch and key input.
//
// Listeners are bound to a node with scene-graph priority: the front-most
// node (last in drawing order) hears an event first. Claiming (one-touch)
// listeners are asked first; a touch one of them claims on `began` is then
// delivered only to that listener and never to multi-touch listeners.
// A listener whose node is outside the running scene, or that is disabled,
// receives nothing; nothing is replayed later. While a transition runs, all
// touch and key events are dropped (a touch that began then stays dropped
// to its end).
// Multi-touch listeners hear every touch that is down and not claimed,
// including moves of a touch that began before they were registered or
// enabled. Key listeners all hear every released key, front-most first.
// Handlers may remove listeners and nodes (their own included) while an
// event is delivered: a removed listener hears nothing more.
#pragma once

#include <functional>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;
    Vec2 location;       // world coordinates, origin bottom-left
    Vec2 startLocation;  // where this touch began
    Vec2 previousLocation;
};

class EventListener : public Ref {
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    Node* getNode() const { return node_; }
    bool isRegistered() const { return node_ != nullptr; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

// Receives all touches of an event at once.
class MultiTouchListener : public EventListener {
public:
    static MultiTouchListener* create();
    using Handler = std::function<void(const std::vector<Touch>&)>;
    Handler onBegan, onMoved, onEnded, onCancelled;
};

// Asked per touch; returning true from onBegan claims the touch: its later
// phases go to this listener only.
class TouchClaimListener : public EventListener {
public:
    static TouchClaimListener* create();
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved, onEnded, onCancelled;
};

// Any released key (the code is passed but the game tests none).
class KeyListener : public EventListener {
public:
    static KeyListener* create();
    std::function<void(int keyCode)> onReleased;
};

constexpr int kKeyBack = 6;

class EventDispatcher {
public:
    // Registers (and retains) the listener on `node`. One listener, one node.
    void add(EventListener* listener, Node* node);
    void remove(EventListener* listener);
    // Drops every listener bound to `node` (not its children).
    void removeFor(Node* node);
    // Enables or disables every listener bound to `node`.
    void setEnabledFor(Node* node, bool on);
    std::vector<EventListener*> listenersFor(const Node* node) const;

    // Entry points for the host/runner/tests; points are in view coordinates
    // (origin top-left, y down, one unit per visible-size unit).
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& viewPoints);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& viewPoints);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& viewPoints);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& viewPoints);
    void keyReleased(int keyCode);

    // Drops all listeners and touch state (used by Director::reset).
    void clear();
    ~EventDispatcher();

private:
    struct Impl;
    Impl* impl();
    Impl* impl_ = nullptr;
};

}  // namespace eng

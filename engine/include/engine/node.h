// The scene graph's node: transform, tree, draw order, actions and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

constexpr int kNoTag = -1;

class Node : public Ref {
public:
    static Node* create();

    // ---- tree -------------------------------------------------------------
    // A parent retains its children. Adding a child that already has a parent
    // is a programming error (logged and ignored).
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    void addChild(Node* child, int localZ, const std::string& name);
    // Removes the child; with cleanup its subtree's actions, timers and event
    // listeners are stopped and dropped. Safe from inside the child's own
    // action call-backs, timers and touch handlers.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    Node* getParent() const { return parent_; }
    // Children in insertion order (not sorted by z).
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // First direct child with the tag / name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (not this node), or null.
    Node* findDescendant(const std::string& name) const;
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // ---- identity ---------------------------------------------------------
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // ---- transform --------------------------------------------------------
    Vec2 getPosition() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }

    // Normalised anchor: (0.5, 0.5) for sprites, (0, 0) for layers and scenes.
    Vec2 getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a);

    // Uniform getScale() returns scaleX (callers that use x/y scales read both).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);

    float getRotation() const { return rotation_; }
    void setRotation(float degrees);

    Size getContentSize() const { return contentSize_; }
    virtual void setContentSize(Size s);

    // Transform from this node's space into its parent's space.
    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const;
    // World point into this node's space. A singular transform (scale 0)
    // gives kUnreachablePoint.
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle (0,0,w,h) transformed into the parent's space and
    // boxed; children are not included.
    Rect getBoundingBox() const;

    // ---- appearance -------------------------------------------------------
    // A hidden node is not drawn (nor its subtree) but keeps its bounding
    // box, hit tests, actions and timers.
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    // 0..255; does not cascade to children.
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    Color3B getColor() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }

    // ---- draw order -------------------------------------------------------
    int getLocalZOrder() const { return localZ_; }
    // Changing z makes the node count as the newest among equal z siblings;
    // setting the z it already has changes nothing.
    void setLocalZOrder(int z);
    float getGlobalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    // Insertion stamp used to break z ties; larger is newer.
    std::uint64_t orderOfArrival() const { return arrival_; }

    // Children sorted for drawing: local z ascending, then arrival.
    std::vector<Node*> sortedChildren() const;

    // Drawing: visit() walks the subtree (negative-z children, self, others),
    // skipping it when hidden, and calls draw() with the node-to-world
    // transform. Subclasses that draw override draw(); containers that change
    // how their children are drawn (clipping, grids) override visit().
    virtual void visit(Renderer& renderer, const Affine& parentToWorld);
    virtual void draw(Renderer& renderer, const Affine& nodeToWorld);

    // ---- actions ----------------------------------------------------------
    // Starts the action on this node. When the node is running, the action's
    // start values are captured now; otherwise when the node enters the
    // running scene. An action runs on one node at a time (a second
    // runAction of a running action is logged and ignored). Returns the
    // action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions started and not yet finished; a bare delay counts until the
    // update in which it finishes.
    std::size_t getNumberOfRunningActions() const;

    // ---- timers -----------------------------------------------------------
    using TimerFn = std::function<void(float)>;
    // Every frame (interval 0) or every `interval` seconds, catching up when
    // a frame spans several intervals. `repeat` = kRepeatForever or the number
    // of extra firings after the first; `delay` before the first firing.
    // Timing details: scheduler.h.
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    void schedule(TimerFn fn, const std::string& key);
    void schedule(TimerFn fn, float interval, const std::string& key);
    void schedule(TimerFn fn, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(TimerFn fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllTimers();
    bool isScheduled(const std::string& key) const;
    // Calls the virtual update(dt) every frame after the actions.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // ---- life cycle -------------------------------------------------------
    // True while the node is part of the running scene (or of a scene in a
    // transition). Actions, timers and listeners work only then.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and listeners of this node (not children).
    virtual void cleanup();

    // Number of Node objects alive right now.
    static long liveNodes();

    // Set-up run once by the factory; a false return makes the factory
    // discard the object and return null.
    virtual bool init() { return true; }

    Node();
    ~Node() override;

protected:
    template <class T>
    static T* createWith(T* fresh) {
        if (fresh && fresh->init()) {
            fresh->autorelease();
            return fresh;
        }
        delete fresh;
        return nullptr;
    }

private:
    void insertChild(Node* child, int localZ);
    void detachChild(std::size_t index, bool cleanup);
    void cleanupSubtree();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int tag_ = kNoTag;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    Size contentSize_;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int localZ_ = 0;
    float globalZ_ = 0.f;
    std::uint64_t arrival_ = 0;
    bool running_ = false;
};

}  // namespace eng

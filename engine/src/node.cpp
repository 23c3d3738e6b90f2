/*
 * Implements the scene tree: ownership of children, transforms, draw order and the enter/exit life
 * cycle. A parent holds one reference to each child, while parent_ is a plain back pointer that is
 * cleared when the two separate. Actions and timers are passed on to the Director's scheduler with
 * the node as key, so this code must pause, resume and remove them as the node leaves, enters or
 * dies. Life-cycle hooks may change the tree, which is why the walks that call them work on
 * snapshots or look things up again.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace eng {
namespace {
long gLiveNodes = 0;
// One counter for all nodes. Each insertion or change of z takes the next number, which settles
// the order among siblings of equal z.
std::uint64_t gArrival = 0;
const std::string kUpdateKey = "\x01update";
}  // namespace

Node::Node() { ++gLiveNodes; }

Node::~Node() {
    // Whatever still refers to this node in the engine's tables goes first.
    Director& d = Director::instance();
    d.scheduler().removeAllActions(this);
    d.scheduler().unscheduleAll(this);
    d.dispatcher().removeFor(this);
    // A child may survive through a reference held elsewhere, so its back pointer is cleared
    // before the release.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    --gLiveNodes;
}

Node* Node::create() { return createWith(new Node); }

long Node::liveNodes() { return gLiveNodes; }

// ---- tree -------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZ) {
    if (!child) return;
    if (child == this || child->parent_) {
        log("Node: child '%s' already has a parent (not added)", child->name_.c_str());
        return;
    }
    // A child without a parent can still be the root of this very tree. With A above B above C,
    // adding A to C walks C, B, A and is refused; otherwise the tree would become a loop and the
    // walks up parent_ would not end.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            log("Node: '%s' cannot be added below itself", child->name_.c_str());
            return;
        }
    }
    insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child) return;
    // Set before the child is added, so that the child's onEnter() already sees its tag. The name
    // variant does the same.
    child->tag_ = tag;
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZ);
}

// The caller has checked that the child has no parent. onEnter() comes last, when the links and
// order are complete. Under a parent that is not running it is left to the parent's own onEnter().
void Node::insertChild(Node* child, int localZ) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++gArrival;
    children_.push_back(child);
    if (running_) child->onEnter();
}

// `index` must be valid. The child leaves the stage first and loses its actions and timers next,
// both while still attached, so its onExit() can still reach its parent. The release comes last
// because it may delete the child.
void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    if (child->running_) child->onExit();
    if (cleanup) child->cleanupSubtree();
    // onExit may have changed the list (a child removing siblings); find the
    // child again before erasing.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    // A node that belongs to another parent, or to none, is ignored.
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // If the parent held the last reference, this node is deleted inside the call and must not be
    // touched afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

// Searches in the order of insertion, not of drawing; with duplicate tags the child added first
// wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Goes depth first, so a match deep below an earlier child wins over a direct child that comes
// later in the list.
Node* Node::findDescendant(const std::string& name) const {
    for (Node* c : children_) {
        if (c->name_ == name) return c;
        if (Node* found = c->findDescendant(name)) return found;
    }
    return nullptr;
}

// Gives null when the topmost node is not a Scene, as in a tree not yet placed in one.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- transform ----------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setContentSize(Size s) { contentSize_ = s; }

Affine Node::nodeToParent() const {
    // position * rotation * scale * (-anchor in points)
    Affine r = Affine::rotation(rotation_);
    // The offset is chosen so that the anchor point lands on position_. With size 100 x 50, anchor
    // (0.5, 0.5), scale 2, no rotation and position (200, 100), the anchor is (50, 25) in points,
    // so tx = 200 - 100 = 100 and ty = 100 - 50 = 50.
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    Affine m{r.a * scaleX_, r.b * scaleX_, r.c * scaleY_, r.d * scaleY_, 0.f, 0.f};
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    return m;
}

// Built anew on each call by walking up to the root, each ancestor multiplied on the left. visit()
// avoids the walk by handing the matrix down.
Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
    return m;
}

Affine Node::worldToNode() const { return nodeToWorld().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    Affine m = nodeToWorld();
    // A scale of 0 on this node or an ancestor flattens the matrix and leaves no inverse; the
    // caller then gets a fixed marker point.
    if (!m.isInvertible()) return kUnreachablePoint;
    return m.inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }

// In the parent's coordinates, from this node's content size alone; children that stick out do not
// count.
Rect Node::getBoundingBox() const {
    return nodeToParent().apply(Rect{0.f, 0.f, contentSize_.width, contentSize_.height});
}

// ---- draw order -------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place. A new z puts it in front of the siblings
    // that already have that value.
    if (z == localZ_) return;
    localZ_ = z;
    arrival_ = ++gArrival;
}

// Sorts a copy, so children_ keeps its insertion order. std::sort is not stable, but the arrival
// numbers differ, so equal z values still give a fixed order.
std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> out = children_;
    std::sort(out.begin(), out.end(), [](const Node* l, const Node* r) {
        if (l->localZ_ != r->localZ_) return l->localZ_ < r->localZ_;
        return l->arrival_ < r->arrival_;
    });
    return out;
}

// An invisible node hides its whole subtree. Children with negative z are drawn behind the node's
// own picture and the rest over it: with z values -1, 0 and 2 the order is -1, the node, 0, 2.
void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!visible_) return;
    Affine toWorld = parentToWorld * nodeToParent();
    std::vector<Node*> kids = sortedChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, toWorld);
}

// A plain node draws nothing and serves to group and move its children.
void Node::draw(Renderer&, const Affine&) {}

// ---- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().scheduler().addAction(action, this);
    return action;
}

void Node::stopAllActions() { Director::instance().scheduler().removeAllActions(this); }

void Node::stopAction(Action* action) {
    if (action) Director::instance().scheduler().removeAction(action);
}

void Node::stopActionByTag(int tag) { Director::instance().scheduler().removeActionByTag(this, tag); }

Action* Node::getActionByTag(int tag) const { return Director::instance().scheduler().actionByTag(this, tag); }

std::size_t Node::getNumberOfRunningActions() const {
    return Director::instance().scheduler().runningActions(this);
}

// ---- timers -------------------------------------------------------------------

void Node::schedule(TimerFn fn, const std::string& key) { schedule(std::move(fn), 0.f, kRepeatForever, 0.f, key); }

void Node::schedule(TimerFn fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, kRepeatForever, 0.f, key);
}

void Node::schedule(TimerFn fn, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::instance().scheduler().schedule(this, std::move(fn), interval, repeat, delay, key);
}

void Node::scheduleOnce(TimerFn fn, float delay, const std::string& key) {
    // A repeat count of 0 is what makes the timer fire a single time, after `delay`.
    Director::instance().scheduler().schedule(this, std::move(fn), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }

void Node::unscheduleAllTimers() { Director::instance().scheduler().unscheduleAll(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() { Director::instance().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

// ---- life cycle -------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by a hook during the walk is entered at
    // once by insertChild(), and the running_ test below then skips it.
    running_ = true;
    Director::instance().scheduler().resumeTarget(this);
    // The snapshot holds references, so a hook may remove siblings without breaking the loop;
    // those that have left this parent are passed over.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

// The mirror of onEnter(): children leave first, while this node still counts as running. Timers
// and actions are only paused here, so a node removed without cleanup can resume them when it is
// added again.
void Node::onExit() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
    Director::instance().scheduler().pauseTarget(this);
    running_ = false;
}

// Drops actions, timers and event listeners for good, where onExit() merely pauses. The node stays
// in the tree and keeps its children.
void Node::cleanup() {
    Director& d = Director::instance();
    d.scheduler().removeAllActions(this);
    d.scheduler().unscheduleAll(this);
    d.dispatcher().removeFor(this);
}

// Parents are cleaned before their children, and the references in the snapshot keep the children
// alive throughout.
void Node::cleanupSubtree() {
    cleanup();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanupSubtree();
}

}  // namespace eng

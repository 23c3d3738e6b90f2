#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/renderer.h"
#include "engine/ui.h"

namespace eng {

namespace {
constexpr const char* kAutoScrollKey = "ScrollView.autoScroll";
}

ScrollView* ScrollView::create(ScrollDirection direction) {
    auto* sv = new ScrollView;
    sv->direction_ = direction;
    if (!sv->init()) {
        delete sv;
        return nullptr;
    }
    sv->autorelease();
    return sv;
}

bool ScrollView::init() {
    setAnchorPoint({0, 0});
    inner_ = Node::create();
    inner_->setAnchorPoint({0, 0});
    addChild(inner_);
    listener_ = TouchClaimListener::create();
    listener_->onBegan = [this](const Touch& t) {
        if (!takesDrags() || !viewContains(t.location)) return false;
        for (const Node* n = this; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
            if (n == this) continue;
            if (auto* sv = dynamic_cast<const ScrollView*>(n);
                sv && (!sv->isEnabled() || !sv->viewContains(t.location)))
                return false;
        }
        dragBegan(t);
        return true;
    };
    listener_->onMoved = [this](const Touch& t) { dragMoved(t); };
    listener_->onEnded = [this](const Touch&) { dragEnded(); };
    listener_->onCancelled = [this](const Touch&) { dragEnded(); };
    return true;
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (listener_ && !listener_->isRegistered()) director().dispatcher().add(listener_.get(), this);
}

bool ScrollView::takesDrags() const {
    return enabled_ && touchEnabled_ && isRunning();
}

bool ScrollView::viewContains(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

void ScrollView::setContentSize(Size s) {
    Node::setContentSize(s);
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

Vec2 ScrollView::clampOffset(Vec2 p) const {
    Size view = getContentSize(), in = getInnerContainerSize();
    float minX = std::min(0.f, view.width - in.width), minY = std::min(0.f, view.height - in.height);
    return {std::clamp(p.x, minX, 0.f), std::clamp(p.y, minY, 0.f)};
}

void ScrollView::setInnerContainerSize(Size s) {
    Size view = getContentSize();
    Size old = inner_->getContentSize();
    Size fresh{std::max(s.width, view.width), std::max(s.height, view.height)};
    inner_->setContentSize(fresh);
    Vec2 p = inner_->getPosition();
    // A vertical list reads from the top: the top edge stays where it was.
    if (direction_ == ScrollDirection::Vertical) p.y += old.height - fresh.height;
    inner_->setPosition(clampOffset(p));
}

Size ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

Vec2 ScrollView::innerPosition() const {
    return inner_->getPosition();
}

void ScrollView::setInnerPosition(Vec2 p) {
    inner_->setPosition(clampOffset(p));
}

void ScrollView::dragBegan(const Touch& t) {
    dragging_ = takesDrags();
    pastThreshold_ = false;
    dragStart_ = t.startLocation;
    dragLast_ = t.location;
    if (dragging_ && autoScrolling_) {
        autoScrolling_ = false;
        unschedule(kAutoScrollKey);
    }
}

bool ScrollView::dragMoved(const Touch& t) {
    if (!dragging_) return false;
    if (!takesDrags()) {
        dragging_ = false;
        return false;
    }
    if (!pastThreshold_ && t.location.distance(dragStart_) > kDragThreshold) pastThreshold_ = true;
    Vec2 delta = t.location - dragLast_;
    dragLast_ = t.location;
    if (pastThreshold_) {
        // Finger movement in world units, brought into the view's own space.
        Vec2 a = convertToNodeSpace(t.location - delta), b = convertToNodeSpace(t.location);
        Vec2 d = b - a;
        Vec2 p = inner_->getPosition();
        if (direction_ == ScrollDirection::Horizontal)
            p.x += d.x;
        else
            p.y += d.y;
        inner_->setPosition(clampOffset(p));
    }
    return pastThreshold_;
}

void ScrollView::dragEnded() {
    dragging_ = false;
    pastThreshold_ = false;
}

void ScrollView::scrollTo(Vec2 target, float seconds) {
    target = clampOffset(target);
    if (!(seconds > 0.f)) {
        autoScrolling_ = false;
        unschedule(kAutoScrollKey);
        inner_->setPosition(target);
        return;
    }
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoElapsed_ = 0.0;
    autoDuration_ = seconds;
    autoScrolling_ = true;
    schedule([this](float dt) { stepAutoScroll(dt); }, kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    if (!autoScrolling_) return;
    autoElapsed_ += dt;
    // The same finishing tolerance as timed actions: 0.5 s is 30 frames.
    if (autoElapsed_ >= autoDuration_ - 1e-4) {
        inner_->setPosition(autoTo_);
        autoScrolling_ = false;
        unschedule(kAutoScrollKey);
        return;
    }
    auto f = float(autoElapsed_ / autoDuration_);
    inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * f);
}

void ScrollView::scrollToLeft(float seconds) {
    scrollTo({0.f, inner_->getPositionY()}, seconds);
}

void ScrollView::scrollToRight(float seconds) {
    scrollTo({getContentSize().width - getInnerContainerSize().width, inner_->getPositionY()}, seconds);
}

void ScrollView::scrollToTop(float seconds) {
    scrollTo({inner_->getPositionX(), getContentSize().height - getInnerContainerSize().height}, seconds);
}

void ScrollView::scrollToBottom(float seconds) {
    scrollTo({inner_->getPositionX(), 0.f}, seconds);
}

bool ScrollView::isAutoScrolling() const {
    return autoScrolling_;
}

void ScrollView::visit(Renderer& renderer, const Affine& parentToWorld) {
    if (!isVisible()) return;
    Affine toWorld = parentToWorld * nodeToParent();
    renderer.beginClip(toWorld, getContentSize(), getGlobalZOrder());
    Node::visit(renderer, parentToWorld);
    renderer.endClip();
}

}  // namespace eng

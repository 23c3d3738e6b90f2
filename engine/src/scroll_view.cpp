/*
 * Scrolls a clipped inner node inside a view, by finger drag along one axis or by program along
 * both. Touch callbacks feed a drag that tracks the finger's raw offset and shows it through a
 * clamp or an elastic stretch. Letting go turns the drag into a glide, a spring back or nothing,
 * and `scrollTo` starts a timed move; these motions share one scheduled callback and one `motion_`
 * state, so a new one replaces the old. Offsets are the inner node's position: 0 at the left or
 * bottom end, negative towards the right or top.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/renderer.h"
#include "engine/ui.h"

namespace eng {

namespace {

// A single key serves every kind of motion, so at most one step callback is scheduled per view.
constexpr const char* kMotionKey = "ScrollView.motion";

// How hard the content resists a drag past its end: the stretch approaches
// the view's own length but never reaches it.
constexpr float kRubberBand = 0.55f;
// Speed of a flick, measured over the finger's last moves of this many frames
// (a finger held still for longer releases without a flick).
constexpr std::uint64_t kFlickFrames = 6;
// Glides slower than this stop; so do flicks.
constexpr float kStopSpeed = 10.f;
constexpr float kMaxFlickSpeed = 6000.f;

// Maps finger travel past an end to the distance shown. With a length of 400, a pull of 400 gives
// (1 - 1/1.55) * 400, about 142. The negated comparisons also turn a zero length or NaN into 0.
float stretch(float past, float length) {
    if (!(length > 0.f) || !(past > 0.f)) return 0.f;
    return (1.f - 1.f / (past * kRubberBand / length + 1.f)) * length;
}

// The finger distance past the end that stretches the content by `shown`.
float unstretch(float shown, float length) {
    if (!(length > 0.f) || !(shown > 0.f)) return 0.f;
    // A stretch equal to the length has no finite finger distance and would divide by zero below.
    shown = std::min(shown, length * 0.999f);
    return length / kRubberBand * (shown / (length - shown));
}

}  // namespace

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
    // With both anchors at the lower left corner, the inner node's position is directly the scroll
    // offset.
    setAnchorPoint({0, 0});
    inner_ = Node::create();
    inner_->setAnchorPoint({0, 0});
    addChild(inner_);
    listener_ = TouchClaimListener::create();
    listener_->onBegan = [this](const Touch& t) {
        if (!takesDrags() || !viewContains(t.location)) return false;
        // Walks up from this view: a hidden node anywhere on the way refuses the touch, and so
        // does an enclosing scroll view that is disabled or doesn't contain the point. Content
        // clipped away by an outer view therefore can't be grabbed.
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
    // A node can enter more than once, so the check keeps the listener from being added twice.
    if (listener_ && !listener_->isRegistered()) director().dispatcher().add(listener_.get(), this);
}

bool ScrollView::takesDrags() const {
    return enabled_ && touchEnabled_ && isRunning();
}

// Tests in the view's own space, so the rectangle holds under scaling and rotation too.
bool ScrollView::viewContains(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

void ScrollView::setContentSize(Size s) {
    Node::setContentSize(s);
    // Passing the inner node its present size again grows it to fill a larger view and clamps the
    // offset to the new range. Before `init` there is no inner node yet.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

Vec2 ScrollView::clampOffset(Vec2 p) const {
    Size view = getContentSize(), in = getInnerContainerSize();
    // The lower bounds never rise above 0, which keeps the `clamp` ranges valid when the content
    // is smaller than the view. A view 300 wide over content 1000 wide allows -700 to 0.
    float minX = std::min(0.f, view.width - in.width), minY = std::min(0.f, view.height - in.height);
    return {std::clamp(p.x, minX, 0.f), std::clamp(p.y, minY, 0.f)};
}

float ScrollView::along(Vec2 p) const {
    return direction_ == ScrollDirection::Horizontal ? p.x : p.y;
}

float ScrollView::viewLength() const {
    return along({getContentSize().width, getContentSize().height});
}

float ScrollView::lowestOffset() const {
    return std::min(0.f, viewLength() - along({getInnerContainerSize().width, getInnerContainerSize().height}));
}

// Turns the raw finger offset into the position shown. For a view of 300 and content of 1000, a
// finger at -1100 is 400 past the low end of -700 and shows at about -827.
float ScrollView::shownOffset(float finger) const {
    const float low = lowestOffset();
    if (!bounce_) return std::clamp(finger, low, 0.f);
    if (finger > 0.f) return stretch(finger, viewLength());
    if (finger < low) return low - stretch(low - finger, viewLength());
    return finger;
}

// Inverse of `shownOffset` with bounce on, used to pick up content that is already stretched.
float ScrollView::fingerOffset(float shown) const {
    const float low = lowestOffset();
    if (shown > 0.f) return unstretch(shown, viewLength());
    if (shown < low) return low - unstretch(low - shown, viewLength());
    return shown;
}

void ScrollView::placeAlong(float offset) {
    Vec2 p = inner_->getPosition();
    if (direction_ == ScrollDirection::Horizontal)
        p.x = offset;
    else
        p.y = offset;
    inner_->setPosition(p);
}

void ScrollView::setInnerContainerSize(Size s) {
    stopMotion();
    Size view = getContentSize();
    Size old = inner_->getContentSize();
    // The inner node is never smaller than the view on either axis.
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
    stopMotion();
    inner_->setPosition(clampOffset(p));
}

void ScrollView::dragBegan(const Touch& t) {
    dragging_ = takesDrags();
    pastThreshold_ = false;
    dragStart_ = t.startLocation;
    dragLast_ = t.location;
    if (!dragging_) return;
    // The finger catches whatever the content was doing.
    stopMotion();
    // Starting from the finger distance that matches the present stretch keeps caught content from
    // jumping on the first move.
    finger_ = fingerOffset(along(inner_->getPosition()));
    samples_.clear();
}

bool ScrollView::dragMoved(const Touch& t) {
    if (!dragging_) return false;
    // Checked on each move, because the view may be disabled or leave the running scene in
    // mid-drag.
    if (!takesDrags()) {
        // The press stopped any motion; letting go here still springs back
        // content left past an end.
        dragging_ = false;
        release(false);
        pastThreshold_ = false;
        return false;
    }
    if (!pastThreshold_ && t.location.distance(dragStart_) > kDragThreshold) pastThreshold_ = true;
    Vec2 delta = t.location - dragLast_;
    // Advances even below the threshold, so earlier small movements aren't added in one jump once
    // the drag takes hold.
    dragLast_ = t.location;
    if (pastThreshold_) {
        // Finger movement in world units, brought into the view's own space.
        Vec2 a = convertToNodeSpace(t.location - delta), b = convertToNodeSpace(t.location);
        // Subtracting two converted points cancels the view's position and leaves its scale and
        // rotation: in a view scaled by 2, 20 world units move the content 10.
        finger_ += along(b - a);
        // Without bounce the finger offset stops at the ends, so reversing direction moves the
        // content at once instead of first working off the excess.
        if (!bounce_) finger_ = std::clamp(finger_, lowestOffset(), 0.f);
        placeAlong(shownOffset(finger_));
        const std::uint64_t frame = director().frameCount();
        // Several moves in one frame keep only the latest offset, so successive samples have
        // different frames.
        if (!samples_.empty() && samples_.back().frame == frame)
            samples_.back().offset = finger_;
        else
            samples_.push_back({frame, finger_});
        while (samples_.size() > 1 && frame - samples_.front().frame > kFlickFrames) samples_.pop_front();
    }
    return pastThreshold_;
}

void ScrollView::dragEnded() {
    const bool pressed = dragging_, dragged = dragging_ && pastThreshold_;
    dragging_ = false;
    pastThreshold_ = false;
    // A tap caught the content where it was, maybe past an end: it springs
    // back from there as from a drag, only without a flick.
    if (pressed) release(dragged);
}

// Average speed in units per second over the recent samples. Going from -50 to -110 in 6 frames of
// 1/60 s gives -600. Fewer than two samples give 0.
float ScrollView::flickSpeed() const {
    if (samples_.size() < 2) return 0.f;
    const std::uint64_t now = director().frameCount();
    const Sample& last = samples_.back();
    if (now - last.frame > kFlickFrames) return 0.f;  // held still before letting go
    const Sample* first = &samples_.front();
    for (const Sample& s : samples_) {
        if (last.frame - s.frame <= kFlickFrames) {
            first = &s;
            break;
        }
    }
    // Samples from a single frame span no time and would divide by zero.
    if (first->frame == last.frame) return 0.f;
    const double seconds = double(last.frame - first->frame) * director().getAnimationInterval();
    const float speed = float(double(last.offset - first->offset) / seconds);
    return std::clamp(speed, -kMaxFlickSpeed, kMaxFlickSpeed);
}

void ScrollView::release(bool mayGlide) {
    const float shown = along(inner_->getPosition());
    const float speed = mayGlide ? flickSpeed() : 0.f;
    // Cleared only after `flickSpeed` has read them.
    samples_.clear();
    // Content past an end springs back whatever its speed; a glide starts only from within the
    // range, where shown and finger offsets are equal.
    if (shown > 0.f || shown < lowestOffset()) {
        springBack();
    } else if (std::fabs(speed) > kStopSpeed) {
        finger_ = shown;
        glideSpeed_ = speed;
        startMotion(Motion::Glide);
    }
}

void ScrollView::springBack() {
    const float shown = along(inner_->getPosition());
    motionFrom_ = shown;
    motionTo_ = std::clamp(shown, lowestOffset(), 0.f);
    motionElapsed_ = 0.0;
    motionDuration_ = kBounceBackSeconds;
    startMotion(Motion::SpringBack);
}

void ScrollView::startMotion(Motion m) {
    motion_ = m;
    // A motion that follows another, such as a spring back after a glide, reuses the callback
    // already running.
    if (!isScheduled(kMotionKey)) schedule([this](float dt) { stepMotion(dt); }, kMotionKey);
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    unschedule(kMotionKey);
}

// The target is clamped first, so a caller can't scroll past an end. A duration of zero, below
// zero or NaN jumps there at once; otherwise both axes move at constant speed.
void ScrollView::scrollTo(Vec2 target, float seconds) {
    target = clampOffset(target);
    if (!(seconds > 0.f)) {
        stopMotion();
        inner_->setPosition(target);
        return;
    }
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    motionElapsed_ = 0.0;
    motionDuration_ = seconds;
    startMotion(Motion::Timed);
}

void ScrollView::stepMotion(float dt) {
    switch (motion_) {
        case Motion::None:
            unschedule(kMotionKey);
            return;
        case Motion::Timed: {
            motionElapsed_ += dt;
            // The same finishing tolerance as timed actions: 0.5 s is 30 frames.
            if (motionElapsed_ >= motionDuration_ - 1e-4) {
                // Sets the exact target, so rounding in the interpolation leaves no remainder.
                inner_->setPosition(autoTo_);
                stopMotion();
                return;
            }
            auto f = float(motionElapsed_ / motionDuration_);
            inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * f);
            return;
        }
        case Motion::SpringBack: {
            motionElapsed_ += dt;
            if (motionElapsed_ >= motionDuration_ - 1e-4) {
                placeAlong(motionTo_);
                stopMotion();
                return;
            }
            // Fast at first, settling softly into place.
            const float left = 1.f - float(motionElapsed_ / motionDuration_);
            placeAlong(motionTo_ + (motionFrom_ - motionTo_) * left * left * left);
            return;
        }
        case Motion::Glide: {
            const float low = lowestOffset();
            const bool past = finger_ > 0.f || finger_ < low;
            // The exponential makes the speed lost depend on elapsed time, not on the number of
            // frames. Which decay applies is decided by the offset before this step.
            glideSpeed_ *= std::exp(-dt / (past ? kOvershootDecaySeconds : kGlideDecaySeconds));
            finger_ += glideSpeed_ * dt;
            if (!bounce_ && (finger_ > 0.f || finger_ < low)) {
                placeAlong(std::clamp(finger_, low, 0.f));
                stopMotion();
                return;
            }
            // Must come before the stop check, since `springBack` starts from the position shown.
            placeAlong(shownOffset(finger_));
            if (std::fabs(glideSpeed_) < kStopSpeed) {
                if (finger_ > 0.f || finger_ < low)
                    springBack();
                else
                    stopMotion();
            }
            return;
        }
    }
}

void ScrollView::scrollToLeft(float seconds) {
    scrollTo({0.f, inner_->getPositionY()}, seconds);
}

void ScrollView::scrollToRight(float seconds) {
    scrollTo({getContentSize().width - getInnerContainerSize().width, inner_->getPositionY()}, seconds);
}

void ScrollView::scrollToTop(float seconds) {
    // The top of the content meets the top of the view at the lowest offset, for example 300 -
    // 1000 = -700.
    scrollTo({inner_->getPositionX(), getContentSize().height - getInnerContainerSize().height}, seconds);
}

void ScrollView::scrollToBottom(float seconds) {
    scrollTo({inner_->getPositionX(), 0.f}, seconds);
}

// True for glides and spring backs as well as for `scrollTo`, but not while a finger drags the
// content.
bool ScrollView::isAutoScrolling() const {
    return motion_ != Motion::None;
}

void ScrollView::visit(Renderer& renderer, const Affine& parentToWorld) {
    // Returning before `beginClip` keeps the begin and end calls paired.
    if (!isVisible()) return;
    Affine toWorld = parentToWorld * nodeToParent();
    renderer.beginClip(toWorld, getContentSize(), getGlobalZOrder());
    Node::visit(renderer, parentToWorld);
    renderer.endClip();
}

}  // namespace eng

// Widgets: buttons and scroll views.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/events.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

class ScrollView;

class Button : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    // Pressed and disabled pictures are optional ("" for none).
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    void addClickListener(Callback cb) { click_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    // Extra scale while pressed (0 = none).
    void setZoomScale(float s) { zoomScale_ = s; }
    float getZoomScale() const { return zoomScale_; }
    void loadTextureNormal(const std::string& name);
    bool isHighlighted() const { return pressed_; }
    // True when a touch at `world` would be taken: this button and all its
    // ancestors visible (and enabled where they are widgets), and the point
    // inside this button and every clipping ancestor.
    bool hitTest(Vec2 world) const;
    // Cancels a pending click (a scroll view's drag does this).
    void cancelPress();
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    void onEnter() override;
    bool init() override;
    // Set by hand, the content size stays when the normal picture changes.
    void setContentSize(Size s) override;
    ~Button() override;

private:
    friend class ScrollView;
    ScrollView* scrollParent() const;
    Sprite* normal_ = nullptr;
    Sprite* pressedSprite_ = nullptr;
    Sprite* disabledSprite_ = nullptr;
    std::string normalName_, pressedName_, disabledName_;
    Callback click_;
    bool enabled_ = true, touchEnabled_ = true, pressed_ = false;
    bool tracking_ = false, cancelled_ = false, sizeByHand_ = false;
    float zoomScale_ = 0.1f;
    RefPtr<TouchClaimListener> listener_;
};

enum class ScrollDirection { Horizontal, Vertical };

// A clipping view over an inner container that the player drags. A flick
// lets the content glide on, slowing down; with bounce on, a drag or a glide
// past an end stretches the content with growing resistance, and once the
// finger lets go (or the glide has run out) it springs back to the end in
// kBounceBackSeconds. Without bounce the content stops at its ends.
class ScrollView : public Node {
public:
    static ScrollView* create(ScrollDirection direction);
    ScrollDirection direction() const { return direction_; }
    // The view's size (its content size).
    void setViewSize(Size s) { setContentSize(s); }
    // Inner container size; for a vertical list a change keeps the top edge
    // where it was.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_; }
    // Children go on the inner container (Node::addChild on the view itself
    // would put them outside the scrolled area).
    void addItem(Node* child) { inner_->addChild(child); }
    void addItem(Node* child, int localZ) { inner_->addChild(child, localZ); }
    void addItem(Node* child, int localZ, int tag) { inner_->addChild(child, localZ, tag); }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Timed scrolls to an end at constant speed; work while disabled.
    void scrollToLeft(float seconds);
    void scrollToRight(float seconds);
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);
    // A timed scroll, a glide or a spring back is running.
    bool isAutoScrolling() const;
    // Inner container offset (its position inside the view).
    Vec2 innerPosition() const;
    void setInnerPosition(Vec2 p);
    // A drag beyond this many units cancels a child button's click.
    static constexpr float kDragThreshold = 10.f;
    // The spring back from past an end takes this long.
    static constexpr float kBounceBackSeconds = 0.3f;
    // A glide's speed falls by a factor e in this time; past an end, in the
    // much shorter overshoot time.
    static constexpr float kGlideDecaySeconds = 0.325f;
    static constexpr float kOvershootDecaySeconds = 0.06f;

    // The view size; the inner container grows to at least this size.
    void setContentSize(Size s) override;
    // Point inside the view's rectangle (edges inclusive).
    bool viewContains(Vec2 world) const;

    void visit(Renderer& renderer, const Affine& parentToWorld) override;
    void onEnter() override;
    bool init() override;

private:
    friend class Button;
    // Drags that begin on a child button reach the view through these.
    void dragBegan(const Touch& t);
    // True when the drag has gone past the threshold.
    bool dragMoved(const Touch& t);
    void dragEnded();
    bool takesDrags() const;
    void scrollTo(Vec2 target, float seconds);
    // Offsets allowed for the inner container (it always covers the view).
    Vec2 clampOffset(Vec2 p) const;

    enum class Motion { None, Timed, Glide, SpringBack };
    struct Sample {
        std::uint64_t frame;
        float offset;
    };
    // Along the scroll direction.
    float along(Vec2 p) const;
    float viewLength() const;
    float lowestOffset() const;  // the far end; the near end is 0
    // The content's offset for a finger offset (stretched past the ends,
    // clamped without bounce), and back.
    float shownOffset(float finger) const;
    float fingerOffset(float shown) const;
    void placeAlong(float offset);
    // Units per second of the finger's last moves.
    float flickSpeed() const;
    // The finger lets go: spring back from past an end, or glide on after a
    // flick (when `mayGlide`).
    void release(bool mayGlide);
    void springBack();
    void startMotion(Motion m);
    void stopMotion();
    void stepMotion(float dt);

    ScrollDirection direction_ = ScrollDirection::Horizontal;
    Node* inner_ = nullptr;
    bool bounce_ = false, scrollBar_ = true, enabled_ = true, touchEnabled_ = true;
    bool dragging_ = false, pastThreshold_ = false;
    Vec2 dragStart_, dragLast_;
    Motion motion_ = Motion::None;
    Vec2 autoFrom_, autoTo_;
    float motionFrom_ = 0.f, motionTo_ = 0.f;
    double motionElapsed_ = 0.0, motionDuration_ = 0.0;
    float finger_ = 0.f;  // the unstretched offset the finger or the glide has reached
    float glideSpeed_ = 0.f;
    std::deque<Sample> samples_;
    RefPtr<TouchClaimListener> listener_;
};

}  // namespace eng

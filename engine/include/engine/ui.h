// Widgets: buttons and scroll views.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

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

private:
    Sprite* normal_ = nullptr;
    std::string pressedName_, disabledName_;
    Callback click_;
    bool enabled_ = true, touchEnabled_ = true, pressed_ = false;
    float zoomScale_ = 0.1f;
};

enum class ScrollDirection { Horizontal, Vertical };

// A clipping view over an inner container that the player drags.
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
    void addItem(Node* child) { inner_->addChild(child); }
    void setBounceEnabled(bool on) { bounce_ = on; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Timed scrolls to an end at constant speed; work while disabled.
    void scrollToLeft(float seconds);
    void scrollToRight(float seconds);
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);
    bool isAutoScrolling() const;
    // Inner container offset (its position inside the view).
    Vec2 innerPosition() const;
    void setInnerPosition(Vec2 p);
    // A drag beyond this many units cancels a child button's click.
    static constexpr float kDragThreshold = 10.f;

    void visit(Renderer& renderer, const Affine& parentToWorld) override;
    void onEnter() override;
    bool init() override;

private:
    ScrollDirection direction_ = ScrollDirection::Horizontal;
    Node* inner_ = nullptr;
    bool bounce_ = false, scrollBar_ = true, enabled_ = true, touchEnabled_ = true;
};

}  // namespace eng

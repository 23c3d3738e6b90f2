/*
 * A button that claims a touch, follows it and calls its callback when the finger lifts inside.
 * The listener's handlers share three flags: tracking_ marks a claimed touch, pressed_ whether it
 * counts as down now, and cancelled_ that a scroll took it over. Each stage is also passed to the
 * nearest enclosing ScrollView, so a drag that begins on a button can scroll. Drawing reads only
 * the resulting state.
 */
#include <algorithm>

#include "draw_util.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/ui.h"

namespace eng {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    auto* b = new Button;
    // init loads the pictures by these names, so they must be set first.
    b->normalName_ = normal;
    b->pressedName_ = pressed;
    b->disabledName_ = disabled;
    if (!b->init()) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool Button::init() {
    setAnchorPoint({0.5f, 0.5f});
    normal_ = retainedPicture(normalName_);
    pressedSprite_ = retainedPicture(pressedName_);
    disabledSprite_ = retainedPicture(disabledName_);
    // Calls Node's version because the button's own would set sizeByHand_ and stop later pictures
    // from setting the size.
    Node::setContentSize(normal_ ? normal_->getContentSize() : Size{});

    listener_ = TouchClaimListener::create();
    listener_->onBegan = [this](const Touch& t) {
        if (!hitTest(t.location)) return false;
        pressed_ = true;
        tracking_ = true;
        cancelled_ = false;
        if (ScrollView* sv = scrollParent()) sv->dragBegan(t);
        return true;
    };
    listener_->onMoved = [this](const Touch& t) {
        if (!tracking_) return;
        if (ScrollView* sv = scrollParent()) {
            if (sv->dragMoved(t)) cancelPress();
        }
        // A finger that slides off and back presses the button again, unless scrolling has
        // cancelled the press; that lasts until the touch ends.
        if (!cancelled_) pressed_ = hitTest(t.location);
    };
    listener_->onEnded = [this](const Touch& t) {
        if (!tracking_) return;
        // The callback may drop the last other reference to this button; this one keeps it alive
        // until the handler returns.
        RefPtr<Button> keep(this);
        if (ScrollView* sv = scrollParent()) sv->dragEnded();
        bool click = pressed_ && !cancelled_ && hitTest(t.location);
        pressed_ = tracking_ = cancelled_ = false;
        if (click && click_) {
            // Calls a copy, so the callback may replace click_ while it runs.
            Callback cb = click_;
            cb(this);
        }
    };
    listener_->onCancelled = [this](const Touch&) {
        if (ScrollView* sv = scrollParent()) sv->dragEnded();
        pressed_ = tracking_ = cancelled_ = false;
    };
    return true;
}

Button::~Button() {
    releasePicture(normal_);
    releasePicture(pressedSprite_);
    releasePicture(disabledSprite_);
}

void Button::onEnter() {
    Node::onEnter();
    // A node can enter more than once; the check prevents a second registration.
    if (listener_ && !listener_->isRegistered()) director().dispatcher().add(listener_.get(), this);
}

void Button::setContentSize(Size s) {
    sizeByHand_ = true;
    Node::setContentSize(s);
}

void Button::loadTextureNormal(const std::string& name) {
    releasePicture(normal_);
    normalName_ = name;
    normal_ = retainedPicture(name);
    if (!sizeByHand_) Node::setContentSize(normal_ ? normal_->getContentSize() : Size{});
}

ScrollView* Button::scrollParent() const {
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* sv = dynamic_cast<ScrollView*>(p)) return sv;
    return nullptr;
}

// The point must lie inside the button and inside the view of each ScrollView above it, so a part
// scrolled out of sight can't be hit. A hidden ancestor or a disabled button or scroll view above
// also blocks the touch.
bool Button::hitTest(Vec2 world) const {
    if (!enabled_ || !touchEnabled_ || !isRunning()) return false;
    Vec2 local = convertToNodeSpace(world);
    Size s = getContentSize();
    if (!Rect(0, 0, s.width, s.height).containsPoint(local)) return false;
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == this) continue;
        if (auto* b = dynamic_cast<const Button*>(n); b && !b->isEnabled()) return false;
        if (auto* sv = dynamic_cast<const ScrollView*>(n)) {
            if (!sv->isEnabled() || !sv->viewContains(world)) return false;
        }
    }
    return true;
}

void Button::cancelPress() {
    if (!tracking_) return;
    cancelled_ = true;
    pressed_ = false;
}

void Button::draw(Renderer& renderer, const Affine& nodeToWorld) {
    const Sprite* picture = normal_;
    float scale = 1.f;
    if (!enabled_ && disabledSprite_) {
        picture = disabledSprite_;
    } else if (pressed_ && pressedSprite_) {
        picture = pressedSprite_;
    } else if (pressed_) {
        // Without a pressed picture the normal one is enlarged: a zoomScale_ of 0.1 draws it at
        // 1.1.
        scale = 1.f + zoomScale_;
    }
    if (!picture) return;
    Size c = getContentSize(), p = picture->getContentSize();
    // Centres the picture: one 60 wide in a button 100 wide starts at 20.
    drawMemberPicture(renderer, *this, picture, nodeToWorld, {(c.width - p.width) * 0.5f, (c.height - p.height) * 0.5f},
                      scale);
}

}  // namespace eng

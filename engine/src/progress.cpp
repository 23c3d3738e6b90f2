#include "engine/progress.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer;
    p->sprite_ = sprite;
    if (sprite) sprite->retain();
    p->setAnchorPoint({0.5f, 0.5f});
    p->setContentSize(sprite ? sprite->getContentSize() : Size{});
    p->autorelease();
    return p;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setPercentage(float p) {
    if (std::isnan(p)) p = 0.f;
    percent_ = std::clamp(p, 0.f, 100.f);
}

Rect ProgressTimer::visibleRect() const {
    if (!sprite_) return {};
    Size s = sprite_->getContentSize();
    float alpha = percent_ / 100.f;
    Vec2 rate{std::clamp(rate_.x, 0.f, 1.f), std::clamp(rate_.y, 0.f, 1.f)};
    Vec2 mid{std::clamp(mid_.x, 0.f, 1.f), std::clamp(mid_.y, 0.f, 1.f)};
    // Along an axis with rate 0 the whole picture shows; with rate 1 the
    // shown span is `alpha` of it, grown around the midpoint and pushed back
    // inside the picture at the edges.
    Vec2 half{((1.f - rate.x) + alpha * rate.x) * 0.5f, ((1.f - rate.y) + alpha * rate.y) * 0.5f};
    Vec2 lo = mid - half, hi = mid + half;
    if (lo.x < 0.f) {
        hi.x -= lo.x;
        lo.x = 0.f;
    }
    if (hi.x > 1.f) {
        lo.x -= hi.x - 1.f;
        hi.x = 1.f;
    }
    if (lo.y < 0.f) {
        hi.y -= lo.y;
        lo.y = 0.f;
    }
    if (hi.y > 1.f) {
        lo.y -= hi.y - 1.f;
        hi.y = 1.f;
    }
    lo.x = std::max(lo.x, 0.f);
    lo.y = std::max(lo.y, 0.f);
    return Rect(lo.x * s.width, lo.y * s.height, (hi.x - lo.x) * s.width, (hi.y - lo.y) * s.height);
}

void ProgressTimer::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (!sprite_ || !sprite_->getTexture()) return;
    Rect shown = visibleRect();
    if (!(shown.size.width > 0.f) || !(shown.size.height > 0.f)) return;
    // The sprite's content size may differ from its texture rectangle (a
    // stretched sprite): map the shown part through the rectangle.
    Size content = sprite_->getContentSize();
    Rect tr = sprite_->getTextureRect();
    float kx = tr.size.width / content.width, ky = tr.size.height / content.height;
    // visibleRect has its origin bottom-left, texture rows count from the top.
    Rect source(tr.origin.x + shown.origin.x * kx, tr.origin.y + (content.height - shown.maxY()) * ky,
                shown.size.width * kx, shown.size.height * ky);
    if (sprite_->isFlippedX()) source.origin.x = tr.origin.x + (content.width - shown.maxX()) * kx;
    if (sprite_->isFlippedY()) source.origin.y = tr.origin.y + shown.origin.y * ky;
    Affine m = nodeToWorld * Affine::translation(shown.origin.x, shown.origin.y);
    renderer.drawQuad(sprite_->getTexture(), source, shown.size, m, getOpacity(), getColor(), sprite_->getBlendFunc(),
                      sprite_->isFlippedX(), sprite_->isFlippedY(), getGlobalZOrder());
}

namespace {

class ProgressFromTo : public TimedAction {
public:
    ProgressFromTo(float duration, float from, float to) : TimedAction(duration), from_(from), to_(to) {}
    void update(float t) override {
        if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
    }

private:
    float from_, to_;
};

}  // namespace

namespace act {
Action* progressFromTo(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo(duration, fromPercent, toPercent);
    a->autorelease();
    return a;
}
}  // namespace act

}  // namespace eng

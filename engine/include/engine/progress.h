// Bar-type progress timers.
#pragma once

#include <string>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

// Content size = the sprite's; anchored at its centre. Drawn with the
// sprite's picture, blend and flips and the timer's own opacity and colour.
class ProgressTimer : public Node {
public:
    // Never null; a null sprite gives a timer that draws nothing.
    static ProgressTimer* create(Sprite* sprite);
    // Which axes the bar grows along, (1, 0) = horizontal.
    void setBarChangeRate(Vec2 rate) { rate_ = rate; }
    Vec2 getBarChangeRate() const { return rate_; }
    // Where the bar grows from, (0, y) = from the left.
    void setMidpoint(Vec2 m) { mid_ = m; }
    Vec2 getMidpoint() const { return mid_; }
    // Clamped to 0..100.
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_; }
    // Part of the picture shown at the current percentage, in the picture's
    // own pixels (origin bottom-left).
    Rect visibleRect() const;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    ~ProgressTimer() override;

private:
    Sprite* sprite_ = nullptr;
    Vec2 rate_{1, 1}, mid_{0.5f, 0.5f};
    float percent_ = 0.f;
};

namespace act {
Action* progressFromTo(float duration, float fromPercent, float toPercent);
}  // namespace act

}  // namespace eng

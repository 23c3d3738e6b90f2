/*
 * Drives a gauge with two separate action sequences, one on the frame and one on the fill; the
 * fill is the frame's child, so it slides and hides with it. Nothing ties their lengths together:
 * with the default values the fill ends at 1 + 5 = 6 s, just as the frame has slid in for 1 s and
 * rested for 5 s. Call create first; before it, runs do nothing and the percentage reads 0.
 */
#include "recipes/common/TimedProgressBar.h"

using namespace eng;

namespace recipe {

void TimedProgressBar::create(Node* parent, int z, Vec2 startPoint, float scale, const Look& look) {
    frame_ = Sprite::create(look.framePicture);
    frame_->setName("progressFrame");
    frame_->setScale(scale);
    frame_->setAnchorPoint({0.5f, 0.5f});
    frame_->setPosition(startPoint);
    frame_->setVisible(false);
    parent->addChild(frame_, z);

    Sprite* bar = Sprite::create(look.fillPicture);
    fill_ = ProgressTimer::create(bar);
    fill_->setName("progressFill");
    // Only the height changes (the full width always shows), growing from
    // the bottom edge upwards.
    fill_->setBarChangeRate({0.f, 1.f});
    fill_->setMidpoint({1.f, 0.f});
    fill_->setPercentage(0.f);
    // At the frame's centre in its own, unscaled space; the frame's scale
    // carries over to the fill.
    const Size frameSize = frame_->getContentSize();
    fill_->setPosition(frameSize.width * 0.5f, frameSize.height * 0.5f);
    frame_->addChild(fill_);
}

void TimedProgressBar::runFills(float delay, const std::vector<Fill>& fills) {
    if (!fill_) return;
    std::vector<Action*> steps;
    if (delay > 0.f) steps.push_back(act::delay(delay));
    for (const Fill& f : fills) steps.push_back(act::progressFromTo(f.time, f.from, f.to));
    // No delay and no fills leave nothing to play, so an empty sequence is not built.
    if (steps.empty()) return;
    fill_->runAction(act::sequence(steps));
}

void TimedProgressBar::run(const Run& r) {
    if (!frame_) return;
    runFills(r.fillDelay, r.fills);

    std::vector<Action*> steps = {
        act::show(),
        act::moveTo(r.slideIn, r.restPoint),
        act::delay(r.hold),
        act::moveTo(r.slideOut, r.exitPoint),
        act::hide(),
    };
    for (const auto& followUp : r.followUps) {
        // Calling an empty std::function throws, so empty follow-ups get no step.
        if (followUp) steps.push_back(act::call(followUp));
    }
    frame_->runAction(act::sequence(steps));
}

void TimedProgressBar::setFill(float percent) {
    if (!fill_) return;
    // A fill still running would overwrite the new value on its next step.
    fill_->stopAllActions();
    fill_->setPercentage(percent);
}

float TimedProgressBar::fillPercent() const { return fill_ ? fill_->getPercentage() : 0.f; }

}  // namespace recipe

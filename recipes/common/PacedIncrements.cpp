/*
 * Changes a node's property, such as scale or opacity, in timed steps while a tool is over an
 * area. Each move call tests contact, then the cooldown, and makes at most one step. When a stage
 * reaches its threshold the next stage's node replaces it, and the last stage ends in complete;
 * release sends a dropped tool back to its spot.
 */
#include "recipes/common/PacedIncrements.h"

#include <algorithm>
#include <cmath>

#include "app/SceneKit.h"
#include "engine/grid.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

WorkedProperty scaleProperty() {
    return {[](const Node* node) { return node->getScale(); }, [](Node* node, float value) { node->setScale(value); }};
}

WorkedProperty opacityProperty() {
    return {[](const Node* node) { return float(node->getOpacity()); },
            [](Node* node, float value) {
                // Clamped before the cast so the value cannot wrap: 260 becomes 255 and -3 becomes
                // 0. Opacity is stored whole, so a tick of 0.4 would leave 100 at 100.
                node->setOpacity(std::uint8_t(std::clamp(std::lround(value), 0l, 255l)));
            }};
}

// The stage is not stored but read from visibility, so showing or hiding a worked node elsewhere
// changes it.
int PacedIncrements::currentStage() const {
    for (int i = int(stages.size()) - 1; i > 0; --i) {
        if (stages[std::size_t(i)].worked->isVisible()) return i;
    }
    return 0;
}

bool PacedIncrements::meetsArea() const {
    const Node* tested = probe ? probe : tool;
    return tested->getBoundingBox().intersectsRect(area->getBoundingBox());
}

bool PacedIncrements::reached(const PacedStage& stage) const {
    const double value = double(property.get(stage.worked));
    // The sign of tick gives the direction: growing values finish at or above the threshold,
    // shrinking ones at or below.
    return stage.tick >= 0.0 ? value >= stage.threshold : value <= stage.threshold;
}

void PacedIncrements::stopRipples() const {
    for (const PacedStage& stage : stages) {
        if (stage.grid) stage.grid->stopAllActions();
        if (stage.counterpartGrid) stage.counterpartGrid->stopAllActions();
    }
}

bool PacedIncrements::move(RecipeStep& step) const {
    if (followsFinger) {
        tool->setPosition(step.touchPoint);
        if (probe) probe->setPosition(step.touchPoint + probeOffset);
    }
    const bool onArea = meetsArea();
    if (onContact) onContact(onArea);
    if (!onArea) return false;
    if (!cooldownIdle(timerNode)) return false;
    if (!sound.empty()) step.playGated(sound);
    startCooldown(timerNode, period);

    const int index = currentStage();
    const PacedStage& stage = stages[std::size_t(index)];
    // With value 0.45, tick 0.1 and threshold 0.5, the later check finishes in this unit at 0.55;
    // the early check finishes one unit later, still at 0.55.
    bool done = stage.thresholdBeforeUnit && reached(stage);
    if (!done) {
        property.set(stage.worked, float(double(property.get(stage.worked)) + stage.tick));
        if (stage.counterpart) {
            property.set(stage.counterpart, float(double(property.get(stage.counterpart)) - stage.tick));
        }
        done = !stage.thresholdBeforeUnit && reached(stage);
    }
    for (Node* grid : {stage.grid, stage.counterpartGrid}) {
        if (grid) grid->runAction(act::waves3D(ripple.duration, ripple.gridX, ripple.gridY, ripple.waves, ripple.amplitude));
    }
    if (!done) return true;
    if (index + 1 < int(stages.size())) {
        const PacedStage& next = stages[std::size_t(index) + 1];
        stage.worked->setVisible(false);
        next.worked->setVisible(true);
        property.set(next.worked, next.startValue);
        if (onHandOver) onHandOver(index);
    } else {
        complete(step);
    }
    return true;
}

void PacedIncrements::complete(RecipeStep& step) const {
    game::stopAllEffects();
    if (onComplete) onComplete();
    step.dragging = 0;
    stopRipples();
    tool->setTag(usedTag);
    if (onLeave) onLeave();
}

void PacedIncrements::release(RecipeStep& step, Vec2 spot, float time) const {
    step.TouchStatus(false);
    step.dragging = 0;
    game::stopAllEffects();
    stopRipples();
    tool->runAction(act::sequence({act::moveTo(time, spot), step.callHandIndication()}));
}

}  // namespace recipe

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
                node->setOpacity(std::uint8_t(std::clamp(std::lround(value), 0l, 255l)));
            }};
}

int PacedIncrements::currentStage() const {
    for (int i = int(stages.size()) - 1; i > 0; --i) {
        if (stages[std::size_t(i)].worked->isVisible()) return i;
    }
    return 0;
}

bool PacedIncrements::meetsArea() const { return tool->getBoundingBox().intersectsRect(area->getBoundingBox()); }

void PacedIncrements::stopRipples() const {
    for (const PacedStage& stage : stages) {
        if (stage.grid) stage.grid->stopAllActions();
    }
}

bool PacedIncrements::move(RecipeStep& step) const {
    tool->setPosition(step.touchPoint);
    if (!meetsArea()) return false;
    if (!cooldownIdle(timerNode)) return false;
    if (!sound.empty()) step.playGated(sound);
    startCooldown(timerNode, period);

    const int index = currentStage();
    const PacedStage& stage = stages[std::size_t(index)];
    const float value = float(double(property.get(stage.worked)) + stage.tick);
    property.set(stage.worked, value);
    if (stage.grid) {
        stage.grid->runAction(act::waves3D(ripple.duration, ripple.gridX, ripple.gridY, ripple.waves, ripple.amplitude));
    }

    const double reached = double(property.get(stage.worked));
    const bool done = stage.tick >= 0.0 ? reached >= stage.threshold : reached <= stage.threshold;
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

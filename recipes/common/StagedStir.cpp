#include "recipes/common/StagedStir.h"

#include "app/SceneKit.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

namespace {

void showPicture(Sprite* sprite, const std::string& picture) {
    if (sprite->pictureName() != picture) sprite->setTexture(picture);
}

}  // namespace

bool StagedStir::overZone() const { return probe->getBoundingBox().intersectsRect(zone->getBoundingBox()); }

void StagedStir::stopRipple() const {
    if (grid) grid->stopAllActions();
}

bool StagedStir::pick(RecipeStep& step) const {
    if (spoon->getTag() != armedValue || !spoon->getBoundingBox().containsPoint(step.touchPoint)) return false;
    step.ToolTapCommon();
    return true;
}

void StagedStir::move(RecipeStep& step) const {
    spoon->setPosition(step.touchPoint);
    probe->setPosition(step.touchPoint + probeOffset);

    if (!overZone() || spoon->getTag() != armedValue) {
        stopRipple();
        for (Node* node : stopOffZone) node->stopAllActions();
        showPicture(spoon, idlePicture);
        return;
    }

    showPicture(spoon, overPicture);

    if (cooldownIdle(gateNode)) {
        game::playEffect(sound);
        startCooldown(gateNode, gatePeriod);
        if (grid) {
            grid->runAction(act::waves3D(ripple.duration, ripple.gridX, ripple.gridY, ripple.waves, ripple.amplitude));
        }
    }

    for (const Turning& turn : turning) turn.node->setRotation(turn.node->getRotation() + turn.degrees);
    if (onStroke) onStroke();
    for (const Turning& turn : turning) {
        if (turn.wraps && turn.node->getRotation() >= 360.f) turn.node->setRotation(0.f);
    }

    if (cooldownIdle(timerNode)) {
        step.hintHand()->setVisible(false);
        startCooldown(timerNode, period);
        takeStage(step);
    }
}

void StagedStir::takeStage(RecipeStep& step) const {
    if (step.mixStage >= finalStage) return;
    step.mixStage += 1;
    if (onStage) onStage(step.mixStage);
    if (step.mixStage == finalStage) finish(step);
}

void StagedStir::finish(RecipeStep& step) const {
    spoon->setTag(usedTag);
    step.TouchStatus(false);
    game::stopAllEffects();
    step.dragging = 0;
    stopRipple();
    for (Node* node : stopOffZone) node->stopAllActions();
    showPicture(spoon, idlePicture);
    if (onFinished) onFinished();
}

void StagedStir::release(RecipeStep& step, Vec2 spot, float time) const {
    step.releaseCommon();
    stopRipple();
    showPicture(spoon, idlePicture);
    spoon->runAction(act::sequence({act::moveTo(time, spot), step.callHandIndication()}));
}

}  // namespace recipe

/*
 * Advances the stirring from touch-move events alone: move() places the spoon, tests it against
 * the zone and then consults two independent cooldowns, one for the sound and one for the stages.
 * When the stage cooldown is idle, takeStage() raises the step's mixStage, and the final stage
 * leads into finish(). The methods are const because progress lives in the step and on the nodes,
 * which is why a stir interrupted by release() can be resumed.
 */
#include "recipes/common/StagedStir.h"

#include <vector>

#include "app/SceneKit.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

namespace {

// Called on every move event, so an unchanged picture is not set again.
void showPicture(Sprite* sprite, const std::string& picture) {
    if (sprite->pictureName() != picture) sprite->setTexture(picture);
}

}  // namespace

// Bounding boxes are in parent space, so the tested node and the zone need parents with matching
// coordinates.
bool StagedStir::overZone() const {
    const Node* tested = probe ? probe : spoon;
    return tested->getBoundingBox().intersectsRect(zone->getBoundingBox());
}

void StagedStir::stopRipple() const {
    if (grid) grid->stopAllActions();
}

void StagedStir::startRipple() const {
    if (!grid) return;
    Action* wave = act::waves3D(ripple.duration, ripple.gridX, ripple.gridY, ripple.waves, ripple.amplitude);
    if (ripple.forever) {
        // A superseded wave inside a forever would restart and take the grid
        // back from the new one.
        grid->stopAllActions();
        wave = act::forever(wave);
    }
    grid->runAction(wave);
}

bool StagedStir::pick(RecipeStep& step) const {
    if (spoon->getTag() != armedValue || !spoon->getBoundingBox().containsPoint(step.touchPoint)) return false;
    step.ToolTapCommon();
    return true;
}

void StagedStir::move(RecipeStep& step) const {
    if (!followArea || followArea->containsPoint(step.touchPoint)) {
        spoon->setPosition(step.touchPoint);
        if (probe) probe->setPosition(step.touchPoint + probeOffset);
    }

    // A spoon already used counts as off the zone, so strokes after finish() take no stage.
    if (!overZone() || spoon->getTag() != armedValue) {
        if (!offZoneResets) return;
        stopRipple();
        for (Node* node : stopOffZone) node->stopAllActions();
        showPicture(spoon, idlePicture);
        return;
    }

    if (!overPictureWithStage) showPicture(spoon, overPicture);

    if (cooldownIdle(gateNode)) {
        game::playEffect(sound);
        startCooldown(gateNode, gatePeriod);
        if (!rippleWithStage) startRipple();
    }

    for (const Turning& turn : turning) turn.node->setRotation(turn.node->getRotation() + turn.degrees);
    if (onStroke) onStroke();
    // onStroke still sees the unwrapped angle: 355 plus 5 reaches it as 360 and only then becomes
    // 0. Any excess is dropped, so 362 also becomes 0.
    for (const Turning& turn : turning) {
        if (turn.wraps && turn.node->getRotation() >= 360.f) turn.node->setRotation(0.f);
    }

    // An idle timer lets the very first stroke take stage 1 at once; the period separates the
    // later stages.
    if (cooldownIdle(timerNode)) {
        if (overPictureWithStage) showPicture(spoon, overPicture);
        step.hintHand()->setVisible(false);
        startCooldown(timerNode, period);
        if (rippleWithStage) startRipple();
        takeStage(step);
    }
}

void StagedStir::takeStage(RecipeStep& step) const {
    if (step.mixStage >= finalStage) return;
    step.mixStage += 1;
    if (mixture) {
        const auto picture = stagePictures.find(step.mixStage);
        if (picture != stagePictures.end()) mixture->setTexture(picture->second);
    }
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
    // Comes last, so the actions it starts are not stopped by the cleanup above.
    if (onFinished) onFinished();
}

void StagedStir::release(RecipeStep& step, Vec2 spot, float time, float pause) const {
    step.releaseCommon();
    stopRipple();
    showPicture(spoon, idlePicture);
    std::vector<Action*> back;
    if (pause > 0.f) back.push_back(act::delay(pause));
    back.push_back(act::moveTo(time, spot));
    // Queued behind the move, so the hint returns only once the spoon is back.
    back.push_back(step.callHandIndication());
    spoon->runAction(act::sequence(back));
}

}  // namespace recipe

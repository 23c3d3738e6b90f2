/*
 * Builds the tapping hands and hit areas and carries a tap from test to reaction. hits() brings
 * the touch into the target's parent space, and fire() then plays the sound, marks the node used,
 * locks input and removes the hint. Since the tag holds the state, a target must be given armedTag
 * again before it can answer another tap.
 */
#include "recipes/common/TapTargets.h"

#include "app/SceneKit.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

// ---- TapHand ---------------------------------------------------------------------

Action* TapHand::loop() { return act::forever(act::animate({kTapPicture, kRestPicture}, kFrameTime)); }

TapHand TapHand::onLayer(Node* layer, Vec2 at, float scale, int z, bool looping) {
    TapHand made;
    made.hand = Sprite::create(kRestPicture);
    made.hand->setName("tapHand");
    made.hand->setPosition(at);
    made.hand->setScale(scale);
    made.hand->setVisible(false);
    layer->addChild(made.hand, z);
    if (looping) made.hand->runAction(loop());
    return made;
}

TapHand TapHand::inArea(Node* area, const std::string& name) {
    TapHand made;
    made.hand = Sprite::create(kRestPicture);
    made.hand->setName(name);
    made.hand->setPosition(RecipeStep::centreOf(area));
    // Opacity is the only switch for this hand, so its loop can start here once and run on unseen.
    made.hand->setOpacity(0);
    area->addChild(made.hand, 0);
    made.hand->runAction(loop());
    return made;
}

void TapHand::takeAway() const {
    hand->stopAllActions();
    hand->setVisible(false);
}

void TapHand::showInArea() const { hand->setOpacity(opacityFull); }

void TapHand::hideInArea() const { hand->setOpacity(0); }

// ---- TapArea ---------------------------------------------------------------------

TapArea TapArea::over(Node* picture, const std::string& placeholder, Vec2 local, const std::string& name,
                      const std::string& handName, int z) {
    TapArea made;
    made.area = Sprite::create(placeholder);
    made.area->setName(name);
    made.area->setPosition(local);
    made.area->setOpacity(0);
    picture->addChild(made.area, z);
    made.hand = TapHand::inArea(made.area, handName);
    return made;
}

// ---- TapTarget -------------------------------------------------------------------

Vec2 TapTarget::localTouch(const RecipeStep& step) const {
    const Node* parent = node->getParent();
    // Without a parent, or directly on the step layer, the touch is already in the right space.
    // Otherwise it goes through world space, which accounts for the picture's position, scale and
    // rotation.
    if (!parent || parent == &step) return step.touchPoint;
    return parent->convertToNodeSpace(step.convertToWorldSpace(step.touchPoint));
}

bool TapTarget::hits(const RecipeStep& step) const {
    // The null test must come first, because armed() reads the node's tag.
    return node && armed() && node->getBoundingBox().containsPoint(localTouch(step));
}

void TapTarget::playSound() const {
    if (!sound.empty()) game::playEffect(sound);
}

void TapTarget::takeOver(RecipeStep& step) const {
    node->setTag(usedTag);
    step.TouchStatus(false);
}

void TapTarget::takeHintAway() const {
    if (!hint) return;
    switch (hintForm) {
        case TapHintForm::LayerHand:
            hint->stopAllActions();
            hint->setVisible(false);
            break;
        case TapHintForm::AreaHand:
            // The loop is left running on purpose: showInArea() only restores opacity, so a
            // stopped hand would reappear motionless.
            hint->setOpacity(0);
            break;
        case TapHintForm::Pointer:
            hint->setVisible(false);
            break;
        case TapHintForm::None:
            break;
    }
}

void TapTarget::fire(RecipeStep& step) const {
    playSound();
    takeOver(step);
    takeHintAway();
}

bool TapTarget::tap(RecipeStep& step) const {
    if (!hits(step)) return false;
    fire(step);
    return true;
}

}  // namespace recipe

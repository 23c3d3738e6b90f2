/*
 * Turns a tap on the knob into a switch of the stove. tap() compares the step's toolIndex with
 * onTurn and offTurn to choose the direction, and turn() locks input, starts the animations and
 * lets the end of the flame's fade call ToolEntry.
 */
#include "recipes/common/StoveKnob.h"

#include "app/SceneKit.h"
#include "engine/action.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

bool StoveKnob::tap(RecipeStep& step) const {
    const TapTarget knobTarget = target();
    if (!knobTarget.hits(step)) return false;
    // Silencing the frying loop first, so the knob's own sound is heard.
    if (step.toolIndex == offTurn && offStopsEffects) game::stopAllEffects();
    knobTarget.playSound();
    if (step.toolIndex == onTurn) {
        turn(step, true);
    } else if (step.toolIndex == offTurn) {
        turn(step, false);
    }
    return true;
}

void StoveKnob::turn(RecipeStep& step, bool switchOn) const {
    const TapTarget knobTarget = target();
    knobTarget.takeOver(step);
    step.dragging = 0;
    knobTarget.takeHintAway();
    knob->runAction(act::rotateTo(turnTime, switchOn ? onAngle : offAngle));
    step.DelayParticle(1, pan, RecipeStep::centreOf(pan));
    flame->runAction(act::sequence({
        act::fadeTo(flameFade, switchOn ? opacityFull : 0),
        step.callToolEntry(),
    }));
    // Runs at once, while the knob and flame are still moving.
    if (onSwitched) onSwitched(switchOn);
}

}  // namespace recipe

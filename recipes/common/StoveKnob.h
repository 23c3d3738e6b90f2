// A stove is one picture with its knob, its flame (or glow) and its pan as
// children. The knob is a tap target that a step arms twice: once to switch
// the stove on and once to switch it off, each time with the step layer's
// tap hand as the hint. A tap turns the knob, bursts in the pan and fades the
// flame in or out; the flame's fade hands over to the next turn.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "recipes/common/TapTargets.h"

class RecipeStep;

namespace recipe {

struct StoveKnob {
    eng::Node* stove = nullptr;
    eng::Node* knob = nullptr;
    eng::Node* flame = nullptr;
    eng::Node* pan = nullptr;
    // The layer tap hand that points at the knob.
    eng::Node* tapHand = nullptr;

    // The turns (toolIndex values) that switch on and off, and the knob's
    // angle in each position.
    int onTurn = 0;
    int offTurn = 0;
    float onAngle = 90.f;
    float offAngle = 0.f;
    float turnTime = 1.f;
    float flameFade = 1.f;
    std::string sound = "beep.mp3";
    // Switching off also silences every effect still playing (a frying
    // loop), just before the knob's own sound.
    bool offStopsEffects = false;
    // The step's additions to a switch, run right after the common reaction.
    std::function<void(bool switchedOn)> onSwitched;

    // The knob as a tap target, tested in the stove's space.
    TapTarget target() const { return {knob, sound, tapHand, TapHintForm::LayerHand}; }

    // Touch began: true when the armed knob was hit. A hit always sounds;
    // only in the on or off turn does it also switch (the knob is never
    // armed in another turn).
    bool tap(RecipeStep& step) const;
    // The switch itself: knob used, input off, nothing carried, hint away,
    // knob turned, burst in the pan, flame faded, then ToolEntry.
    void turn(RecipeStep& step, bool switchOn) const;
};

}  // namespace recipe

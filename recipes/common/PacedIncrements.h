// Rubbing or rolling in fine paced increments: a carried tool is moved back
// and forth over an invisible work area, and each move event in which the
// tool meets the area may add one small unit (the stirTick) to a property of
// the worked sprite, but at most once per cooldown period (the stirTimer, a
// bare delay on a timer node). The property itself is the progress; there is
// no counter. The work runs through stages, each with its own sprite: when a
// stage's sprite reaches its threshold the next stage's sprite takes over
// (the current stage is the last one whose sprite shows), and the last
// threshold completes the work. Every unit sets a 3D-wave ripple going on the
// current sprite's grid node; the effect sound goes through the step's
// soundBusy gate so it does not restart on every unit.
//
// A step fills a PacedIncrements with its nodes and numbers, calls move()
// from its touch-moved hook while the tool is carried and release() from its
// touch-ended hook.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "recipes/common/NodeState.h"
#include "recipes/common/StagedStir.h"

class RecipeStep;

namespace recipe {

// The property of a worked sprite that carries the progress.
struct WorkedProperty {
    float (*get)(const eng::Node*) = nullptr;
    void (*set)(eng::Node*, float) = nullptr;
};
// The uniform scale (the default) and the opacity (0 to 255).
WorkedProperty scaleProperty();
WorkedProperty opacityProperty();

struct PacedStage {
    // The sprite worked in this stage, and the grid node it sits alone in
    // (null: no ripple).
    eng::Node* worked = nullptr;
    eng::Node* grid = nullptr;
    // What the sprite shows at when the stage before hands over to it.
    float startValue = 0.f;
    // The stirTick, in double precision: the new value is the single
    // precision rounding of (value + tick). Negative ticks work downwards.
    double tick = 0.0;
    // The stage ends on the unit after which the value (widened to double)
    // has reached this (at or above it for upward ticks, at or below it for
    // downward ones).
    double threshold = 0.0;
    // Tested before the unit instead of after it: the unit that finds the
    // value already at the threshold ends the stage and changes nothing.
    bool thresholdBeforeUnit = false;
    // A second sprite worked the other way by the same units (a layer that
    // shows as the worked sprite fades), with its own grid node; null: none.
    eng::Node* counterpart = nullptr;
    eng::Node* counterpartGrid = nullptr;
};

struct PacedIncrements {
    // The carried tool; while carried its centre sits at the finger and its
    // own bounding box is tested against the area.
    eng::Node* tool = nullptr;
    eng::Node* area = nullptr;
    // Tested against the area instead of the tool when set; it sits at the
    // finger plus probeOffset while the tool is carried.
    eng::Node* probe = nullptr;
    eng::Vec2 probeOffset;
    // False when the step moves the tool (and probe) itself before move():
    // move() then only tests and takes units where they stand.
    bool followsFinger = true;

    // stirTimer: a unit is taken only while this node runs no action; taking
    // one starts a bare delay of `period` on it.
    eng::Node* timerNode = nullptr;
    float period = 0.2f;

    std::vector<PacedStage> stages;
    WorkedProperty property = scaleProperty();
    Ripple ripple{60.f, 50, 30, 50, 20.f};

    // Started through the step's soundBusy gate (RecipeStep::playGated) on a
    // unit; "" for none.
    std::string sound;

    // The stage `ended` (0-based, not the last) has just handed over to the
    // next one (the step moves its side pictures here).
    std::function<void(int ended)> onHandOver;
    // The last stage has reached its threshold. In this order: all effects
    // stop, onComplete runs (the step's rewards and final pictures), nothing
    // is carried any more, the ripples stop, the tool gets usedTag, and
    // onLeave runs (the tool's way out).
    std::function<void()> onComplete;
    std::function<void()> onLeave;
    // Every move, once the tool follows the finger and before any unit:
    // whether it meets the area (the step shows its working or resting
    // picture).
    std::function<void(bool onArea)> onContact;

    // The stage being worked: the last one whose sprite is visible (the
    // first when none is).
    int currentStage() const;
    bool meetsArea() const;
    // Touch moved while the tool is carried: the tool follows the finger; on
    // the area, with the period run out, one unit is taken. True when a unit
    // was taken.
    bool move(RecipeStep& step) const;
    // Touch ended while carrying: input off, nothing carried, all effects
    // stopped, the ripples stopped; the tool flies back to `spot` in `time`
    // and the step's HandIndication follows. The progress reached stays;
    // soundBusy clears on its own timer.
    void release(RecipeStep& step, eng::Vec2 spot, float time) const;
    void stopRipples() const;

private:
    void complete(RecipeStep& step) const;
    bool reached(const PacedStage& stage) const;
};

}  // namespace recipe

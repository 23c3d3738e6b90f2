// Carrying tools to places over the dish, shared by the recipe steps of every
// dish:
//  - DragTool: a tool dragged until its invisible probe (or its own box)
//    meets an invisible drop zone; let go off target it flies back.
//  - ScoopSpoon: a DragTool whose first tap scoops (the spoon keeps its load
//    in its opacity mark) and whose next tap picks it up.
//  - EggCarry: eggs picked out of a container in the container's own space,
//    carried through a proxy sprite that follows the finger.
//  - pourSequence / shakeSequence / streamSequence / fadeInSequence: the
//    action sequences of tilt-and-pour and shake, built from plain data.
// Each piece holds only per-step data; the step's touch hooks call them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "recipes/common/NodeState.h"

class RecipeStep;

namespace recipe {

struct DragTool {
    eng::Sprite* tool = nullptr;
    // Tested against the zone instead of the tool; null tests the tool's own
    // bounding box.
    eng::Node* probe = nullptr;
    // Where the probe sits from the finger while the tool is carried.
    eng::Vec2 probeOffset;
    eng::Node* zone = nullptr;
    // The tag that makes this tool usable in its turn.
    int armedValue = armedTag;
    // Where the tool waits in its turn and flies back to when let go.
    eng::Vec2 readySpot;
    float returnTime = 0.3f;
    // Picture while held ("" keeps the picture).
    std::string heldPicture;
    // DelayTask number that gives the resting picture back after a return
    // (0: none).
    int restingTask = 0;

    // The touch-began test: the point is inside the tool and the tool is
    // armed with this turn's value.
    bool contains(eng::Vec2 point) const;
    bool armed() const { return tool->getTag() == armedValue; }
    // Tool at the finger, probe at the finger plus its offset.
    void follow(eng::Vec2 finger) const;
    // The probe's (or the tool's) box meets the zone's box.
    bool reachesZone() const;

    // Touch began: an armed tool under the finger is picked up
    // (ToolTapCommon and its held picture). True when picked.
    bool pick(RecipeStep& step) const;
    // Touch moved while carrying: follows the finger; on a hit the tool is
    // taken over (usedTag, input off, not dragging, hint hidden) and true
    // comes back: the caller then starts the tool's action sequence.
    bool carry(RecipeStep& step) const;
    // Touch ended while carrying: the common release, then the flight back
    // to the ready spot, the resting picture and the hint again.
    void release(RecipeStep& step) const;
    // Only the flight back (for steps whose release differs).
    eng::Action* returnSequence(RecipeStep& step) const;
};

// The load lives on the spoon as a child sprite and as the spoon's opacity:
// opacityMark means loaded.
struct ScoopSpoon : DragTool {
    eng::Node* load = nullptr;
    std::string scoopSound = "add butter.mp3";

    bool loaded() const { return isMarked(tool); }
    // Touch began: an armed spoon under the finger scoops when empty (and is
    // not picked up), or is picked up when loaded. True when it reacted.
    bool tap(RecipeStep& step) const;
    void scoop(RecipeStep& step) const;
    // The hit: the spoon is empty again at once, its load fades away while
    // it pours.
    void deliver() const;
};

struct EggCarry {
    // The eggs' parent; the pick converts the touch into its space.
    eng::Node* container = nullptr;
    // The node whose armedTag allows a pick (the container itself in most
    // steps, or the tool the egg goes into).
    eng::Node* armedNode = nullptr;
    // Egg 1 first.
    std::vector<eng::Node*> eggs;
    eng::Node* proxy = nullptr;
    eng::Node* zone = nullptr;
    // Whether the drop also requires armedNode to be armed.
    bool dropNeedsArmed = false;

    // The egg number (1-based) under the touch, or 0: the first egg whose box
    // holds the point, while armedNode is armed, the egg is not spent and
    // nothing is carried.
    int eggAt(const RecipeStep& step) const;
    eng::Node* egg(int number) const { return eggs.at(number - 1); }
    // Touch began: picks an egg (ToolTapCommon, selectedEgg, egg hidden).
    bool pick(RecipeStep& step) const;
    // Touch moved: the proxy follows the finger; true on a drop, after which
    // the dropped egg is spent, nothing is carried, input is off and the hint
    // hidden.
    bool carry(RecipeStep& step) const;
    bool reachesZone() const;
    // Touch ended while carrying: the common release; the proxy flies to
    // `backTo` in `time` and is parked at `park` (then `afterPark`), and the
    // carried egg shows in the container again as the proxy arrives, with
    // the hint.
    void release(RecipeStep& step, eng::Vec2 backTo, float time, eng::Vec2 park,
                 std::function<void()> afterPark = {}) const;
};

// Tilt-and-pour of one tool, in this order: to the pour point, tilt, start of
// the pour, the pour time, end of the pour, tilt back, after the tilt, home,
// at home, pause, off the table, burst, finish. Empty call-backs and a
// leave time below 0 are left out.
struct PourPlan {
    eng::Vec2 pourPoint;
    float moveTime = 0.3f;  // 0 places the tool at once
    float angle = 0.f;
    float tiltTime = 0.2f;
    std::function<void()> startPour = {};
    float pourTime = 0.f;
    std::function<void()> endPour = {};
    float tiltBackTime = 0.2f;
    std::function<void()> afterTilt = {};
    eng::Vec2 home;
    float homeTime = 0.5f;
    std::function<void()> atHome = {};
    float pause = 0.f;
    eng::Vec2 leaveTo;
    float leaveTime = -1.f;
    std::function<void()> burst = {};
    std::function<void()> finish = {};
};
eng::Action* pourSequence(const PourPlan& plan);

// Shake of a shaker over the dish: to the shake point while turning, the
// pouring picture, a short settle, jumps in place (then at each further
// station: pause, move, jumps), a hold, the held picture,
// back home while turning upright, burst, pause, off the table, finish.
struct ShakePlan {
    eng::Vec2 at;
    float moveTime = 0.5f;
    float angle = -120.f;
    float turnTime = 0.5f;
    std::function<void()> pouring = {};
    float settle = 0.1f;
    float jumpTime = 1.0f;
    float jumpHeight = 15.f;
    int jumps = 2;
    // Further places the shaker dusts after the first, in order: each after
    // its pause, a move there and the same jumps in place. The hold follows
    // the last of them.
    struct Station {
        float pause = 0.5f;
        eng::Vec2 at;
        float moveTime = 0.5f;
    };
    std::vector<Station> furtherStations = {};
    float hold = 1.5f;
    std::function<void()> held = {};
    eng::Vec2 home;
    float homeTime = 1.0f;
    float turnBackTime = 0.5f;
    std::function<void()> burst = {};
    float pause = 0.5f;
    eng::Vec2 leaveTo;
    float leaveTime = 0.5f;
    std::function<void()> finish = {};
};
eng::Action* shakeSequence(const ShakePlan& plan);

// Tip of a bowl or plate over the dish: to the tip point while squashing to
// the tipped scale, the hold while its contents slide out, back to the
// resting scale, home, off the table, finish.
struct TipPlan {
    eng::Vec2 at;
    float moveTime = 0.75f;
    eng::Vec2 tippedScale{1.f, 1.f};
    float hold = 0.f;
    float restScale = 1.f;
    float restTime = 0.5f;
    eng::Vec2 home;
    float homeTime = 0.5f;
    eng::Vec2 leaveTo;
    float leaveTime = 0.5f;
    std::function<void()> finish = {};
};
eng::Action* tipSequence(const TipPlan& plan);

// A stream (particles under a tool): [delay, show, onShow, shown for,
// hide, onHide].
eng::Action* streamSequence(float delay, float shownFor, std::function<void()> onShow = {},
                            std::function<void()> onHide = {});
// An ingredient layer: [delay, fade to 255 over `time`, then].
eng::Action* fadeInSequence(float delay, float time, std::function<void()> then = {});

}  // namespace recipe

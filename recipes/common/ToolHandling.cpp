/*
 * Carries kitchen tools under the finger, decides when they reach their drop zone, and builds the
 * timed action sequences that follow. A pick tests the touch and marks the start of a carry,
 * carry() runs on touch moves until it reports a hit, and a release sends the tool back. The node
 * tag is the shared state that arms a tool or an egg, while the step's `dragging` and
 * `selectedEgg` say what is in hand. The sequence builders only assemble actions from plan data;
 * nothing moves until the caller runs the result on a node.
 */
#include "recipes/common/ToolHandling.h"

#include <utility>

#include "app/SceneKit.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

namespace {

// An unset hook adds no part, since invoking an empty std::function would throw when the sequence
// got to it.
void appendCall(std::vector<Action*>& parts, const std::function<void()>& fn) {
    if (fn) parts.push_back(act::call(fn));
}

}  // namespace

// ---- DragTool ------------------------------------------------------------------

bool DragTool::contains(Vec2 point) const { return tool->getBoundingBox().containsPoint(point); }

// Tool and probe are positioned separately, so the probe has to move here too or reachesZone()
// would test its old place.
void DragTool::follow(Vec2 finger) const {
    tool->setPosition(finger);
    if (probe) probe->setPosition(finger + probeOffset);
}

// Both boxes are in their parents' spaces, so the tested node and the zone need parents that share
// one coordinate space.
bool DragTool::reachesZone() const {
    const Node* tested = probe ? probe : tool;
    return tested->getBoundingBox().intersectsRect(zone->getBoundingBox());
}

bool DragTool::pick(RecipeStep& step) const {
    if (!armed() || !contains(step.touchPoint)) return false;
    step.ToolTapCommon();
    if (!heldPicture.empty()) tool->setTexture(heldPicture);
    return true;
}

bool DragTool::carry(RecipeStep& step) const {
    follow(step.touchPoint);
    // Tested after follow(), so the box is the one at the current finger position. The usedTag set
    // below makes armed() fail on later moves, so one hit starts one action sequence.
    if (!armed() || !reachesZone()) return false;
    tool->setTag(usedTag);
    step.TouchStatus(false);
    step.dragging = 0;
    step.hintHand()->setVisible(false);
    return true;
}

// With returnTime 0.3 and restingTask 0 this is a 0.3 s flight and then the hint; a non-zero task
// runs between the two, once the tool has landed.
Action* DragTool::returnSequence(RecipeStep& step) const {
    std::vector<Action*> parts{act::moveTo(returnTime, readySpot)};
    if (restingTask != 0) parts.push_back(step.callTask(restingTask));
    parts.push_back(step.callHandIndication());
    return act::sequence(parts);
}

void DragTool::release(RecipeStep& step) const {
    step.releaseCommon();
    tool->runAction(returnSequence(step));
}

// ---- ScoopSpoon ------------------------------------------------------------------

bool ScoopSpoon::tap(RecipeStep& step) const {
    if (!armed() || !contains(step.touchPoint)) return false;
    step.hintHand()->setVisible(false);
    // Opacity picks the branch: an empty spoon scoops and stays on the table, a loaded one starts
    // a carry. As scoop() sets usedTag, the spoon must be armed again before the second tap can
    // count.
    if (loaded()) {
        step.ToolTapCommon();
    } else {
        scoop(step);
    }
    return true;
}

void ScoopSpoon::scoop(RecipeStep& step) const {
    tool->setTag(usedTag);
    tool->setOpacity(opacityMark);
    game::playEffect(scoopSound);
    // Input stays on: back, Menu and the notes icon work during the scoop.
    // A dialog opened meanwhile is safe from the unlock that ends it
    // (TouchStatus keeps input off under a dialog), and a lock taken before
    // that unlock lands (the spoon carried and let go at once) cancels it.
    const Vec2 at = tool->getPosition();
    // The start point is read before any move, so the dip ends exactly where it began: with both
    // ratios 1, a spoon at (300, 200) goes to (290, 190) and back in 1 s.
    tool->runAction(act::sequence({
        act::moveTo(0.5f, {at.x - 10.f * step.ratioX, at.y - 10.f * step.ratioY}),
        act::moveTo(0.5f, at),
        step.callHandIndication(),
    }));
    tool->runAction(act::sequence({act::rotateTo(0.5f, -15.f), act::rotateTo(0.5f, 0.f)}));
    // The 0.5 s delay matches the first half of the dip, so the load appears at its far end, at
    // once because the fade takes no time.
    load->runAction(act::sequence({act::delay(0.5f), act::fadeTo(0.f, opacityFull)}));
}

// Full opacity makes loaded() false straight away, though the load itself is gone only after 0.4 +
// 3 = 3.4 s.
void ScoopSpoon::deliver() const {
    tool->setOpacity(opacityFull);
    load->runAction(act::sequence({act::delay(0.4f), act::fadeTo(3.f, 0)}));
}

// ---- EggCarry ------------------------------------------------------------------

int EggCarry::eggAt(const RecipeStep& step) const {
    if (armedNode->getTag() != armedTag || step.dragging != 0) return 0;
    // Egg boxes are in the container's space, so the touch goes from the step's space through
    // world space into it.
    const Vec2 local = container->convertToNodeSpace(step.convertToWorldSpace(step.touchPoint));
    for (std::size_t i = 0; i < eggs.size(); ++i) {
        if (!eggs[i]->getBoundingBox().containsPoint(local)) continue;
        // A spent egg is skipped rather than ending the search, so an intact egg overlapping it
        // can still be found.
        if (eggs[i]->getTag() == crackedEggTag) continue;
        return int(i) + 1;
    }
    return 0;
}

bool EggCarry::pick(RecipeStep& step) const {
    const int number = eggAt(step);
    if (number == 0) return false;
    step.ToolTapCommon();
    step.selectedEgg = number;
    egg(number)->setVisible(false);
    return true;
}

bool EggCarry::reachesZone() const { return proxy->getBoundingBox().intersectsRect(zone->getBoundingBox()); }

bool EggCarry::carry(RecipeStep& step) const {
    proxy->setPosition(step.touchPoint);
    if (!reachesZone()) return false;
    // The proxy has already moved, so an unarmed target only refuses the drop and the egg stays in
    // hand.
    if (dropNeedsArmed && armedNode->getTag() != armedTag) return false;
    step.dragging = 0;
    step.TouchStatus(false);
    step.hintHand()->setVisible(false);
    // Needs the number stored by pick(): egg() uses at(), which throws for 0. The tag keeps
    // eggAt() from offering this egg again.
    egg(step.selectedEgg)->setTag(crackedEggTag);
    return true;
}

void EggCarry::release(RecipeStep& step, Vec2 backTo, float time, Vec2 park, std::function<void()> afterPark) const {
    step.releaseCommon();
    std::vector<Action*> flight{act::moveTo(time, backTo), act::place(park)};
    if (afterPark) flight.push_back(act::call(std::move(afterPark)));
    proxy->runAction(act::sequence(flight));
    // Runs on the egg beside the proxy's flight; the equal `time` makes the egg reappear just as
    // the proxy is parked.
    egg(step.selectedEgg)->runAction(act::sequence({act::delay(time), act::show(), step.callHandIndication()}));
}

// ---- sequences -------------------------------------------------------------------

Action* pourSequence(const PourPlan& plan) {
    std::vector<Action*> parts;
    parts.push_back(act::moveTo(plan.moveTime, plan.pourPoint));
    parts.push_back(act::rotateTo(plan.tiltTime, plan.angle));
    appendCall(parts, plan.startPour);
    parts.push_back(act::delay(plan.pourTime));
    appendCall(parts, plan.endPour);
    parts.push_back(act::rotateTo(plan.tiltBackTime, 0.f));
    appendCall(parts, plan.afterTilt);
    parts.push_back(act::moveTo(plan.homeTime, plan.home));
    appendCall(parts, plan.atHome);
    if (plan.pause > 0.f) parts.push_back(act::delay(plan.pause));
    // Zero still counts as a leave and moves the tool at once; the default of -1 leaves it at
    // home.
    if (plan.leaveTime >= 0.f) parts.push_back(act::moveTo(plan.leaveTime, plan.leaveTo));
    appendCall(parts, plan.burst);
    appendCall(parts, plan.finish);
    return act::sequence(parts);
}

// A spawn lasts as long as its longer part. With the defaults and no further stations, `held` runs
// at 0.5 + 0.1 + 1 + 1.5 = 3.1 s, `burst` at 4.1 s and `finish` at 5.1 s; each default station
// adds 2 s.
Action* shakeSequence(const ShakePlan& plan) {
    std::vector<Action*> parts;
    parts.push_back(act::spawn({act::moveTo(plan.moveTime, plan.at), act::rotateTo(plan.turnTime, plan.angle)}));
    appendCall(parts, plan.pouring);
    parts.push_back(act::delay(plan.settle));
    // The jump's target is where the tool already stands, so it bounces on the spot.
    parts.push_back(act::jumpTo(plan.jumpTime, plan.at, plan.jumpHeight, plan.jumps));
    for (const ShakePlan::Station& station : plan.furtherStations) {
        parts.push_back(act::delay(station.pause));
        parts.push_back(act::moveTo(station.moveTime, station.at));
        parts.push_back(act::jumpTo(plan.jumpTime, station.at, plan.jumpHeight, plan.jumps));
    }
    parts.push_back(act::delay(plan.hold));
    appendCall(parts, plan.held);
    parts.push_back(act::spawn({act::moveTo(plan.homeTime, plan.home), act::rotateTo(plan.turnBackTime, 0.f)}));
    appendCall(parts, plan.burst);
    parts.push_back(act::delay(plan.pause));
    parts.push_back(act::moveTo(plan.leaveTime, plan.leaveTo));
    appendCall(parts, plan.finish);
    return act::sequence(parts);
}

Action* tipSequence(const TipPlan& plan) {
    std::vector<Action*> parts;
    parts.push_back(act::spawn({act::moveTo(plan.moveTime, plan.at),
                                act::scaleTo(plan.moveTime, plan.tippedScale.x, plan.tippedScale.y)}));
    parts.push_back(act::delay(plan.hold));
    // One factor for both axes undoes the uneven squash before the bowl travels home.
    parts.push_back(act::scaleTo(plan.restTime, plan.restScale));
    parts.push_back(act::moveTo(plan.homeTime, plan.home));
    parts.push_back(act::moveTo(plan.leaveTime, plan.leaveTo));
    appendCall(parts, plan.finish);
    return act::sequence(parts);
}

Action* streamSequence(float delay, float shownFor, std::function<void()> onShow, std::function<void()> onHide) {
    std::vector<Action*> parts{act::delay(delay), act::show()};
    appendCall(parts, onShow);
    parts.push_back(act::delay(shownFor));
    parts.push_back(act::hide());
    appendCall(parts, onHide);
    return act::sequence(parts);
}

// The fade starts from the node's current opacity, so the caller has to make the layer transparent
// beforehand for it to be seen appearing.
Action* fadeInSequence(float delay, float time, std::function<void()> then) {
    std::vector<Action*> parts{act::delay(delay), act::fadeTo(time, opacityFull)};
    appendCall(parts, then);
    return act::sequence(parts);
}

}  // namespace recipe

/*
 * Plays one spoonful as parallel actions on spoon, stream and heap, joined by the sugar bowl on
 * the last one. Only matching delays and durations hold them together.
 */
#include "recipes/tiramisu/SugarSpoonful.h"

#include "recipes/common/RecipeStep.h"
#include "recipes/common/ToolHandling.h"

namespace tiramisu {

void pourSpoonful(RecipeStep& step, const SugarPour& parts, bool last) {
    using namespace eng;
    // The callbacks run after this function has returned, when parts may be gone, so they capture
    // copied pointers.
    RecipeStep* s = &step;
    Node* landsOn = parts.landsOn;
    parts.spoon->runAction(recipe::pourSequence({
        .pourPoint = step.t(515, 620),
        .moveTime = 0.25f,
        .angle = 15.f,
        .tiltTime = 0.25f,
        .startPour = [s] { s->DelaySound(9); },
        .pourTime = 3.0f,
        .endPour = [s] { s->DelaySound(99); },
        .tiltBackTime = 0.25f,
        .home = step.t(690, 800),
        .homeTime = 0.5f,
        .pause = 0.25f,
        .leaveTo = step.t(1458, 800),
        // After the first spoonful the spoon waits at home for the second.
        .leaveTime = last ? 0.5f : -1.f,
        .burst = [s, landsOn] { s->DelayParticle(1, landsOn, RecipeStep::centreOf(landsOn)); },
        .finish =
            [s, last] {
                if (last) {
                    s->ToolEntry();
                } else {
                    s->HandIndication();
                }
            },
    }));
    // The spoon needs 0.25 + 0.25 s to move and tilt, then pours for 3 s.
    parts.stream->runAction(recipe::streamSequence(0.5f, 3.0f));
    parts.heap->runAction(act::sequence({act::delay(0.5f), act::scaleTo(3.0f, last ? 1.0f : 0.5f)}));
    // 0.25 + 0.25 + 3 + 0.25 + 0.5 + 0.25 = 4.5 s, when the spoon leaves too.
    if (last) parts.sugarBowl->runAction(act::sequence({act::delay(4.5f), act::moveTo(0.5f, step.t(1423, 745))}));
}

}  // namespace tiramisu

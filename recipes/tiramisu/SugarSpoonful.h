// The sugar spoonful the first two tiramisu steps pour alike: the spoon
// tilts over the mixing bowl for 3 s with the pouring sound, the stream runs,
// the heap grows to half and then to full size, and after the last spoonful
// the spoon and the sugar bowl leave the table.
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"

class RecipeStep;

namespace tiramisu {

struct SugarPour {
    eng::Sprite* spoon = nullptr;
    eng::Node* stream = nullptr;
    eng::Node* heap = nullptr;
    eng::Node* sugarBowl = nullptr;
    eng::Node* landsOn = nullptr;  // where the success burst shows
};

// The spoonful's actions; the last one ends the turn (ToolEntry), an
// earlier one re-arms the spoon (HandIndication).
void pourSpoonful(RecipeStep& step, const SugarPour& parts, bool last);

}  // namespace tiramisu

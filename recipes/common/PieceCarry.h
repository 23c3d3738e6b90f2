// A set of like pieces on the table (biscuits, rice balls) of which the player
// carries one at a time: each touch asks the pieces in a fixed order and takes
// the first whose bounding box holds the touch and that the step's rule lets
// go; while carried, the piece follows the finger in its parent's space and a
// probe follows the finger in the step layer's space, and the probe's box is
// what the step tests against its targets.
//
// Which piece qualifies and what a target does are the step's: the rule
// usually reads the piece's tag and a step flag.
#pragma once

#include <functional>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

class RecipeStep;

namespace recipe {

struct PieceCarry {
    // By index.
    std::vector<eng::Node*> pieces;
    // The order the pieces are asked in; empty: from the last index down to
    // 0, so that of overlapping pieces the one drawn later wins.
    std::vector<int> searchOrder;
    // Follows the finger while a piece is carried (null: the piece's own box
    // is tested).
    eng::Node* probe = nullptr;
    eng::Vec2 probeOffset;

    using Rule = std::function<bool(int index)>;

    // The first piece in search order whose box holds the step's touchPoint
    // (taken into the piece's parent's space) and that `qualifies`; -1 when
    // none does.
    int pieceAt(const RecipeStep& step, const Rule& qualifies) const;
    // Touch began: the piece found is picked up through ToolTapCommon. Its
    // index, or -1 (nothing happens then).
    int pick(RecipeStep& step, const Rule& qualifies) const;
    // Touch moved while piece `index` is carried: the piece at the finger,
    // the probe at the finger plus its offset.
    void follow(const RecipeStep& step, int index) const;
    // The probe's box (without a probe: piece `index`'s, which then shares
    // the target's parent) meets `target`'s.
    bool meets(int index, const eng::Node* target) const;
    // The carried piece reached its target: nothing is carried any more and
    // the hint hides; `locksInput` also takes input away for the sequence
    // that follows.
    static void land(RecipeStep& step, bool locksInput);
};

}  // namespace recipe

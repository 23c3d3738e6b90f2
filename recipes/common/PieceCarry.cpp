/*
 * Finds, moves and tests a piece carried by the finger. The step keeps the index that pick returns
 * and passes it back to follow and meets, since nothing here remembers which piece is carried.
 * Both pieceAt and follow read the step's touchPoint, so it must be stored first. ToolTapCommon
 * sets dragging to 1 at the pick, and land sets it back to 0.
 */
#include "recipes/common/PieceCarry.h"

#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace recipe {

namespace {

// touchPoint is in the step's space, so a piece nested deeper needs it taken through world space
// into its parent's.
Vec2 inParentOf(const Node* piece, const RecipeStep& step) {
    const Node* parent = piece->getParent();
    if (!parent || parent == &step) return step.touchPoint;
    return parent->convertToNodeSpace(step.convertToWorldSpace(step.touchPoint));
}

}  // namespace

int PieceCarry::pieceAt(const RecipeStep& step, const Rule& qualifies) const {
    const int count = int(pieces.size());
    // The rule runs only after a box hit; an empty rule accepts the piece.
    auto asks = [&](int index) {
        if (index < 0 || index >= count || !pieces[index]) return false;
        const Node* piece = pieces[index];
        return piece->getBoundingBox().containsPoint(inParentOf(piece, step)) && (!qualifies || qualifies(index));
    };
    if (searchOrder.empty()) {
        for (int index = count - 1; index >= 0; --index) {
            if (asks(index)) return index;
        }
        return -1;
    }
    for (int index : searchOrder) {
        if (asks(index)) return index;
    }
    return -1;
}

int PieceCarry::pick(RecipeStep& step, const Rule& qualifies) const {
    const int index = pieceAt(step, qualifies);
    if (index >= 0) step.ToolTapCommon();
    return index;
}

void PieceCarry::follow(const RecipeStep& step, int index) const {
    if (index < 0 || index >= int(pieces.size()) || !pieces[index]) return;
    Node* piece = pieces[index];
    piece->setPosition(inParentOf(piece, step));
    if (probe) probe->setPosition(step.touchPoint + probeOffset);
}

bool PieceCarry::meets(int index, const Node* target) const {
    if (!target) return false;
    const Node* tested = probe;
    if (!tested && index >= 0 && index < int(pieces.size())) tested = pieces[index];
    return tested && tested->getBoundingBox().intersectsRect(target->getBoundingBox());
}

void PieceCarry::land(RecipeStep& step, bool locksInput) {
    step.dragging = 0;
    if (locksInput) step.TouchStatus(false);
    step.hintHand()->setVisible(false);
}

}  // namespace recipe

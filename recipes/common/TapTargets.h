// Things the player taps instead of dragging (an appliance's door or switch,
// a stove knob), shared by the recipe steps of every dish:
//  - TapHand: the small hand whose two pictures alternate so that it seems to
//    tap with one finger; either one hand on the step layer, moved to each
//    target as its hint, or one hand inside each TapArea, shown and hidden by
//    its opacity.
//  - TapArea: an invisible placeholder sprite laid over the part of a larger
//    picture that is to be tapped; its bounding box is the hit area.
//  - TapTarget: the tap test and the common reaction to a hit.
// The state of a target lives on nodes: its tag says whether it may be tapped
// (armedTag) or has fired (usedTag); a two-position switch keeps its position
// in its opacity; a target that acts differently the second time keeps that
// in the step layer's own tag.
#pragma once

#include <string>

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "recipes/common/NodeState.h"

class RecipeStep;

namespace recipe {

struct TapHand {
    static constexpr const char* kRestPicture = "Indication_Hand_Anim_1.png";
    static constexpr const char* kTapPicture = "Indication_Hand_Anim_2.png";
    static constexpr float kFrameTime = 0.2f;
    // The ArrowMove type that shows a layer hand with its tap loop, in the
    // steps that use it.
    static constexpr int kTapHint = 4;

    // The tapping loop: the tap picture, then the rest picture, 0.2 s each,
    // without end.
    static eng::Action* loop();

    // One hand on the step layer, hidden; `looping` starts its loop at once
    // (it then taps unseen until a hint shows it).
    static TapHand onLayer(eng::Node* layer, eng::Vec2 at, float scale, int z, bool looping);
    // One hand at the centre of an area, scale 1, z 0, at opacity 0 and
    // looping from the start: shown and hidden by its opacity only.
    static TapHand inArea(eng::Node* area, const std::string& name);

    // Layer form: the hint is ArrowMove with kTapHint (visible, its actions
    // stopped, placed, turned, then a fresh loop()); when the target fires
    // the hand is still and hidden.
    void takeAway() const;
    // Area form: opacity 255 shows it, 0 hides it; it keeps tapping either way.
    void showInArea() const;
    void hideInArea() const;

    eng::Sprite* hand = nullptr;
};

struct TapArea {
    // Adds the placeholder picture to `picture` at `local` (in the picture's
    // own space) at z 8, at opacity 0, with its own hand.
    static TapArea over(eng::Node* picture, const std::string& placeholder, eng::Vec2 local,
                        const std::string& name, const std::string& handName, int z = 8);

    eng::Sprite* area = nullptr;
    TapHand hand;
};

// How a target's hint is taken away when the target fires.
enum class TapHintForm {
    LayerHand,  // a TapHand on the step layer: stopped and hidden
    AreaHand,   // the TapHand inside a TapArea: opacity 0
    Pointer,    // a handPointer used as the hint: hidden
    None,
};

struct TapTarget {
    // Its bounding box, in its parent's space, is the hit area; its tag arms it.
    eng::Node* node = nullptr;
    // Played once on a hit, before anything else ("" plays nothing).
    std::string sound;
    eng::Node* hint = nullptr;
    TapHintForm hintForm = TapHintForm::None;

    // The step's touchPoint in the target's parent's space (a target inside a
    // composite picture is tested in that picture's space).
    eng::Vec2 localTouch(const RecipeStep& step) const;
    bool armed() const { return node->getTag() == armedTag; }
    // Only the box and the tag count, never visibility or opacity.
    bool hits(const RecipeStep& step) const;

    // The common reaction to a hit, in this order: the sound; usedTag; input
    // locked; the hint taken away.
    void fire(RecipeStep& step) const;
    // hits(), then fire(). True on a hit; the caller then runs the target's
    // own action. A miss does nothing at all, not even a sound.
    bool tap(RecipeStep& step) const;

    // Parts of fire(), for targets whose reaction is ordered differently.
    void playSound() const;
    void takeOver(RecipeStep& step) const;
    void takeHintAway() const;
};

// A two-position switch kept in the switch's opacity: fully opaque is off.
inline bool switchIsOn(const eng::Node* node) { return node->getOpacity() != opacityFull; }
// The tap of a switch: off goes on (opacityMark); on goes off and the
// opacity is left as it is (so it never reads as off again). The new
// position comes back, true for on.
inline bool flipSwitch(eng::Node* node) {
    if (switchIsOn(node)) return false;
    node->setOpacity(opacityMark);
    return true;
}

// A target that acts differently after its first use keeps that in the step
// layer's own tag, which no other code of a step touches.
inline constexpr int firstUseDoneTag = 10;
inline bool firstUseDone(const eng::Node* layer) { return layer->getTag() == firstUseDoneTag; }
inline void markFirstUse(eng::Node* layer) { layer->setTag(firstUseDoneTag); }

}  // namespace recipe

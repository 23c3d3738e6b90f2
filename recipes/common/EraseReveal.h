// Painting a new look onto a dish by erasing a frozen picture of its old look.
//
// `revealTexture`, a screen-sized render texture, holds a copy of the dish as
// it looked and lies above the new layer. Every stamp of `eraserSprite` (or of
// any other stamp sprite) multiplies the covered copy pixels, colour and alpha
// alike, by (1 - stamp alpha): the copy turns transparent there and the layer
// beneath shows through. Invisible `coveragePoint`s over the dish tell when
// enough of it has been painted; the rest of the copy can then be cleared at
// once.
//
// The brushed layers of the pizza's oil-and-sauce step use all of it; the
// serving scene takes bites with stamps made on taps, lets the frame's own
// drawing carry the stamps out (flushEachStamp = false) and has no points.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"

namespace recipe {

class EraseReveal {
public:
    // Where the eraser waits while no stroke is under way: far off every
    // target, so a stamp made there changes nothing.
    static constexpr eng::Vec2 kParkPosition{100000.f, 100000.f};

    // ---- building --------------------------------------------------------------
    // The copy: visible size truncated to whole pixels, centred on the screen
    // (the visible origin is not added), hidden until the first capture.
    eng::RenderTexture* addRevealTexture(eng::Node* parent, eng::Size visible, int z);
    // The stamp: its picture's alpha is the footprint; blend (zero, one minus
    // source alpha). Parked.
    eng::Sprite* addEraser(eng::Node* parent, const std::string& picture, float scale, float rotation, int z);
    // Hidden markers (a hidden sprite keeps its bounding box), named
    // prefix + number from 1, in the order given.
    void addCoveragePoints(eng::Node* parent, const std::string& picture, float scale, int z,
                           const std::vector<eng::Vec2>& positions, const std::string& namePrefix);

    // ---- the copy ----------------------------------------------------------------
    // Shows the texture, clears it to opaque black and draws `copyList` into
    // it in order, each node at its current transform, then centres it again.
    void capture(const std::vector<eng::Node*>& copyList);
    // One stamp of the eraser at its current position.
    void stamp() { stampWith(eraserSprite); }
    // One stamp of `stamper`: drawn into the copy with only the alpha channel
    // enabled, the mask back on all channels straight after, and (when
    // flushEachStamp) the queued drawing carried out at once. The drawing is
    // carried out with all channels written, which is what erases colour and
    // alpha together.
    void stampWith(eng::Node* stamper);
    // The whole copy transparent: the new layer shows everywhere.
    void clearAll();
    void moveEraser(eng::Vec2 to);
    void park() { moveEraser(kParkPosition); }

    // ---- coverage ----------------------------------------------------------------
    // True when `probe`'s box meets any point's box, painted or not.
    bool probeMeetsAny(const eng::Node* probe) const;
    // Tags every point under `probe` that is not painted yet and counts it
    // in `painted`; when the count becomes exactly `threshold`, `onCovered`
    // runs at once and the pass goes on over the remaining points (which may
    // still be tagged and counted; `onCovered` does not run again).
    // Returns how many points this pass painted.
    int paintUnder(const eng::Node* probe, int& painted, const std::function<void()>& onCovered) const;
    // Every point back to `tag` (not painted).
    void resetCoverage(int tag) const;
    bool isPainted(const eng::Node* point) const { return point->getTag() == paintedTag; }

    eng::RenderTexture* revealTexture = nullptr;
    eng::Sprite* eraserSprite = nullptr;
    std::vector<eng::Sprite*> coveragePoints;
    // A point's tag while it is painted in the current layer.
    int paintedTag = 10;
    // Painted points that make a layer done.
    int threshold = 47;
    // Carry out each stamp's drawing at once (a stroke), or leave it to the
    // frame's drawing (a tap).
    bool flushEachStamp = true;
};

}  // namespace recipe

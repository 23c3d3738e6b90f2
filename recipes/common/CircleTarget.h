// A drop target that is a fixed circle instead of a zone sprite: a carried
// tool's probe hits when the probe's bounding box (in its parent's space, the
// step layer) meets the circle; touching the boundary counts. Hidden probes
// are tested like visible ones. The test changes nothing; the step decides
// when to test and what else a hit needs (the tool still armed).
#pragma once

#include "engine/geometry.h"
#include "engine/node.h"

namespace recipe {

struct CircleTarget {
    eng::Vec2 centre;
    float radius = 0.f;

    // Box against circle, boundary inclusive: the box's half-extents (w, h)
    // and the centre's distances (dx, dy) from the box's centre; a miss when
    // dx > r + w or dy > r + h, a hit when dx <= w or dy <= h, else a hit when
    // the box's corner lies within r.
    static bool boxMeetsCircle(const eng::Rect& box, eng::Vec2 centre, float radius);

    bool hit(const eng::Rect& box) const { return boxMeetsCircle(box, centre, radius); }
    bool hit(const eng::Node* probe) const { return probe && hit(probe->getBoundingBox()); }
};

}  // namespace recipe

// The page-turn transition: one scene's picture is a page lifted by its
// bottom-right corner and turned away about a fold that sweeps across the
// screen to the top-left corner, uncovering the scene below.
//
// Across the fold (distance u from the corner, along the diagonal) the page
// lies flat where u > fold: exactly the scene's own picture. On the corner
// side it curls over a cylinder of radius `curl`: seen from above, its back
// shows over [fold - curl, fold] (the page's picture mirrored, faint through
// pale paper, shaded darker towards the curl's outer edge); the page beyond
// the half turn has turned away. Past the curl the scene below shows, in a
// soft shadow of the curl next to it and plainly beyond. The fold travels at
// constant speed from the corner until the curl and its shadow have left
// the screen, so the uncovered share only grows.
//
// Forward, the outgoing scene is the page; backward, the incoming scene is
// the page turning back in: the forward turn run the other way.
#pragma once

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/texture.h"

namespace eng {

class Renderer;
class Scene;

namespace page_turn {

struct Fold {
    Vec2 corner;   // world: the corner the page is lifted by
    Vec2 across;   // unit, from the corner towards the opposite one
    Vec2 along;    // unit, along the fold (across turned a quarter left)
    double at;     // the fold's distance from the corner along `across`
    double curl;   // the curl's radius
    double shadow; // width of the shadow the curl casts
    double length; // the screen's extent along `across` (its diagonal)
};

// The fold of a turn over the visible rectangle at `progress` (0..1).
Fold foldAt(Vec2 origin, Size visible, float progress, bool backward);

// What a turn keeps from frame to frame: the page's offscreen picture,
// rebuilt when the visible size changes, and the ramps the paper and the
// shadow are drawn with. Dropped once the turn is over: at tablet sizes the
// picture is tens of megabytes.
struct Pictures {
    RefPtr<RenderTexture> page;
    RefPtr<Texture> paper, fall;
};

// Queues the frame of the turn at `progress` into the renderer: the scene
// below drawn as it is, the page's scene into an offscreen picture of the
// visible size (kept in `kept`) and composed from it.
void draw(Renderer& renderer, Pictures& kept, Scene* outgoing, Scene* incoming, float progress, bool backward);

}  // namespace page_turn
}  // namespace eng

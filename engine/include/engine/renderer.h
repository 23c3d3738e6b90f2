// Software renderer: a render queue of draw commands carried out into RGBA
// targets (the screen buffer or render textures) with pixman.
//
// Commands capture everything at queue time (transform, opacity, texture,
// blend) except the channel write mask, which is global state read when a
// command is carried out. Unscaled, unturned pictures land on whole pixels;
// scaled or turned ones are filtered bilinearly and clamped at their edges.
// Tinted and turned pictures are sampled, tinted and blended in one pass by
// the renderer's own resampler.
// A picture of the texture cache drawn upright onto the screen at the same
// scale again (art scaled by the screen ratio) is drawn from a copy filtered
// once at that scale, kept across screen frames (within a memory bound) and
// lands on whole pixels.
// On large targets quads are held back and drawn together, each without what
// later opaque quads hide; the screen's clear is skipped when the first quad
// replaces every pixel with an opaque one.
// The screen is kept between frames: a frame redraws only the screen boxes
// of the commands that differ from the last frame drawn (custom commands,
// render-texture work and transitions redraw it all), with the same pixels
// as a full redraw.
// Blend factor pairs with a Porter-Duff equivalent on premultiplied pixels
// are exact (and SRC_ALPHA ones through a self-mask); others are drawn as
// premultiplied alpha with one warning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/sprite.h"

namespace eng {

class Node;
class Image;
class Texture;
class RenderTexture;

struct ColorMask {
    bool r = true, g = true, b = true, a = true;
};

// A corner of a textured triangle: its place in the node's space and the
// picture point drawn there (pixels, top-left origin).
struct TexturedVertex {
    Vec2 position;
    Vec2 texel;
};

class Renderer {
public:
    static Renderer& instance();

    // Queues a textured quad: the texture's rect `source` (pixels, top-left
    // origin) mapped to the node rectangle (0,0,w,h) under `nodeToWorld`.
    void drawQuad(Texture* texture, const Rect& source, Size quadSize, const Affine& nodeToWorld, std::uint8_t opacity,
                  BlendFunc blend, bool flipX, bool flipY, float globalZ);
    // The same with a colour tint (the node's colour multiplies the picture).
    void drawQuad(Texture* texture, const Rect& source, Size quadSize, const Affine& nodeToWorld, std::uint8_t opacity,
                  Color3B tint, BlendFunc blend, bool flipX, bool flipY, float globalZ);
    // Queues textured triangles (three indices into `vertices` each): every
    // triangle shows the picture triangle of its corners' texels, mapped
    // affinely, filtered bilinearly and clamped at the picture's edges,
    // tinted like drawQuad, covering the target pixels whose centres lie in
    // it (triangles sharing an edge leave no seam). The triangles of one call
    // are laid over each other first, then blended onto the target as one
    // picture with the blend factors drawQuad takes. Out-of-range indices,
    // degenerate triangles and a trailing partial triangle are ignored.
    void drawTriangles(Texture* texture, std::vector<TexturedVertex> vertices, std::vector<std::uint32_t> indices,
                       const Affine& nodeToWorld, std::uint8_t opacity, Color3B tint, BlendFunc blend, float globalZ);
    // Queues an arbitrary command (render-texture begin/end/save, clears).
    void queueCustom(std::function<void()> command, float globalZ = 0.f);
    // Commands queued between beginGroup and endGroup form one entry of the
    // enclosing queue at `globalZ` (a render texture's begin ... end), sorted
    // among themselves; `onEnter` runs before them and `onExit` after them
    // whatever their global z (target switches, clears, clips).
    void beginGroup(float globalZ, std::function<void()> onEnter = {}, std::function<void()> onExit = {});
    void endGroup();
    // A group whose commands draw only inside the rectangle (0,0,size) of a
    // node at `nodeToWorld`; nested clips intersect.
    void beginClip(const Affine& nodeToWorld, Size size, float globalZ);
    void endClip() { endGroup(); }
    // Carries out every queued command now, in order (global z, then queue
    // order), into the current target. Queued work is also carried out in the
    // director's drawing phase: the renderer installs a flush-only draw hook
    // when it has render-texture work queued and no hook of its own is
    // installed.
    void flush();
    std::size_t queued() const;

    // The global channel write mask (glColorMask).
    void setColorMask(ColorMask mask);
    ColorMask colorMask() const;

    // Screen target of the visible size; drawScene() visits the running scene
    // (and the outgoing one during a transition), then flushes.
    void drawScene();
    // Draws `node` and its subtree into a fresh image of the given size.
    Image* renderNode(Node* node, int width, int height);
    // The screen target's picture of this frame (straight RGBA, top row
    // first); the scene is drawn now when it was not drawn in this frame.
    Image* screenshot();
    // The screen target's own pixels, premultiplied 0xAARRGGBB words, `width`
    // per row, top row first, drawn now when the scene was not drawn in this
    // frame. Valid until the next frame is drawn or the visible size
    // changes. Hosts present these directly (no copy, no conversion).
    struct ScreenPixels {
        const std::uint32_t* data = nullptr;
        int width = 0, height = 0;
    };
    ScreenPixels screenPixels();
    // Pixel rows [top, bottom) that may differ between the frame drawn last
    // and the one drawn before it (every row after a resize or the first
    // frame); top == bottom when nothing changed.
    struct ChangedRows {
        int top = 0, bottom = 0;
        bool empty() const { return bottom <= top; }
    };
    ChangedRows changedRows() const;
    // Off by default: drawScene() finds what changed since the frame it drew
    // last (commands added, removed, reordered or changed; pictures drawn
    // into) and redraws only there, clipped, over the kept screen; frames it
    // was not asked to draw add to the change. On: every frame is drawn in
    // full (the same pixels, at a full frame's cost).
    void setFullRedraw(bool on);
    bool fullRedraw() const;
    // screenshot() written as an RGB PNG file (the screen is opaque); false
    // (with a log line) on failure.
    bool saveScreenshot(const std::string& path);
    // Installs the renderer as the director's draw hook: drawScene() every
    // frame, or with false only the flush of queued work (off by default; the
    // runner and screenshot tests turn drawing on).
    void attachToDirector(bool drawEveryFrame);
    // Removes the renderer's hook (not another one).
    void detachFromDirector();
    bool drawsEveryFrame() const;

    // Target stack (render textures push/pop themselves).
    void pushTarget(RenderTexture* target);
    void popTarget();
    // Fills the current target (a queued clear being carried out); the
    // channel mask applies.
    void clearCurrentTarget(float r, float g, float b, float a);

    // Drops the queue, the screen picture and the target stack, resets the
    // channel mask and forgets the director hook (test set-up).
    void reset();

    ~Renderer();

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng

// The game's call for the channel write mask; forwards to the renderer.
using GLboolean = unsigned char;
#ifndef GL_FALSE
#define GL_FALSE 0
#endif
#ifndef GL_TRUE
#define GL_TRUE 1
#endif
void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);

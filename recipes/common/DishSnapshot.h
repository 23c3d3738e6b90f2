// A decorated dish leaves its step as a picture: the step draws the dish
// into an off-screen canvas and saves it in the writable directory; the
// scenes that follow load that file to show the same dish.
//
// The canvas is sized from a reference picture (the dish's plate or the
// cake) times a factor, created with the step so that it starts transparent,
// and hidden in the scene. capture() draws one dish node with all its
// children centred on the canvas, hides the dish and saves the canvas; the
// drawing and the save are carried out when the renderer runs for the frame.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace recipe {

inline constexpr const char* kRawSnapshotFile = "GeneratedRenderTexture.png";
inline constexpr const char* kBakedSnapshotFile = "GeneratedRenderTexture_Baked.png";

// Where a snapshot lives: the writable directory followed by the file name.
std::string snapshotPath(const std::string& fileName);

// A sprite of the snapshot file's current content on disk, never a cached
// picture of an earlier dish. A missing or undecodable file gives an empty
// sprite that draws nothing.
eng::Sprite* loadSnapshot(const std::string& fileName);

class DishSnapshot {
public:
    static constexpr int kCanvasZ = 10;
    static constexpr int kPreviewZ = 0;

    // The canvas: whole part of (reference pixels x factor) each way, added
    // hidden to `parent` at kCanvasZ. Null `reference` gives an empty canvas.
    void create(eng::Node* parent, eng::Texture* reference, float factor);

    // The canvas size computed from the reference again.
    int width() const;
    int height() const;

    struct Capture {
        eng::Node* dish = nullptr;
        float dishScale = 1.f;  // the dish's scale while it is drawn
        bool clearFirst = false;  // clear to transparent before drawing
        std::string fileName;
        // A preview of the canvas (flipped upright, unscaled) added to
        // previewParent at previewAt; null adds none.
        eng::Node* previewParent = nullptr;
        eng::Vec2 previewAt;
    };
    // Shows the dish, draws it at the canvas centre with its children, gives
    // it local z -10 and hides it, then saves the canvas as PNG with alpha.
    // Returns the preview sprite (or null).
    eng::Sprite* capture(const Capture& what);

    eng::RenderTexture* canvas() const { return canvas_; }

private:
    eng::RenderTexture* canvas_ = nullptr;
    eng::RefPtr<eng::Texture> reference_;
    float factor_ = 1.f;
};

}  // namespace recipe

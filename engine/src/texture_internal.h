// Texture construction shared by the cache, render textures and the renderer.
#pragma once

#include <string>

#include "engine/texture.h"

namespace eng {

class RenderTexture;

// Not autoreleased: the caller owns the one reference.
Texture* newTexture(int width, int height, const std::string& key);
Texture* textureFromImage(const Image* image, const std::string& key);

struct TextureAccess {
    static void init(Texture& t, int width, int height, const std::string& key);
    static void setPlaceholder(Texture& t, bool on);
    static void setFormat(Texture& t, PixelFormat f);
    static void setOpaque(Texture& t, bool on);
    // A new picture of width x height in the same storage: the pixels are
    // left as they come until the caller fills them.
    static void reshape(Texture& t, int width, int height);
};

struct RenderTextureAccess {
    // Makes `rt` a transparent picture of width x height in place, keeping
    // its storage where it can, when its owner's is the only reference to it
    // and nothing else holds its picture (no draw or save still queued);
    // false, and `rt` untouched, otherwise or for a size it cannot hold.
    static bool resizeUnshared(RenderTexture& rt, int width, int height);
};

}  // namespace eng

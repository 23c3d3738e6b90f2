// Texture construction shared by the cache, render textures and the renderer.
#pragma once

#include <string>

#include "engine/texture.h"

namespace eng {

// Not autoreleased: the caller owns the one reference.
Texture* newTexture(int width, int height, const std::string& key);
Texture* textureFromImage(const Image* image, const std::string& key);

struct TextureAccess {
    static void init(Texture& t, int width, int height, const std::string& key);
    static void setPlaceholder(Texture& t, bool on);
    static void setFormat(Texture& t, PixelFormat f);
    static void setOpaque(Texture& t, bool on);
};

}  // namespace eng

// Sprites and the picture-related actions.
#pragma once

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"

namespace eng {

class Texture;

enum class BlendFactor {
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    // Premultiplied alpha blending (the default for textures).
    static constexpr BlendFunc alphaPremultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaStraight() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    // dst = dst * (1 - src alpha): erases where the sprite is opaque.
    static constexpr BlendFunc eraser() { return {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}; }
};

// Anchored at its centre; content size = the picture's size. A picture that
// cannot be loaded (an absolute path that fails) gives an empty sprite that
// draws nothing, never a null sprite.
class Sprite : public Node {
public:
    static Sprite* create();
    // By asset name or absolute path (see TextureCache::get).
    static Sprite* create(const std::string& nameOrPath);
    static Sprite* createWithTexture(Texture* texture);

    // Replaces the picture; the content size follows it unless keepRect.
    void setTexture(const std::string& nameOrPath, bool keepRect = false);
    void setTexture(Texture* texture, bool keepRect = false);
    Texture* getTexture() const { return texture_.get(); }
    // Part of the picture shown, in its pixels (top-left origin).
    Rect getTextureRect() const { return rect_; }
    void setTextureRect(const Rect& r);
    // Asset name or path of the current picture ("" for a raw texture).
    const std::string& pictureName() const { return picture_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    bool init() override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string picture_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
};

namespace act {
// Frame animation: the sprite's picture steps through `frames`, one per
// `delayPerFrame` seconds, and keeps the last one.
Action* animate(const std::vector<std::string>& frames, float delayPerFrame);
Action* flipX(bool flipped);
Action* flipY(bool flipped);
}  // namespace act

}  // namespace eng

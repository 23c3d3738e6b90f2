// Off-screen RGBA8888 targets that nodes are drawn into.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

enum class ImageFormat { PNG, JPEG };

// Shown as a node through its sprite (premultiplied blend, flipped upright),
// centred on the node's position; content size = the pixel size.
class RenderTexture : public Node {
public:
    // Transparent at creation. Sizes beyond the picture limits (or negative)
    // give an empty 0 x 0 texture with a log line, never null.
    static RenderTexture* create(int width, int height);

    // All of these queue commands, carried out in order by the renderer.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws `node` with its subtree at its transform as it stands now.
    void drawNode(Node* node);
    void end();
    void clear(float r, float g, float b, float a);
    // Saves into the writable directory under `fileName` (PNG with alpha or
    // JPEG without), in queue order; the file exists before the next frame's
    // timers run. The render texture stays alive until the save is done.
    void saveToFile(const std::string& fileName, ImageFormat format);
    // The same; `done` is told whether the file was written, once the save
    // has been carried out.
    void saveToFile(const std::string& fileName, ImageFormat format, std::function<void(bool written)> done);

    // The sprite showing this texture (stored bottom-up, so drawn flipped).
    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const;
    int pixelsWide() const;
    int pixelsHigh() const;
    // Straight RGBA copy of the current pixels, upright.
    class Image* newImage() const;

    void visit(Renderer& renderer, const Affine& parentToWorld) override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    ~RenderTexture() override;

private:
    friend struct RenderTextureAccess;
    bool initWith(int w, int h);
    Texture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

}  // namespace eng

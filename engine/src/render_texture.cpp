/*
 * Gives nodes an off-screen picture to draw into, made of a texture whose bottom row is stored
 * first and a flipped sprite that carries its look. begin and end only bracket a group in the
 * renderer's queue; pixels change when the queue is flushed, with the texture pushed as the target
 * for that group. Saving is queued the same way, so it sees drawing queued before it at the same
 * global Z. The queued closures hold a reference to the object, so it outlives its caller's
 * interest until they have run.
 */
#include "engine/render_texture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "image_limits.h"
#include "straight_rgba.h"
#include "texture_internal.h"

namespace eng {

// An unacceptable size does not give null: the result is then a 0 x 0 texture. Null comes back
// only when the sprite cannot be made, and the plain delete is right there because autorelease has
// not been called yet.
RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture;
    if (!rt->initWith(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWith(int w, int h) {
    if (w < 0 || h < 0 || !imageSizeAcceptable(w, h)) {
        log("render texture: refusing %d x %d pixels; the texture stays empty", w, h);
        w = h = 0;
    }
    texture_ = newTexture(w, h, "");
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    sprite_->retain();
    // Stored bottom row first: drawn flipped, the picture stands upright.
    sprite_->setFlippedY(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({float(w), float(h)});
    return true;
}

// Changes the size in place only while nobody else can notice. A begin or save still queued holds
// the render texture, and a queued quad holds its texture, so pending work also makes this return
// false with nothing changed.
bool RenderTextureAccess::resizeUnshared(RenderTexture& rt, int w, int h) {
    // The texture's references: the render texture's own and its sprite's.
    if (rt.referenceCount() != 1 || !rt.texture_ || !rt.sprite_ || rt.texture_->referenceCount() != 2 ||
        rt.sprite_->referenceCount() != 1)
        return false;
    if (w < 0 || h < 0 || !imageSizeAcceptable(w, h)) return false;
    // Much larger storage than the new size needs is given back.
    std::vector<std::uint32_t>& px = rt.texture_->premultiplied();
    // Swapping with an empty vector frees the storage, which clear() would keep. With room for
    // 1024 x 1024 pixels, a change to 512 x 512 keeps it (262144 is not above 262144), while 256 x
    // 256 gives it back.
    if (px.capacity() / 4 > std::size_t(w) * std::size_t(h)) std::vector<std::uint32_t>().swap(px);
    TextureAccess::reshape(*rt.texture_, w, h);
    rt.sprite_->setTexture(rt.texture_);
    rt.setContentSize({float(w), float(h)});
    return true;
}

RenderTexture::~RenderTexture() {
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

Texture* RenderTexture::getTexture() const {
    return texture_;
}
int RenderTexture::pixelsWide() const {
    return texture_ ? texture_->pixelsWide() : 0;
}
int RenderTexture::pixelsHigh() const {
    return texture_ ? texture_->pixelsHigh() : 0;
}

void RenderTexture::begin() {
    RefPtr<RenderTexture> self(this);
    Renderer::instance().beginGroup(
        getGlobalZOrder(), [self] { Renderer::instance().pushTarget(self.get()); },
        [self] { Renderer::instance().popTarget(); });
}

void RenderTexture::beginWithClear(float red, float green, float blue, float alpha) {
    RefPtr<RenderTexture> self(this);
    Renderer::instance().beginGroup(
        getGlobalZOrder(),
        [self, red, green, blue, alpha] {
            Renderer& r = Renderer::instance();
            r.pushTarget(self.get());
            // Must follow pushTarget, or the clear would hit the target underneath. The four
            // values are stored as given, without multiplying the colours by alpha.
            r.clearCurrentTarget(red, green, blue, alpha);
        },
        [self] { Renderer::instance().popTarget(); });
}

// Only queues the node's commands, into whichever group is open, so call it between begin and end.
// The identity parent puts world point (0, 0) at the texture's bottom-left corner.
void RenderTexture::drawNode(Node* node) {
    if (node) node->visit(Renderer::instance(), Affine::identity());
}

// Closes the innermost open group, whoever opened it, so nested render textures must end in
// reverse order.
void RenderTexture::end() {
    Renderer::instance().endGroup();
}

void RenderTexture::clear(float red, float green, float blue, float alpha) {
    beginWithClear(red, green, blue, alpha);
    end();
}

namespace {

// Upright copy for saving. JPEG has no alpha: its colours are the stored
// premultiplied ones, that is the picture laid over black.
Image* uprightImage(const Texture* tex, bool straight) {
    int w = tex->pixelsWide(), h = tex->pixelsHigh();
    Image* img = Image::create(w, h);
    if (!img) return nullptr;
    const auto& src = tex->premultiplied();
    auto& px = img->pixels();
    for (int y = 0; y < h; ++y) {
        // Turns the rows over: with h = 4, output row 0 reads stored row 3.
        const std::uint32_t* row = &src[std::size_t(h - 1 - y) * std::size_t(w)];
        std::uint8_t* out = &px[std::size_t(y) * std::size_t(w) * 4];
        if (straight) {
            unpremultiply(row, std::size_t(w), out);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = row[x];
            out[x * 4 + 0] = std::uint8_t(v >> 16);
            out[x * 4 + 1] = std::uint8_t(v >> 8);
            out[x * 4 + 2] = std::uint8_t(v);
            out[x * 4 + 3] = 255;
        }
    }
    return img;
}

}  // namespace

// Reads the pixels as they are now; drawing still waiting in the queue is not in the image.
Image* RenderTexture::newImage() const {
    if (!texture_) return nullptr;
    return uprightImage(texture_, true);
}

void RenderTexture::saveToFile(const std::string& fileName, ImageFormat format) {
    saveToFile(fileName, format, {});
}

// Returns before anything is written. Each way out of the queued command goes through finish, so a
// given callback hears of failures as well as success.
void RenderTexture::saveToFile(const std::string& fileName, ImageFormat format, std::function<void(bool)> done) {
    RefPtr<RenderTexture> self(this);
    Renderer::instance().queueCustom(
        [self, fileName, format, done = std::move(done)] {
            auto finish = [&done](bool written) {
                if (done) done(written);
            };
            std::string dir = Files::instance().getWritablePath();
            if (dir.empty()) {
                log("render texture: no writable directory; %s not saved", fileName.c_str());
                return finish(false);
            }
            auto path = Files::joinInside(dir, fileName);
            if (!path) {
                log("render texture: refusing to save under the name '%s'", fileName.c_str());
                return finish(false);
            }
            // A texture whose size was refused at creation ends here.
            if (self->pixelsWide() <= 0 || self->pixelsHigh() <= 0) {
                log("render texture: empty texture; %s not saved", fileName.c_str());
                return finish(false);
            }
            Image* img = uprightImage(self->getTexture(), format == ImageFormat::PNG);
            bool ok = img && (format == ImageFormat::PNG ? img->savePng(*path) : img->saveJpeg(*path));
            if (!ok) {
                log("render texture: saving %s failed", fileName.c_str());
                return finish(false);
            }
            trace::emit("file", fileName);
            finish(true);
        },
        getGlobalZOrder());
}

void RenderTexture::visit(Renderer& renderer, const Affine& parentToWorld) {
    Node::visit(renderer, parentToWorld);
}

// Draws the texture directly instead of visiting the sprite, which supplies only visibility,
// opacity, colour, blend and flips; its own position has no effect.
void RenderTexture::draw(Renderer& renderer, const Affine& nodeToWorld) {
    if (!texture_ || !sprite_ || !sprite_->isVisible()) return;
    // Adding 127 rounds the product to the nearest step: 200 and 200 give 40127 / 255 = 157, where
    // plain division would give 156.
    auto opacity = std::uint8_t((unsigned(getOpacity()) * unsigned(sprite_->getOpacity()) + 127) / 255);
    Size size = getContentSize();
    renderer.drawQuad(texture_, Rect({0, 0}, {float(pixelsWide()), float(pixelsHigh())}), size, nodeToWorld, opacity,
                      sprite_->getColor(), sprite_->getBlendFunc(), sprite_->isFlippedX(), sprite_->isFlippedY(),
                      getGlobalZOrder());
}

}  // namespace eng

#include "engine/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/files.h"
#include "engine/log.h"
#include "image_decode.h"
#include "image_limits.h"
#include "placeholder_label.h"
#include "placeholder_sizes.h"
#include "straight_rgba.h"
#include "texture_internal.h"

namespace eng {

namespace {

// Takes four RGBA bytes and gives 0xAARRGGBB. Adding 127 rounds the division to the nearest value:
// a channel of 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 leaves the channels as they
// are, and alpha 0 makes them 0.
std::uint32_t premultiply(const std::uint8_t* rgba) {
    std::uint32_t a = rgba[3];
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
}

// 32-bit FNV-1a. Reading the bytes as unsigned char keeps those above 127 from being
// sign-extended, and the unsigned product wraps by definition, so a name gives the same hash on
// each run and platform.
std::uint32_t fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The frame and the name are dark on every fill the name picks.
constexpr std::uint32_t kPlaceholderFrame = 0xff202020u;
constexpr std::uint32_t kPlaceholderText = 0xff141414u;

}  // namespace

// ---- Texture -----------------------------------------------------------------

Texture* newTexture(int width, int height, const std::string& key) {
    auto* t = new Texture;
    TextureAccess::init(*t, width, height, key);
    return t;
}

// The first serial is 1, so 0 can stand for no texture. The atomic increment keeps two threads
// from getting the same number.
std::uint64_t Texture::nextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void TextureAccess::init(Texture& t, int width, int height, const std::string& key) {
    t.serial_ = Texture::nextSerial();
    t.width_ = std::max(0, width);
    t.height_ = std::max(0, height);
    t.key_ = key;
    // Both sides are widened before the product, which could overflow an int. The pixels start as
    // transparent black.
    t.data_.assign(std::size_t(t.width_) * std::size_t(t.height_), 0u);
}

void TextureAccess::reshape(Texture& t, int width, int height) {
    t.serial_ = Texture::nextSerial();
    t.width_ = std::max(0, width);
    t.height_ = std::max(0, height);
    t.data_.resize(std::size_t(t.width_) * std::size_t(t.height_));
}

void TextureAccess::setPlaceholder(Texture& t, bool on) {
    t.placeholder_ = on;
}
void TextureAccess::setFormat(Texture& t, PixelFormat f) {
    t.format_ = f;
}
void TextureAccess::setOpaque(Texture& t, bool on) {
    t.opaque_ = on;
}

Texture* textureFromImage(const Image* image, const std::string& key) {
    if (!image) return nullptr;
    Texture* t = newTexture(image->width(), image->height(), key);
    const auto& px = image->pixels();
    auto& out = t->premultiplied();
    bool opaque = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = premultiply(&px[i * 4]);
        opaque = opaque && px[i * 4 + 3] == 255;
    }
    // RGB888 needs both an image that reports no alpha and pixels that are all at 255. The opaque
    // flag looks at the pixels alone, so an image with an alpha channel that is 255 throughout is
    // RGBA8888 and still opaque.
    TextureAccess::setFormat(*t, image->hasAlpha() || !opaque ? PixelFormat::RGBA8888 : PixelFormat::RGB888);
    TextureAccess::setOpaque(*t, opaque);
    return t;
}

// The caller owns the returned reference, as with textureFromImage; the public Texture::fromFile
// autoreleases it instead.
Texture* textureFromFile(const std::string& path, const std::string& key) {
    Texture* t = nullptr;
    bool alpha = true;
    // The decoder calls back once it knows the size, and only then can the storage be made. One
    // 32-bit word per pixel is exactly the room four RGBA bytes need.
    bool ok = decodePictureFile(path, [&](int w, int h, bool hasAlpha) -> std::uint8_t* {
        t = newTexture(w, h, key);
        alpha = hasAlpha;
        return reinterpret_cast<std::uint8_t*>(t->premultiplied().data());
    });
    if (!ok) {
        // Decoding can fail after the callback has created the texture, which nobody else holds
        // yet.
        if (t) t->release();
        return nullptr;
    }
    // The decoder wrote straight RGBA bytes into the texture's own storage;
    // each pixel is read before its slot is overwritten, so the conversion
    // to premultiplied ARGB needs no second buffer.
    auto& out = t->premultiplied();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
    bool opaque = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint8_t px[4];
        std::memcpy(px, bytes + i * 4, 4);
        opaque = opaque && px[3] == 255;
        out[i] = premultiply(px);
    }
    TextureAccess::setFormat(*t, alpha || !opaque ? PixelFormat::RGBA8888 : PixelFormat::RGB888);
    TextureAccess::setOpaque(*t, opaque);
    return t;
}

Texture* Texture::fromFile(const std::string& path, const std::string& key) {
    Texture* t = textureFromFile(path, key);
    if (t) t->autorelease();
    return t;
}

Texture* Texture::fromImage(const Image* image, const std::string& key) {
    Texture* t = textureFromImage(image, key);
    if (t) t->autorelease();
    return t;
}

Image* Texture::newImage() const {
    Image* img = Image::create(width_, height_);
    if (!img) return nullptr;
    unpremultiply(data_.data(), data_.size(), img->pixels().data());
    return img;
}

// ---- TextureCache ------------------------------------------------------------

TextureCache& TextureCache::instance() {
    // Allocated once and not deleted, so the cache stays usable while other static objects are
    // destroyed at exit.
    static TextureCache* cache = new TextureCache;
    return *cache;
}

namespace {

// Whole pixels of a placeholder of `s` units. A missing picture costs no
// more than the largest picture a file may hold; larger sizes get the
// 64 x 64 box.
std::pair<int, int> placeholderPixels(Size s) {
    int w = std::clamp(int(std::lround(s.width)), 1, kMaxImageSide);
    int h = std::clamp(int(std::lround(s.height)), 1, kMaxImageSide);
    if (!decodedSizeAcceptable(std::uint64_t(w), std::uint64_t(h))) w = h = 64;
    return {w, h};
}

}  // namespace

Texture* TextureCache::makePlaceholder(const std::string& name) {
    // Plain variables: clang 14 lets no lambda capture a structured binding.
    const std::pair<int, int> pixels = placeholderPixels(placeholderSize(name));
    const int w = pixels.first, h = pixels.second;
    Texture* t = newTexture(w, h, name);
    TextureAccess::setPlaceholder(*t, true);
    TextureAccess::setOpaque(*t, true);
    // A soft colour picked by the name, a dark frame and the name itself: the
    // same picture every run, readable, and obviously not art.
    std::uint32_t hash = fnv1a(name);
    std::uint32_t r = 96 + (hash & 0x7f), g = 96 + ((hash >> 8) & 0x7f), b = 96 + ((hash >> 16) & 0x7f);
    std::uint32_t fill = 0xff000000u | (r << 16) | (g << 8) | b;
    auto& px = t->premultiplied();
    std::fill(px.begin(), px.end(), fill);
    const int border = std::clamp(std::min(w, h) / 32, 1, 3);
    // Clang 14 cannot capture a structured binding: w goes in by copy.
    auto row = [&px, w = w](int y) { return px.begin() + std::ptrdiff_t(y) * w; };
    for (int y = 0; y < h; ++y) {
        if (y < border || y >= h - border) {
            std::fill(row(y), row(y) + w, kPlaceholderFrame);
        } else {
            std::fill(row(y), row(y) + std::min(border, w), kPlaceholderFrame);
            std::fill(row(y) + std::max(0, w - border), row(y) + w, kPlaceholderFrame);
        }
    }
    drawPlaceholderLabel(px, w, h, border + 2, name, kPlaceholderText);
    return t;
}

// Returns a pointer that the store owns; a caller that wants to hold it must retain it. When the
// size has changed, only the store's reference to the old picture is dropped, so others who hold
// it keep it.
Texture* TextureCache::placeholderFor(const std::string& name) {
    auto it = placeholders_.find(name);
    if (it != placeholders_.end()) {
        // Built once per name; a size given since then builds it again.
        const auto [w, h] = placeholderPixels(placeholderSize(name));
        if (it->second->pixelsWide() == w && it->second->pixelsHigh() == h) return it->second;
        it->second->release();
        placeholders_.erase(it);
    }
    Texture* t = makePlaceholder(name);
    placeholders_[name] = t;  // the store's own reference
    return t;
}

Texture* TextureCache::get(const std::string& nameOrPath) {
    auto it = textures_.find(nameOrPath);
    if (it != textures_.end()) return it->second;
    if (nameOrPath.empty()) {
        log("texture: empty picture name");
        return nullptr;
    }
    Texture* t = nullptr;
    // The game's own files (snapshots) are named by their path in the
    // writable directory; every other name is an asset name, which
    // findAsset keeps inside the asset folders.
    std::string writable = Files::instance().getWritablePath();
    // The prefix alone isn't enough: the rest of the path must pass isConfinedName too. A name
    // that fails any of these tests is treated as an asset name.
    bool inWritable = !writable.empty() && nameOrPath.size() > writable.size() &&
                      nameOrPath.compare(0, writable.size(), writable) == 0 &&
                      Files::isConfinedName(nameOrPath.substr(writable.size()));
    if (inWritable) {
        t = textureFromFile(nameOrPath, nameOrPath);
        // A failed read here gets no placeholder and isn't cached, so a later call tries the file
        // again.
        if (!t) return nullptr;
    } else {
        auto found = Files::instance().findAsset(nameOrPath);
        if (found) t = textureFromFile(*found, nameOrPath);
        if (!t) {
            // insert reports true only for a name not seen before, so a missing picture is logged
            // once until removeAll clears the set.
            if (warned_.insert(nameOrPath).second) {
                Size s = placeholderSize(nameOrPath);
                log("texture: %s '%s', using a %g x %g placeholder", found ? "unreadable asset" : "missing asset",
                    nameOrPath.c_str(), double(s.width), double(s.height));
            }
            t = placeholderFor(nameOrPath);
            // The placeholder store and textures_ each release their own reference, so the second
            // owner needs one of its own.
            t->retain();
        }
    }
    textures_[nameOrPath] = t;  // the cache keeps the creation reference
    return t;
}

// Takes over the key: a texture already there loses the cache's reference, but lives on for those
// who retained it. A null image leaves the present entry alone.
Texture* TextureCache::addImage(const Image* image, const std::string& key) {
    if (!image) return nullptr;
    Texture* t = textureFromImage(image, key);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second->release();
        it->second = t;
    } else {
        textures_[key] = t;
    }
    return t;
}

bool TextureCache::contains(const std::string& key) const {
    return textures_.count(key) != 0;
}

std::size_t TextureCache::removeUnused() {
    std::size_t dropped = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A placeholder is also held by the placeholder store, which keeps it
        // for the next use of its name.
        auto stored = placeholders_.find(it->first);
        // The count that means nobody outside holds the texture: 2 for a placeholder that is still
        // in the store, 1 otherwise. The pointers are compared because the store may have dropped
        // or rebuilt its picture since this entry was made.
        const int held = stored != placeholders_.end() && stored->second == it->second ? 2 : 1;
        if (it->second->referenceCount() <= held) {
            it->second->release();
            it = textures_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

void TextureCache::removeAll() {
    for (auto& [key, t] : textures_) t->release();
    textures_.clear();
    dropPlaceholders();
    warned_.clear();
}

std::size_t TextureCache::size() const {
    return textures_.size();
}

// Entries in textures_ have their own references, so names already cached keep their old
// placeholder until they leave that map.
void TextureCache::dropPlaceholders() {
    for (auto& [name, t] : placeholders_) t->release();
    placeholders_.clear();
}

void TextureCache::setPlaceholderFontFiles(std::vector<std::string> files) {
    setLabelFontFiles(std::move(files));
    // The label is painted into the pixels, so stored placeholders would still show the old font.
    dropPlaceholders();
}

void TextureCache::setPlaceholderSize(const std::string& name, Size size) {
    placeholderSizes_[name] = size;
}

// A size set by hand wins over the built-in one, and the default serves names that have neither.
Size TextureCache::placeholderSize(const std::string& name) const {
    auto it = placeholderSizes_.find(name);
    if (it != placeholderSizes_.end()) return it->second;
    if (auto builtIn = builtInPlaceholderSize(name)) return *builtIn;
    return defaultPlaceholder_;
}

void TextureCache::setDefaultPlaceholderSize(Size size) {
    defaultPlaceholder_ = size;
}

void TextureCache::clearPlaceholderSizes() {
    placeholderSizes_.clear();
    defaultPlaceholder_ = {64, 64};
}

}  // namespace eng

// Pictures: decoded images, GPU-less textures and the texture cache.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

enum class PixelFormat { RGBA8888, RGB888 };

// Straight (non-premultiplied) RGBA8888 pixels, top row first.
class Image : public Ref {
public:
    static Image* create(int width, int height);
    // PNG decode from a file path; null (with a log line) for missing, bad,
    // truncated or absurdly large files. Never crashes.
    static Image* fromPngFile(const std::string& path);
    static Image* fromPngBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog);
    // TIFF decode from memory (pictures embedded in particle files); same
    // refusal rules as PNG.
    static Image* fromTiffBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog);
    // JPEG decode (screenshots read back); same refusal rules as PNG.
    static Image* fromJpegFile(const std::string& path);
    // PNG, or JPEG for a ".jpg"/".jpeg" name.
    static Image* fromFile(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // RGBA at (x, y), y counted from the top row.
    std::uint32_t rgbaAt(int x, int y) const;

    // False for pictures decoded from files without an alpha channel.
    bool hasAlpha() const { return hasAlpha_; }
    void setHasAlpha(bool on) { hasAlpha_ = on; }

    // RGBA, or with `withAlpha` false RGB (the alpha channel dropped).
    bool savePng(const std::string& path, bool withAlpha = true) const;
    // The PNG file savePng writes (default compression); nullopt for an
    // empty picture or when encoding fails (with a log line).
    std::optional<std::string> pngBytes(bool withAlpha = true) const;
    // Alpha dropped; quality 0..100.
    bool saveJpeg(const std::string& path, int quality = 90) const;

private:
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = true;
    std::vector<std::uint8_t> pixels_;
};

// Straight RGBA rows (top row first) as a PNG file, as Image::savePng writes
// a picture; safe on any thread (it touches no reference counts). False with
// a log line when the file cannot be encoded or written.
bool savePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height, bool withAlpha);

class Texture : public Ref {
public:
    // Takes a copy of the image's pixels, premultiplied for compositing.
    static Texture* fromImage(const Image* image, const std::string& key = "");
    // Decodes a picture file (PNG, or JPEG by extension) straight into the
    // texture, with no intermediate image; null (with a log line) when the
    // file is missing, not a picture, or over the limits.
    static Texture* fromFile(const std::string& path, const std::string& key = "");
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {float(width_), float(height_)}; }
    PixelFormat format() const { return format_; }
    const std::string& key() const { return key_; }
    bool isPlaceholder() const { return placeholder_; }
    // Every pixel fully opaque when the texture was made (never true for a
    // render texture, whose pixels change).
    bool isOpaque() const { return opaque_; }
    // Premultiplied pixels packed 0xAARRGGBB, top row first (what the
    // renderer reads). A render texture's rows are stored bottom row first.
    std::vector<std::uint32_t>& premultiplied() { return data_; }
    const std::vector<std::uint32_t>& premultiplied() const { return data_; }
    // Straight RGBA copy, rows as stored.
    Image* newImage() const;
    // Never the same for two textures, nor for one texture once its pixels
    // are made anew: what caches of pictures derived from it key on.
    std::uint64_t serial() const { return serial_; }
    // Counts the changes made to its pixels in place (a render texture
    // drawn into, or any writer that calls contentChanged() after writing
    // premultiplied()): the renderer redraws where a changed picture is shown.
    std::uint64_t contentGeneration() const { return generation_; }
    void contentChanged() { ++generation_; }

private:
    static std::uint64_t nextSerial();
    friend class TextureCache;
    friend class RenderTexture;
    friend struct TextureAccess;
    int width_ = 0, height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    std::string key_;
    bool placeholder_ = false;
    bool opaque_ = false;
    std::vector<std::uint32_t> data_;
    std::uint64_t serial_ = nextSerial();
    std::uint64_t generation_ = 0;
};

// Loads pictures by asset name (through the asset search path) or by a path
// inside the writable directory. A picture missing from the assets gets a
// placeholder: a deterministic framed picture in a colour of its own, with the
// picture's name written on it, whose size comes from the placeholder table
// (default 64 x 64), with one warning per name. A placeholder is built once per
// name and kept for the name's next use, also across removeUnused().
class TextureCache {
public:
    static TextureCache& instance();

    // Cached texture, or null only when a path inside the writable
    // directory fails to load. Every other name is an asset name and always
    // resolves, to a placeholder if need be (also for names that would leave
    // the asset folders: absolute, or with ".." components).
    Texture* get(const std::string& nameOrPath);
    // Adds an image under a key (replacing an entry with that key).
    Texture* addImage(const Image* image, const std::string& key);
    bool contains(const std::string& key) const;
    // Drops every cached texture that nothing else holds; the next get()
    // reads the disk again. Returns how many were dropped.
    std::size_t removeUnused();
    void removeAll();
    std::size_t size() const;

    void setPlaceholderSize(const std::string& name, Size size);
    Size placeholderSize(const std::string& name) const;
    void setDefaultPlaceholderSize(Size size);
    // Drops the sizes set by setPlaceholderSize (the built-in table stays)
    // and restores the 64 x 64 default.
    void clearPlaceholderSizes();
    // The font files tried in order for the names on placeholders (empty:
    // the system's own). With none readable the boxes stay unlabelled and
    // that is logged once. Placeholders built so far are built again.
    void setPlaceholderFontFiles(std::vector<std::string> files);

private:
    TextureCache() = default;
    Texture* makePlaceholder(const std::string& name);
    // The stored placeholder of a name, built when missing or of an old size.
    Texture* placeholderFor(const std::string& name);
    void dropPlaceholders();
    std::map<std::string, Texture*> textures_;
    std::map<std::string, Texture*> placeholders_;
    std::map<std::string, Size> placeholderSizes_;
    std::set<std::string> warned_;
    Size defaultPlaceholder_{64, 64};
};

}  // namespace eng

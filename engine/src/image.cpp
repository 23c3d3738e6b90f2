// Image decoding and encoding. Every file that reaches these functions may
// come from outside the program (the writable directory, the assets), so
// nothing here trusts a size or a length field.
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "image_limits.h"

namespace eng {

Image* Image::create(int width, int height) {
    if (width < 0 || height < 0 || !imageSizeAcceptable(width, height)) {
        log("image: refusing a %d x %d picture (too large)", width, height);
        return nullptr;
    }
    auto* image = new Image;
    image->width_ = width;
    image->height_ = height;
    image->pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    image->autorelease();
    return image;
}

std::uint32_t Image::rgbaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// ---- PNG ---------------------------------------------------------------------

Image* Image::fromPngBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        log("image: %s is not a PNG file (bad signature)", nameForLog.c_str());
        return nullptr;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        log("image: cannot read PNG %s: %s", nameForLog.c_str(), png.message);
        png_image_free(&png);
        return nullptr;
    }
    int w = int(png.width), h = int(png.height);
    if (png.width > std::uint32_t(kMaxImageSide) || png.height > std::uint32_t(kMaxImageSide) ||
        !imageSizeAcceptable(w, h) || w == 0 || h == 0) {
        log("image: refusing PNG %s of %u x %u pixels (too large)", nameForLog.c_str(), png.width, png.height);
        png_image_free(&png);
        return nullptr;
    }
    bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        log("image: cannot decode PNG %s: %s", nameForLog.c_str(), png.message);
        png_image_free(&png);
        return nullptr;
    }
    png_image_free(&png);
    auto* image = new Image;
    image->width_ = w;
    image->height_ = h;
    image->hasAlpha_ = alpha;
    image->pixels_ = std::move(pixels);
    image->autorelease();
    return image;
}

Image* Image::fromPngFile(const std::string& path) {
    auto bytes = Files::readAll(path);
    if (!bytes) {
        log("image: cannot read %s", path.c_str());
        return nullptr;
    }
    if (bytes->size() > kMaxImageFileBytes) {
        log("image: refusing %s (%zu bytes, too large)", path.c_str(), bytes->size());
        return nullptr;
    }
    return fromPngBytes(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), path);
}

std::optional<std::string> Image::pngBytes(bool withAlpha) const {
    if (width_ <= 0 || height_ <= 0) return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width_);
    png.height = png_uint_32(height_);
    png.format = PNG_FORMAT_RGBA;
    // Without alpha (a screenshot): a quarter less to filter and compress.
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    const std::uint8_t* rows = pixels_.data();
    std::vector<std::uint8_t> rgb;
    if (!withAlpha) {
        rgb.resize(count * 3);
        for (std::size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], &pixels_[i * 4], 3);
        rows = rgb.data();
        png.format = PNG_FORMAT_RGB;
    }
    // One pass into a buffer that holds the worst case: asking for the size
    // first would compress the whole picture twice. Left uninitialised, as
    // libpng writes every byte it reports.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (!png_image_write_to_memory(&png, buffer.get(), &size, 0, rows, 0, nullptr)) {
        log("image: cannot encode a %d x %d PNG: %s", width_, height_, png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    png_image_free(&png);
    return std::string(reinterpret_cast<const char*>(buffer.get()), size);
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    if (width_ <= 0 || height_ <= 0) {
        log("image: nothing to save into %s (empty picture)", path.c_str());
        return false;
    }
    std::optional<std::string> out = pngBytes(withAlpha);
    if (!out) {
        log("image: cannot encode PNG %s", path.c_str());
        return false;
    }
    if (!Files::writeAtomic(path, *out)) {
        log("image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// ---- JPEG --------------------------------------------------------------------

namespace {

// libjpeg's default error handler ends the process; this one jumps back.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

// Kept free of objects with destructors: a longjmp may leave it at any call.
// Reads the straight RGBA rows as they are (the alpha byte is skipped by the
// colour conversion), without an RGB copy first.
bool compressJpeg(const std::uint8_t* rgba, int w, int h, int quality, unsigned char** out, unsigned long* outSize,
                  char* message) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + std::size_t(cinfo.next_scanline) * std::size_t(w) * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool decompressJpeg(const unsigned char* data, unsigned long size, std::uint8_t* (*alloc)(void*, int, int), void* ctx,
                    char* message) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::strncpy(message, err.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBA;
    if (cinfo.image_width > JDIMENSION(kMaxImageSide) || cinfo.image_height > JDIMENSION(kMaxImageSide) ||
        !imageSizeAcceptable(int(cinfo.image_width), int(cinfo.image_height))) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%u x %u pixels, too large", cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    std::uint8_t* pixels = alloc(ctx, int(cinfo.output_width), int(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool Image::saveJpeg(const std::string& path, int quality) const {
    if (width_ <= 0 || height_ <= 0) {
        log("image: nothing to save into %s (empty picture)", path.c_str());
        return false;
    }
    if (quality < 0) quality = 0;
    if (quality > 100) quality = 100;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool ok = compressJpeg(pixels_.data(), width_, height_, quality, &out, &outSize, message);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    if (!ok) {
        log("image: cannot encode JPEG %s: %s", path.c_str(), message);
        return false;
    }
    if (!Files::writeAtomic(path, std::string(reinterpret_cast<const char*>(out), outSize))) {
        log("image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

Image* Image::fromJpegFile(const std::string& path) {
    auto bytes = Files::readAll(path);
    if (!bytes) {
        log("image: cannot read %s", path.c_str());
        return nullptr;
    }
    if (bytes->size() < 4 || bytes->size() > kMaxImageFileBytes) {
        log("image: refusing JPEG %s (%zu bytes)", path.c_str(), bytes->size());
        return nullptr;
    }
    struct Ctx {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
    } ctx;
    auto alloc = [](void* c, int w, int h) -> std::uint8_t* {
        auto* x = static_cast<Ctx*>(c);
        x->w = w;
        x->h = h;
        x->pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
        return x->pixels.data();
    };
    char message[JMSG_LENGTH_MAX] = {};
    if (!decompressJpeg(reinterpret_cast<const unsigned char*>(bytes->data()),
                        static_cast<unsigned long>(bytes->size()), alloc, &ctx, message)) {
        log("image: cannot decode JPEG %s: %s", path.c_str(), message);
        return nullptr;
    }
    auto* image = new Image;
    image->width_ = ctx.w;
    image->height_ = ctx.h;
    image->hasAlpha_ = false;
    image->pixels_ = std::move(ctx.pixels);
    image->autorelease();
    return image;
}

Image* Image::fromFile(const std::string& path) {
    auto ends = [&](const char* ext) {
        std::size_t n = std::strlen(ext);
        if (path.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
        return true;
    };
    if (ends(".jpg") || ends(".jpeg")) return fromJpegFile(path);
    return fromPngFile(path);
}

}  // namespace eng

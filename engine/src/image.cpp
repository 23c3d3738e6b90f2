// Image decoding and encoding. Every file that reaches these functions may
// come from outside the program (the writable directory, the assets), so
// nothing here trusts a size or a length field.
#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "image_decode.h"
#include "image_limits.h"

namespace eng {

// Makes a picture of all-zero bytes, that is, fully transparent black. A side of 0 is accepted and
// gives an empty pixel buffer, which the save functions refuse later. The result is autoreleased,
// so a caller that keeps it must hold its own reference.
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

// Packs red into the highest byte and alpha into the lowest: bytes 255, 128, 0, 255 give
// 0xFF8000FF. Outside the picture the answer is 0, the same as a transparent black pixel.
std::uint32_t Image::rgbaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// ---- PNG ---------------------------------------------------------------------

bool decodePng(const std::uint8_t* data, std::size_t size, const std::string& nameForLog, const PixelTarget& target) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        log("image: %s is not a PNG file (bad signature)", nameForLog.c_str());
        return false;
    }
    // libpng sizes some chunk buffers (suggested palettes, texts, unknown
    // chunks) from a chunk's stated length before reading it: a 200-byte
    // file stating 1.9 GB made it allocate that much. A chunk that states
    // more than the file holds is refused first, so no buffer outgrows the
    // file.
    for (std::size_t at = sizeof kSignature; size - at >= 8;) {
        const std::uint8_t* chunk = data + at;
        const std::uint64_t length = (std::uint64_t(chunk[0]) << 24) | (std::uint64_t(chunk[1]) << 16) |
                                     (std::uint64_t(chunk[2]) << 8) | chunk[3];
        if (length + 12 > size - at) {
            log("image: cannot read PNG %s: a chunk of %llu bytes runs past the end of the file", nameForLog.c_str(),
                static_cast<unsigned long long>(length));
            return false;
        }
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        at += std::size_t(length) + 12;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        log("image: cannot read PNG %s: %s", nameForLog.c_str(), png.message);
        png_image_free(&png);
        return false;
    }
    if (!decodedSizeAcceptable(png.width, png.height)) {
        log("image: refusing PNG %s of %u x %u pixels (over %d x %d)", nameForLog.c_str(), png.width, png.height,
            kMaxDecodedSide, kMaxDecodedSide);
        png_image_free(&png);
        return false;
    }
    bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    std::uint8_t* pixels = target(int(png.width), int(png.height), alpha);
    if (!pixels) {
        png_image_free(&png);
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, pixels, 0, nullptr)) {
        log("image: cannot decode PNG %s: %s", nameForLog.c_str(), png.message);
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    return true;
}

namespace {

// An Image sized by the decoder's header check.
PixelTarget intoImage(RefPtr<Image>& image) {
    // The lambda holds a reference to the caller's RefPtr, so it must not outlive that variable.
    // After the decoder returns, the RefPtr holds the new picture, or null if target was never
    // reached.
    return [&image](int w, int h, bool alpha) -> std::uint8_t* {
        image = RefPtr<Image>(Image::create(w, h));
        if (!image) return nullptr;
        image->setHasAlpha(alpha);
        return image->pixels().data();
    };
}

// The autorelease pool keeps the new image's first reference after the
// caller's RefPtr is gone.
Image* handOver(const RefPtr<Image>& image, bool ok) {
    // A decoder can fail after the picture was created, leaving it partly filled; ok keeps such a
    // picture from reaching the caller.
    return ok ? image.get() : nullptr;
}

}  // namespace

Image* Image::fromPngBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog) {
    RefPtr<Image> image;
    bool ok = decodePng(data, size, nameForLog, intoImage(image));
    return handOver(image, ok);
}

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t n) {
    // The io pointer is the output string that encodePng passes to png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// A string needs no flushing, but the function must exist: given null, libpng falls back to its
// own flush, which takes the io pointer for a FILE.
void flushPng(png_structp) {}
// libpng requires that an error handler does not return; the jump lands at the setjmp in
// encodePng, which frees the structs and returns false.
[[noreturn]] void failPng(png_structp png, png_const_charp message) {
    log("image: cannot encode a PNG: %s", message);
    png_longjmp(png, 1);
}
void warnPng(png_structp, png_const_charp) {}

// Nine pixels in ten the same as the one on their left.
bool mostlyFlat(const std::uint8_t* rgba, int width, int height) {
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::size_t same = 0;
    // The count runs straight through the buffer, so the first pixel of a row is compared with the
    // last one of the row above. The very first pixel has no neighbour and never counts: a 10 x 10
    // picture needs 90 matches out of a possible 99.
    for (std::size_t i = 1; i < n; ++i) same += std::memcmp(rgba + i * 4, rgba + i * 4 - 4, 4) == 0;
    return same * 10 >= n * 9;
}

// Straight RGBA rows as a PNG with or without the alpha channel, at the
// default compression, into `out`. Nothing with a destructor lives between
// the setjmp and libpng's jump back to it.
bool encodePng(const std::uint8_t* rgba, int width, int height, bool withAlpha, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, warnPng);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target has to be set before the calls below, since any of them may end in failPng.
    // A missing info struct and a later jump share the same cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Bytes arrive in out as they are produced, so after a failure it may hold part of a PNG;
    // pngBytes then drops it.
    png_set_write_fn(png, &out, appendPng, flushPng);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (mostlyFlat(rgba, width, height)) {
        // Flat colour and lettering (the placeholders' screenshots) compress
        // smaller unfiltered, and in half the time, than with libpng's choice
        // of filter made row by row (a pizza run's shots: 1.07 against
        // 1.21 MB); shaded pictures do not, and keep that choice.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    // The header chunks go out here, so size, colour type and the other IHDR values must be set by
    // now, and rows may only follow it.
    png_write_info(png, info);
    // Without alpha, the fourth byte of each pixel is skipped as rows are read.
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const std::size_t stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + std::size_t(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> Image::pngBytes(bool withAlpha) const {
    // PNG has no empty pictures, yet Image::create allows a side of 0.
    if (width_ <= 0 || height_ <= 0) return std::nullopt;
    std::string out;
    // One byte per pixel, a quarter of the raw size, is only a starting guess; the string grows if
    // the PNG needs more.
    out.reserve(std::size_t(width_) * std::size_t(height_));
    if (!encodePng(pixels_.data(), width_, height_, withAlpha, out)) return std::nullopt;
    return out;
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    return savePngFile(path, pixels_.data(), width_, height_, withAlpha);
}

bool savePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height, bool withAlpha) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("image: nothing to save into %s (empty picture)", path.c_str());
        return false;
    }
    std::string out;
    out.reserve(std::size_t(width) * std::size_t(height));
    if (!encodePng(rgba, width, height, withAlpha, out)) {
        log("image: cannot encode PNG %s", path.c_str());
        return false;
    }
    if (!Files::writeAtomic(path, out)) {
        log("image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// ---- JPEG --------------------------------------------------------------------

namespace {

// libjpeg's default error handler ends the process; this one jumps back.
struct JpegError {
    // Must stay the first member: jpegErrorExit gets a pointer to mgr and casts it back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, while the library's error details are at hand; the setjmp
// branch then copies it out for the log. Returning instead would let libjpeg carry on after a
// fatal error.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Every scan is another pass over the whole picture, and the decoder reads
// as many as the file holds: past the bound the picture is refused.
void jpegScanLimit(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (!info->is_decompressor || d->input_scan_number <= kMaxJpegScans) return;
    auto* err = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(err->message, JMSG_LENGTH_MAX, "more than %d scans", kMaxJpegScans);
    std::longjmp(err->jump, 1);
}

// CMYK (and YCCK, which the decoder turns into CMYK) into RGBA in place, four
// bytes a pixel either way. Files with an Adobe marker store the inks
// inverted (255 is no ink), as the programs that write such files do.
void cmykToRgba(std::uint8_t* px, std::size_t pixels, bool inverted) {
    for (std::size_t i = 0; i < pixels; ++i, px += 4) {
        unsigned c = px[0], m = px[1], y = px[2], k = px[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        px[0] = std::uint8_t((c * k + 127) / 255);
        px[1] = std::uint8_t((m * k + 127) / 255);
        px[2] = std::uint8_t((y * k + 127) / 255);
        px[3] = 255;
    }
}

// Stands in for emit_message, so warnings about damaged data are not printed and do not stop
// decoding; only error_exit does.
void jpegSilent(j_common_ptr, int) {}

// Kept free of objects with destructors: a longjmp may leave it at any call.
// Reads the straight RGBA rows as they are (the alpha byte is skipped by the
// colour conversion), without an RGB copy first.
bool compressJpeg(const std::uint8_t* rgba, int w, int h, int quality, unsigned char** out, unsigned long* outSize,
                  char* message) {
    jpeg_compress_struct cinfo;
    JpegError err;
    // The error manager and the setjmp below must be ready before jpeg_create_compress, which can
    // already report an error.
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
    // The colour space must be set before jpeg_set_defaults, which chooses the file's colour space
    // and sampling from it. This RGBA layout is a libjpeg-turbo extension and needs
    // input_components to be 4.
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but compression only reads the row. next_scanline is
        // advanced by the library, which is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(rgba + std::size_t(cinfo.next_scanline) * std::size_t(w) * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool decompressJpeg(const unsigned char* data, unsigned long size, const PixelTarget* target, char* message) {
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
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegScanLimit;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (!decodedSizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%u x %u pixels, over %d x %d", cinfo.image_width, cinfo.image_height,
                      kMaxDecodedSide, kMaxDecodedSide);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    std::uint8_t* pixels = (*target)(int(cinfo.output_width), int(cinfo.output_height), false);
    if (!pixels) {
        std::snprintf(message, JMSG_LENGTH_MAX, "no room for the pixels");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.output_components != 4) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%d colour components", cinfo.output_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) cmykToRgba(row, cinfo.output_width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// Alpha is dropped, not blended: a transparent pixel is saved with whatever colour its bytes hold.
bool Image::saveJpeg(const std::string& path, int quality) const {
    if (width_ <= 0 || height_ <= 0) {
        log("image: nothing to save into %s (empty picture)", path.c_str());
        return false;
    }
    // Out-of-range qualities are clamped rather than refused: -5 becomes 0 and 150 becomes 100.
    if (quality < 0) quality = 0;
    if (quality > 100) quality = 100;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    bool ok = compressJpeg(pixels_.data(), width_, height_, quality, &out, &outSize, message);
    // As out starts as null, jpeg_mem_dest allocates the buffer with malloc, so it has to go back
    // through std::free and not delete.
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

bool decodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& nameForLog, const PixelTarget& target) {
    if (!data || size < 4) {
        log("image: %s is not a JPEG file (%zu bytes)", nameForLog.c_str(), size);
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    // message is filled in on each failing path, whether libjpeg raised the error, the size was
    // refused or the target gave no room, so this one log line covers them all.
    if (!decompressJpeg(data, static_cast<unsigned long>(size), &target, message)) {
        log("image: cannot decode JPEG %s: %s", nameForLog.c_str(), message);
        return false;
    }
    return true;
}

namespace {

using Decoder = bool (*)(const std::uint8_t*, std::size_t, const std::string&, const PixelTarget&);

// A picture file read through the file layer (picture cap), then decoded.
bool decodeFile(const std::string& path, Decoder decode, const PixelTarget& target) {
    ReadResult bytes = Files::read(path, FileKind::Picture);
    if (!bytes) {
        log("image: cannot read %s (%s)", path.c_str(), bytes.reason.c_str());
        return false;
    }
    // The path doubles as the name the decoder uses in its log lines.
    return decode(reinterpret_cast<const std::uint8_t*>(bytes.data.data()), bytes.data.size(), path, target);
}

}  // namespace

bool decodePictureFile(const std::string& path, const PixelTarget& target) {
    // Only the path's characters are lowered, so ext must be given in lower case: "A.JPG" matches
    // ".jpg". A path shorter than ext is rejected first, as the index below would wrap.
    auto ends = [&](const char* ext) {
        std::size_t n = std::strlen(ext);
        if (path.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
        return true;
    };
    // The name decides, not the content: a PNG stored as "a.jpg" goes to the JPEG decoder and
    // fails there.
    return decodeFile(path, ends(".jpg") || ends(".jpeg") ? decodeJpeg : decodePng, target);
}

// Takes the file as PNG whatever its extension, unlike fromFile, which chooses by name.
Image* Image::fromPngFile(const std::string& path) {
    RefPtr<Image> image;
    bool ok = decodeFile(path, decodePng, intoImage(image));
    return handOver(image, ok);
}

Image* Image::fromJpegFile(const std::string& path) {
    RefPtr<Image> image;
    bool ok = decodeFile(path, decodeJpeg, intoImage(image));
    return handOver(image, ok);
}

Image* Image::fromFile(const std::string& path) {
    RefPtr<Image> image;
    bool ok = decodePictureFile(path, intoImage(image));
    return handOver(image, ok);
}

// ---- TIFF (embedded in particle files) ------------------------------------------

namespace {

// A TIFF read from memory: libtiff's client calls over a byte range.
struct TiffBytes {
    // Borrowed from the caller of fromTiffBytes and never freed here.
    const std::uint8_t* data;
    std::size_t size;
    // The read position, kept between 0 and size inclusive by tiffRead and tiffSeek.
    std::size_t at = 0;
};

// Returns what is left when asked for too much: at 90 of 100 bytes, a request for 20 copies 10 and
// moves to 100. At the end it returns 0.
tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffBytes*>(h);
    if (n <= 0 || m->at >= m->size) return 0;
    std::size_t k = std::min(std::size_t(n), m->size - m->at);
    std::memcpy(buf, m->data + m->at, k);
    m->at += k;
    return tmsize_t(k);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffBytes*>(h);
    std::uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    std::uint64_t to = base + off;
    // Offsets are unsigned, so a sum below base means the addition wrapped around. Moving exactly
    // to the end is allowed, and the next read then returns 0.
    if (to < base || to > m->size) return toff_t(-1);
    m->at = std::size_t(to);
    return to;
}
// There is nothing to close, since the bytes belong to the caller.
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffBytes*>(h)->size;
}
// 0 reports that no memory mapping is available, so libtiff goes through tiffRead instead.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

// libtiff reports through process-wide handlers; its messages go to the log
// (the first error of a picture says why it was refused), warnings nowhere.
// A broken picture can report every strip it cannot read (a 259-byte file
// gave 400 lines): the first few of a picture are logged, the rest counted.
thread_local std::size_t tiffErrors = 0;
void tiffError(const char* module, const char* format, va_list args) {
    if (++tiffErrors > kMaxLoggedItems) return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    log("image: TIFF %s: %s", module ? module : "", text);
}
void tiffWarning(const char*, const char*, va_list) {}

}  // namespace

Image* Image::fromTiffBytes(const std::uint8_t* data, std::size_t size, const std::string& nameForLog) {
    static const bool handlersSet = [] {
        TIFFSetErrorHandler(tiffError);
        TIFFSetWarningHandler(tiffWarning);
        return true;
    }();
    (void)handlersSet;
    if (!data || size < 8 || size > Files::capFor(FileKind::Picture)) {
        log("image: %s is not a TIFF picture", nameForLog.c_str());
        return nullptr;
    }
    tiffErrors = 0;
    struct CountUnlogged {
        const std::string& name;
        ~CountUnlogged() {
            if (tiffErrors > kMaxLoggedItems)
                log("image: TIFF %s: %zu more errors", name.c_str(), tiffErrors - kMaxLoggedItems);
        }
    } countUnlogged{nameForLog};
    TiffBytes bytes{data, size};
    TIFF* tif = TIFFClientOpen(nameForLog.c_str(), "rm", &bytes, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                               tiffMap, tiffUnmap);
    if (!tif) {
        log("image: cannot read TIFF %s", nameForLog.c_str());
        return nullptr;
    }
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (!decodedSizeAcceptable(w, h)) {
        log("image: refusing TIFF %s of %u x %u pixels", nameForLog.c_str(), w, h);
        TIFFClose(tif);
        return nullptr;
    }
    // libtiff reads a whole strip or tile at a time into a buffer sized from
    // the header (samples per pixel, rows per strip, tile size), not from
    // the file: a file of a few bytes can ask for gigabytes. A strip or tile
    // never needs more than the whole picture at 16-bit RGBA (or 1 MB).
    const std::uint64_t chunk = TIFFIsTiled(tif) ? std::uint64_t(TIFFTileSize64(tif)) : std::uint64_t(TIFFStripSize64(tif));
    const std::uint64_t chunkLimit = std::max<std::uint64_t>(std::uint64_t(w) * h * 8, std::uint64_t(1) << 20);
    if (chunk == 0 || chunk > chunkLimit) {
        log("image: refusing TIFF %s: a %s of %llu bytes for %u x %u pixels", nameForLog.c_str(),
            TIFFIsTiled(tif) ? "tile" : "strip", static_cast<unsigned long long>(chunk), w, h);
        TIFFClose(tif);
        return nullptr;
    }
    // Decoded into the image's own pixels (four bytes each either way) and
    // converted where they lie, so the picture costs its size once.
    Image* image = Image::create(int(w), int(h));
    if (!image) {
        TIFFClose(tif);
        return nullptr;
    }
    auto& px = image->pixels_;
    auto* raster = reinterpret_cast<std::uint32_t*>(px.data());
    bool ok = TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(tif);
    if (!ok) {
        log("image: cannot decode TIFF %s", nameForLog.c_str());
        return nullptr;
    }
    // libtiff hands out premultiplied pixels; images keep straight ones.
    const std::size_t count = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p;
        std::memcpy(&p, &px[i * 4], 4);
        std::uint32_t a = TIFFGetA(p);
        auto straight = [a](std::uint32_t c) {
            return std::uint8_t(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        };
        px[i * 4 + 0] = straight(TIFFGetR(p));
        px[i * 4 + 1] = straight(TIFFGetG(p));
        px[i * 4 + 2] = straight(TIFFGetB(p));
        px[i * 4 + 3] = std::uint8_t(a);
    }
    return image;
}

}  // namespace eng

// Decoding, encoding and caching of pictures, with hostile files and assets
// missing from the tree.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "engine/files.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/src/straight_rgba.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::makeImage;
using media_test::rgba;

// Exercises the path of a picture from pixels to file and back, then on into textures, the texture
// cache and sprites. Tests write files into the writable folder, some damaged byte by byte, and
// check both the result and the log line. Paths in that folder fail with null, while asset names
// that are missing, refused or unreadable get a drawn placeholder. The cache, the asset paths and
// the placeholder fonts are process-wide singletons, so settings changed by one test have to be
// undone before the next.
class MediaImage : public EngineFixture {
protected:
    // Asset paths and font files live in singletons, so a test that sets them would change the
    // tests after it. They are cleared before the base class tears down.
    void TearDown() override {
        Files::instance().setAssetPaths({});
        TextureCache::instance().setPlaceholderFontFiles({});
        EngineFixture::TearDown();
    }
    std::string path(const std::string& name) const { return Files::join(writableDir(), name); }
    // A failed read gives an empty string, the same as an empty file.
    static std::string bytesOf(const std::string& p) { return Files::readAll(p).value_or(""); }
    // Binary mode keeps the bytes as given, and truncation lets a test overwrite a file it wrote
    // before.
    static void write(const std::string& p, const std::string& data) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
    }
    // A 3 x 2 picture with every pixel different, some half transparent.
    static Image* sample() {
        // Alpha varies too: pixel (1,0) is (50, 20, 170) at alpha 128, while (2,1) is (90, 120,
        // 140) at alpha 205.
        return makeImage(3, 2, [](int x, int y) {
            return rgba(std::uint8_t(40 * x + 10), std::uint8_t(100 * y + 20), std::uint8_t(200 - 30 * x),
                        std::uint8_t(x == 1 ? 128 : 255 - 50 * y));
        });
    }
};

// The bitwise CRC-32 that PNG chunks use, low bit first. The range from..from+len must lie inside
// the data.
std::uint32_t crc32(const std::string& data, std::size_t from, std::size_t len) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = from; i < from + len; ++i) {
        // Without the cast a signed char of 0x80 or more would be sign-extended and disturb the
        // upper 24 bits.
        c ^= static_cast<unsigned char>(data[i]);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// Overwrites four existing bytes, highest first, and does not grow the string: it needs at least
// at + 4 bytes. 2048 is stored as 00 00 08 00.
void putBE32(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

// IHDR sits right after the signature: length (8), type (12), data (16..28),
// CRC (29..32).
std::string withHeader(std::string png, std::uint32_t w, std::uint32_t h, bool fixCrc = true) {
    // The string was taken by value, so the caller's good file stays intact for the next case.
    putBE32(png, 16, w);
    putBE32(png, 20, h);
    // The checksum covers type and data, 4 + 13 = 17 bytes from offset 12, and has to follow the
    // two writes above. With it correct, a refusal must come from the size and not from the
    // checksum.
    if (fixCrc) putBE32(png, 29, crc32(png, 12, 17));
    return png;
}

TEST_F(MediaImage, PngRoundTripKeepsStraightPixels) {
    Image* img = sample();
    ASSERT_TRUE(img->savePng(path("sample.png")));
    Image* back = Image::fromPngFile(path("sample.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_TRUE(back->hasAlpha());
    // Exact equality shows that alpha is not multiplied in on the way. Blue 170 at alpha 128 would
    // premultiply to 85 and come back as 169.
    EXPECT_EQ(back->pixels(), img->pixels());
}

TEST_F(MediaImage, PngIsEncodedInOnePassEvenWhereItCannotShrink) {
    // Noise: the compressed picture comes out larger than its raw pixels.
    std::uint32_t seed = 12345;
    // The seed is captured by reference and advances with each pixel. Its fixed start gives the
    // same noise in every run, and the unsigned arithmetic simply wraps.
    Image* noise = makeImage(97, 61, [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    });
    std::optional<std::string> bytes = noise->pngBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(bytes->size(), noise->pixels().size());
    ASSERT_TRUE(noise->savePng(path("noise.png")));
    EXPECT_EQ(bytesOf(path("noise.png")), *bytes) << "the file is the encoded bytes";
    Image* back = Image::fromPngFile(path("noise.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels(), noise->pixels());
    // A picture without area can be created but not encoded: there are no bytes to return and no
    // file to report as saved.
    EXPECT_FALSE(Image::create(0, 5)->pngBytes().has_value());
    EXPECT_FALSE(Image::create(0, 5)->savePng(path("empty.png")));
}

TEST_F(MediaImage, AnOpaquePictureKeepsItsAlphaChannelUnlessToldToDropIt) {
    Image* opaque =
        makeImage(5, 3, [](int x, int y) { return rgba(std::uint8_t(x * 50), std::uint8_t(y * 80), 9, 255); });
    struct Case {
        const char* what;
        bool withAlpha;
    };
    // Flat colour with a little lettering is written unfiltered; both kinds
    // of picture must come back as they were.
    Image* flat = makeImage(64, 40, [](int x, int y) {
        return (x / 3 + y) % 17 == 0 && x > 20 ? rgba(250, 250, 250, 255) : rgba(200, 90, 40, 255);
    });
    for (Image* picture : {opaque, flat})
        for (const Case& c : {Case{"RGBA", true}, Case{"RGB", false}}) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(picture->savePng(path("opaque.png"), c.withAlpha));
            Image* back = Image::fromPngFile(path("opaque.png"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->hasAlpha(), c.withAlpha);
            EXPECT_EQ(back->pixels(), picture->pixels());
        }
    EXPECT_LT(opaque->pngBytes(false)->size(), opaque->pngBytes()->size());
}

TEST_F(MediaImage, BrokenPngFilesAreRefusedWithALogLine) {
    ASSERT_TRUE(makeImage(16, 16, [](int x, int y) {
                    return rgba(std::uint8_t(x * 16), std::uint8_t(y * 16), 7, 255);
                })->savePng(path("good.png")));
    const std::string good = bytesOf(path("good.png"));
    // The edits below touch byte 30 and the byte 20 from the end. Over 60 bytes, the second one
    // lies beyond the signature and header, which take the first 33.
    ASSERT_GT(good.size(), 60u);
    std::string badIdat = good;
    // The last 16 bytes are the data chunk's checksum and the closing chunk, so 20 from the end
    // still hits compressed data.
    badIdat[good.size() - 20] = char(~badIdat[good.size() - 20]);  // inside the image data
    std::string badCrc = good;
    // Byte 30 belongs to the header checksum at 29..32; the header's fields stay valid.
    badCrc[30] = char(~badCrc[30]);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The JPEG entry passes its length because the bytes contain zeros, which would end a plain C
    // string early. The entries built by withHeader have a correct checksum, so what is wrong with
    // them is the size they claim.
    const Case cases[] = {
        {"empty file", ""},
        {"text file", "this is not a picture at all"},
        {"a JPEG", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)},
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the image data", good.substr(0, good.size() / 2)},
        {"damaged image data", badIdat},
        {"damaged header checksum", badCrc},
        {"zero width", withHeader(good, 0, 16)},
        {"absurd size", withHeader(good, 100000, 100000)},
        {"beyond any size", withHeader(good, 0x7fffffffu, 0x7fffffffu)},
        {"too tall", withHeader(good, 10, 20000)},
        {"too many pixels", withHeader(good, 9000, 9000)},
        {"a poster header of 16384 x 2048", withHeader(good, 16384, 2048)},
        {"one column over the cap", withHeader(good, 4097, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // c is a reference into the array, so the pointer difference is its index. A name of its
        // own per case keeps the log check from matching an earlier case's line.
        std::string name = std::string("broken-") + std::to_string(&c - cases) + ".png";
        write(path(name), c.bytes);
        EXPECT_EQ(Image::fromPngFile(path(name)), nullptr);
        EXPECT_TRUE(logged(name)) << "no log line names the file";
        // Through the cache and a sprite: no texture, an empty sprite.
        EXPECT_EQ(TextureCache::instance().get(path(name)), nullptr);
        // Creation still succeeds: callers get a sprite of size zero, not null.
        Sprite* s = Sprite::create(path(name));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
    }
    // Proves that the cases failed through their edits and not because the source file was bad.
    EXPECT_NE(Image::fromPngFile(path("good.png")), nullptr);
}

TEST_F(MediaImage, ThePictureCapIsCheckedFromTheHeaderAndStillAdmitsTheLargestArt) {
    // Refused from the header alone: the 128 MB such a header asks for is
    // never allocated (the data behind it is a 16 x 16 picture).
    ASSERT_TRUE(makeImage(16, 16, [](int, int) { return rgba(1, 2, 3, 255); })->savePng(path("small.png")));
    write(path("claims.png"), withHeader(bytesOf(path("small.png")), 16384, 2048));
    EXPECT_EQ(Texture::fromFile(path("claims.png")), nullptr);
    EXPECT_TRUE(logged("of 16384 x 2048 pixels (over 4096 x 4096)"));

    // A JPEG's frame header says its size the same way; 1 KB can claim 128 MB.
    ASSERT_TRUE(makeImage(16, 16, [](int, int) { return rgba(9, 9, 9, 255); })->saveJpeg(path("small.jpg")));
    std::string jpeg = bytesOf(path("small.jpg"));
    std::size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0x08), jpeg[sof + 6] = char(0x00);  // height 2048
    jpeg[sof + 7] = char(0x40), jpeg[sof + 8] = char(0x00);  // width 16384
    write(path("claims.jpg"), jpeg);
    EXPECT_EQ(Image::fromJpegFile(path("claims.jpg")), nullptr);
    EXPECT_EQ(TextureCache::instance().get(path("claims.jpg")), nullptr);
    EXPECT_TRUE(logged("16384 x 2048 pixels, over 4096 x 4096"));

    // The largest side is still a picture.
    ASSERT_TRUE(
        makeImage(4096, 2, [](int x, int) { return rgba(std::uint8_t(x), 0, 0, 255); })->savePng(path("wide.png")));
    Texture* wide = Texture::fromFile(path("wide.png"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->contentSize(), Size(4096, 2));
}

// A JPEG of one colour written by libjpeg itself: `components` of 3 are RGB,
// 4 the inks (CMYK) as stored, with or without the Adobe marker; progressive
// ones get their last scan repeated `repeats` times (a decoder reads on past
// such a bogus progression).
std::string jpegOf(int side, const std::uint8_t* colour, int components, bool adobe, bool progressive,
                   int repeats = 0) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = c.image_height = JDIMENSION(side);
    c.input_components = components;
    c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(side * components));
    for (int x = 0; x < side; ++x) std::memcpy(&row[std::size_t(x * components)], colour, std::size_t(components));
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    if (repeats == 0) return bytes;
    std::size_t sos = bytes.rfind("\xff\xda"), eoi = bytes.size() - 2;
    std::string scan = bytes.substr(sos, eoi - sos), hostile = bytes.substr(0, eoi);
    for (int i = 0; i < repeats; ++i) hostile += scan;
    return hostile + "\xff\xd9";
}

// Scans of a JPEG: markers that start one. Inside a scan's data every 0xff
// byte is followed by a zero, so none of them reads as a marker.
int scansOf(const std::string& jpeg) {
    int n = 0;
    for (std::size_t at = jpeg.find("\xff\xda"); at != std::string::npos; at = jpeg.find("\xff\xda", at + 2)) ++n;
    return n;
}

// A 548 KB progressive JPEG whose last scan was repeated 10,000 times once
// took 10 s to decode (each scan another pass over the picture). Encoders
// write about ten scans; 64 are still a picture, 65 are refused, with the
// reason.
TEST_F(MediaImage, JpegScansAreBounded) {
    const std::uint8_t grey[3] = {90, 128, 128};
    const int written = scansOf(jpegOf(64, grey, 3, false, true));
    ASSERT_GT(written, 1) << "a progressive file";
    ASSERT_LT(written, 64);
    for (int scans : {written, 64, 65}) {
        SCOPED_TRACE(std::to_string(scans) + " scans");
        const std::string jpeg = jpegOf(64, grey, 3, false, true, scans - written);
        ASSERT_EQ(scansOf(jpeg), scans);
        const std::string file = path("scans" + std::to_string(scans) + ".jpg");
        write(file, jpeg);
        Image* img = Image::fromJpegFile(file);
        if (scans <= 64) {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->width(), 64);
            const std::uint32_t px = img->rgbaAt(32, 32);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(px >> (24 - 8 * c) & 0xff), grey[c], 2) << "channel " << c;
        } else {
            EXPECT_EQ(img, nullptr);
            EXPECT_TRUE(logged("cannot decode JPEG " + file + ": more than 64 scans"));
        }
    }
}

// Inks into screen colours: orange is no cyan, half magenta, all yellow and
// no black. Files with the Adobe marker store the inks inverted.
TEST_F(MediaImage, CmykJpegsAreConverted) {
    const std::uint8_t plain[4] = {0, 127, 255, 0}, inverted[4] = {255, 128, 0, 255};
    for (bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe, inverted" : "plain");
        write(path("cmyk.jpg"), jpegOf(16, adobe ? inverted : plain, 4, adobe, false));
        Image* img = Image::fromJpegFile(path("cmyk.jpg"));
        ASSERT_NE(img, nullptr);
        std::uint32_t px = img->rgbaAt(8, 8);
        EXPECT_NEAR(int(px >> 24), 255, 3);
        EXPECT_NEAR(int((px >> 16) & 0xff), 128, 3);
        EXPECT_NEAR(int((px >> 8) & 0xff), 0, 3);
        EXPECT_EQ(px & 0xff, 255u);
    }
}

TEST_F(MediaImage, AFileDecodesStraightIntoATexture) {
    ASSERT_TRUE(sample()->savePng(path("sample.png")));
    Texture* direct = Texture::fromFile(path("sample.png"), "direct");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->key(), "direct");
    // The same pixels and flags as the copy through an image.
    Texture* copied = Texture::fromImage(Image::fromPngFile(path("sample.png")));
    EXPECT_EQ(direct->premultiplied(), copied->premultiplied());
    EXPECT_EQ(direct->format(), PixelFormat::RGBA8888);
    EXPECT_FALSE(direct->isOpaque());

    ASSERT_TRUE(makeImage(5, 3, [](int x, int y) {
                    return rgba(std::uint8_t(50 * x), std::uint8_t(80 * y), 7, 255);
                })->saveJpeg(path("opaque.jpg")));
    Texture* jpeg = Texture::fromFile(path("opaque.jpg"));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->format(), PixelFormat::RGB888);
    EXPECT_TRUE(jpeg->isOpaque());
    EXPECT_EQ(jpeg->premultiplied(), Texture::fromImage(Image::fromJpegFile(path("opaque.jpg")))->premultiplied());
    EXPECT_EQ(Texture::fromFile(path("nothing-here.png")), nullptr);
}

TEST_F(MediaImage, PictureNamesThatLeaveTheAssetFoldersGetPlaceholders) {
    std::string assets = Files::join(writableDir(), "assets");
    std::filesystem::create_directories(assets);
    Files::instance().setAssetPaths({assets});
    // A real picture outside the assets: it must not be what the name reaches.
    ASSERT_TRUE(sample()->savePng(Files::join(writableDir(), "outside.png")));
    const std::string outsideAbsolute =
        std::filesystem::temp_directory_path().string() + "/../" + Files::join(writableDir(), "outside.png").substr(1);
    for (const std::string& name : {std::string("/etc/passwd"), std::string("../outside.png"),
                                    std::string("../../etc/hostname"), outsideAbsolute}) {
        SCOPED_TRACE(name);
        Texture* t = TextureCache::instance().get(name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_TRUE(logged("refusing asset name '" + name + "'"));
    }
    // A texture named inside a particle file is an asset name like any other.
    write(Files::join(assets, "hostile.plist"),
          "<plist><dict><key>textureFileName</key><string>../outside.png</string></dict></plist>");
    ParticleSystem* ps = ParticleSystem::create("hostile.plist");
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_TRUE(ps->getTexture()->isPlaceholder());
}

TEST_F(MediaImage, MissingFileIsRefused) {
    EXPECT_EQ(Image::fromPngFile(path("nothing-here.png")), nullptr);
    EXPECT_TRUE(logged("nothing-here.png"));
    // Null data with length zero is a plain failure as well.
    EXPECT_EQ(Image::fromPngBytes(nullptr, 0, "null bytes"), nullptr);
}

TEST_F(MediaImage, JpegIsWrittenWithoutAlphaAtThePictureSize) {
    Image* img = makeImage(37, 21, [](int x, int) { return x < 18 ? rgba(250, 10, 10, 255) : rgba(10, 10, 250, 255); });
    ASSERT_TRUE(img->saveJpeg(path("shot.jpg")));
    const std::string bytes = bytesOf(path("shot.jpg"));
    ASSERT_GE(bytes.size(), 4u);
    // ff d8 is the marker that starts every JPEG.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xffu);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xd8u);
    Image* back = Image::fromJpegFile(path("shot.jpg"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 37);
    EXPECT_EQ(back->height(), 21);
    EXPECT_FALSE(back->hasAlpha());
    // rgbaAt packs red in the top byte and alpha in the lowest, hence the shifts below. The
    // thresholds are wide because JPEG does not keep exact colours.
    std::uint32_t left = back->rgbaAt(5, 10), right = back->rgbaAt(30, 10);
    EXPECT_GT(left >> 24, 200u);
    EXPECT_LT((left >> 8) & 0xff, 60u);
    EXPECT_GT((right >> 8) & 0xff, 200u);
    EXPECT_EQ(left & 0xff, 255u);
    // A truncated JPEG is refused, not half decoded into a crash.
    write(path("cut.jpg"), bytes.substr(0, bytes.size() / 3));
    EXPECT_EQ(Image::fromJpegFile(path("cut.jpg")), nullptr);
    EXPECT_TRUE(logged("cut.jpg"));
}

TEST_F(MediaImage, TexturesArePremultipliedAndReadBackStraight) {
    Texture* t = TextureCache::instance().addImage(
        makeImage(2, 1, [](int x, int) { return x == 0 ? rgba(200, 100, 50, 255) : rgba(200, 100, 50, 128); }), "pm");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 2);
    EXPECT_EQ(t->format(), PixelFormat::RGBA8888);
    EXPECT_EQ(t->premultiplied()[0], media_test::argb(255, 200, 100, 50));
    // 200 x 128 / 255 is 100.4, stored as 100; likewise 100 becomes 50 and 50 becomes 25.
    EXPECT_EQ(t->premultiplied()[1], media_test::argb(128, 100, 50, 25));
    Image* back = t->newImage();
    EXPECT_EQ(back->rgbaAt(0, 0), rgba(200, 100, 50, 255));
    // Going back, 100 x 255 / 128 is 199.2, so red returns as 199, while 99.6 and 49.8 round to
    // the original 100 and 50.
    EXPECT_EQ(back->rgbaAt(1, 0), rgba(199, 100, 50, 128));  // one step of rounding at half alpha
}

// Premultiplied words to straight bytes, against quotients worked out by
// hand (c * 255 / a to the nearest whole number, halves up, at most 255).
TEST(StraightRgba, ChannelsAreDividedByAlphaRoundedToNearestAndCappedAt255) {
    using media_test::argb;
    using Bytes = std::array<std::uint8_t, 4>;
    struct Case {
        const char* what;
        std::uint32_t premultiplied;
        Bytes straight;
    };
    const Case cases[] = {
        {"opaque: as stored", argb(255, 12, 34, 56), {12, 34, 56, 255}},
        {"half alpha: 127.5 up, 63.75, 31.875", argb(128, 64, 32, 16), {128, 64, 32, 128}},
        {"128.775 up, 127.5 up, 1.275 down", argb(200, 101, 100, 1), {129, 128, 1, 200}},
        {"253.996, 127.5 up, 1.004", argb(254, 253, 127, 1), {254, 128, 1, 254}},
        {"a third of each", argb(3, 1, 2, 3), {85, 170, 255, 3}},
        {"the least alpha", argb(1, 1, 0, 1), {255, 0, 255, 1}},
        {"more colour than alpha: 5100 and 280.5 capped, 229.5 up", argb(10, 200, 11, 9), {255, 255, 230, 10}},
        {"no alpha: no colour", argb(0, 40, 50, 60), {0, 0, 0, 0}},
    };
    std::vector<std::uint32_t> in;
    for (const Case& c : cases) in.push_back(c.premultiplied);
    for (StraightAlpha alpha : {StraightAlpha::Kept, StraightAlpha::Opaque}) {
        std::vector<std::uint8_t> out(in.size() * 4, 0xee);
        unpremultiply(in.data(), in.size(), out.data(), alpha);
        for (std::size_t i = 0; i < in.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            Bytes want = cases[i].straight;
            if (alpha == StraightAlpha::Opaque) want[3] = 255;
            EXPECT_EQ((Bytes{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]}), want);
        }
    }
}

// Where a placeholder's pixels differ from its fill inside its frame: the
// name written on it.
struct Ink {
    // The bounds start reversed so that the first ink pixel sets all four. They mean nothing while
    // count is 0.
    int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// Takes the pixel one step inside the frame's corner as the fill and counts every inner pixel that
// differs. The label must therefore leave that corner free, or the fill itself would count as ink.
// Bounds are inclusive and in whole-texture coordinates.
Ink inkOf(const Texture* t, int frame) {
    const int w = t->pixelsWide(), h = t->pixelsHigh();
    const std::uint32_t fill = t->premultiplied()[std::size_t(frame + 1) * std::size_t(w) + std::size_t(frame + 1)];
    Ink ink;
    // With a 2-pixel frame on a width of 120, columns 2 to 117 are scanned.
    for (int y = frame; y < h - frame; ++y) {
        for (int x = frame; x < w - frame; ++x) {
            if (t->premultiplied()[std::size_t(y) * std::size_t(w) + std::size_t(x)] == fill) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// No larger than a picture file may be (4096 x 4096): a missing picture
// costs no more than the picture would.
TEST_F(MediaImage, APlaceholderCostsNoMoreThanThePicture) {
    TextureCache& cache = TextureCache::instance();
    cache.setPlaceholderSize("vast.png", {5792, 5792});
    EXPECT_EQ(cache.get("vast.png")->contentSize(), Size(64, 64));
    cache.setPlaceholderSize("largest.png", {4096, 16});
    EXPECT_EQ(cache.get("largest.png")->contentSize(), Size(4096, 16));
}

TEST_F(MediaImage, MissingAssetsGetNamedPlaceholdersSizedByTheTable) {
    TextureCache& cache = TextureCache::instance();
    // Set before the first load, because the size is used when the placeholder is built.
    cache.setPlaceholderSize("dough.png", {120, 80});
    Texture* dough = cache.get("dough.png");
    ASSERT_NE(dough, nullptr);
    EXPECT_TRUE(dough->isPlaceholder());
    EXPECT_EQ(dough->contentSize(), Size(120, 80));
    Texture* other = cache.get("unknown_thing.png");
    // Names without a table entry get the default size, 64 x 64 until it is changed further down.
    EXPECT_EQ(other->contentSize(), Size(64, 64));
    // Layers of the design canvas are in the built-in table: full-screen
    // pictures canvas-sized, tables and crops canvas-wide.
    EXPECT_EQ(cache.get("bg.png")->contentSize(), Size(768, 1024));
    EXPECT_EQ(cache.get("screen4_bg_door.png")->contentSize(), Size(768, 1024));
    EXPECT_EQ(cache.get("eat_table.png")->contentSize(), Size(768, 546));
    EXPECT_EQ(cache.get("bursh_Screen_Crop.png")->contentSize(), Size(768, 510));

    // A dark frame around a fill of the name's own colour, opaque everywhere.
    std::uint32_t frame = dough->premultiplied()[0];
    // Pixel (3, 3) in a picture 120 wide, just inside the frame.
    std::uint32_t fill = dough->premultiplied()[std::size_t(3 * 120 + 3)];
    EXPECT_EQ(frame >> 24, 255u);
    EXPECT_EQ(fill >> 24, 255u);
    // The lowest byte is blue in this ARGB layout; it stands in for brightness here.
    EXPECT_LT(frame & 0xff, fill & 0xff);
    EXPECT_NE(fill, other->premultiplied()[std::size_t(3 * 64 + 3)]) << "names look alike";
    for (std::uint32_t p : dough->premultiplied()) ASSERT_EQ(p >> 24, 255u);

    // The name is written inside the frame, centred, in a dark ink.
    const Ink ink = inkOf(dough, 2);
    EXPECT_GT(ink.count, 100);
    // The last column is 119, so 119 - right is the gap on the right. Ink from 20 to 97 leaves
    // gaps of 20 and 22, a difference of 2.
    EXPECT_LE(std::abs(ink.left - (119 - ink.right)), 5) << "centred across";
    EXPECT_LE(std::abs(ink.top - (79 - ink.bottom)), 6) << "centred up and down";
    EXPECT_LT(ink.right - ink.left, 120 - 2 * 3);
    // A long name in a small box goes on several lines and stays inside.
    const Ink wrapped = inkOf(cache.get("pizza_dough_cheese1.png"), 2);
    EXPECT_GT(wrapped.bottom - wrapped.top, 30) << "one line only";
    EXPECT_GE(wrapped.left, 2);
    EXPECT_LE(wrapped.right, 61);
    // A layer's name stands at its top edge, clear of the middle.
    const Ink layer = inkOf(cache.get("bg.png"), 3);
    EXPECT_GT(layer.count, 100);
    EXPECT_LT(layer.bottom, 100);
    cache.setDefaultPlaceholderSize({10, 12});
    // The new default applies to a name loaded for the first time; sizes in the table are
    // unaffected.
    EXPECT_EQ(cache.get("late.png")->contentSize(), Size(10, 12));

    // Deterministic, built once per name, and one warning per name even
    // after a purge and reload.
    std::vector<std::uint32_t> first = dough->premultiplied();
    cache.get("dough.png");
    // Eight different names were loaded so far, and the repeated request for dough.png must not
    // add a ninth. Bare pointers held by the test do not count as use.
    EXPECT_EQ(cache.removeUnused(), 8u);
    EXPECT_FALSE(cache.contains("dough.png"));
    Texture* again = cache.get("dough.png");
    EXPECT_EQ(again, dough) << "the placeholder is built again";
    EXPECT_EQ(again->premultiplied(), first);
    EXPECT_EQ(loggedCount("'dough.png'"), 1u);
    EXPECT_EQ(loggedCount("'unknown_thing.png'"), 1u);
    // A new size for the name builds it again at that size.
    cache.setPlaceholderSize("dough.png", {30, 20});
    // Purged first, so that the next load builds the picture instead of returning a cached one.
    cache.removeUnused();
    EXPECT_EQ(cache.get("dough.png")->contentSize(), Size(30, 20));
}

TEST_F(MediaImage, WithoutAReadableFontPlaceholdersStayUnlabelledWithOneWarning) {
    const std::string notAFont = path("not-a-font.ttf");
    write(notAFont, "this is no font");
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    // Three ways to fail: a path that does not exist, a file that opens but does not parse, and a
    // path that is no file.
    const Case cases[] = {
        {"missing", {path("no-such-font.ttf")}},
        {"not a font", {notAFont}},
        {"a directory", {writableDir()}},
    };
    TextureCache& cache = TextureCache::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log keeps growing across the cases, so the count is taken anew and compared as a
        // difference.
        const std::size_t warnings = loggedCount("no font for the placeholder labels");
        cache.setPlaceholderFontFiles(c.files);
        Texture* first = cache.get("first_box.png");
        Texture* second = cache.get("second_box.png");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->contentSize(), Size(64, 64));
        EXPECT_EQ(inkOf(first, 2).count, 0);
        EXPECT_EQ(inkOf(second, 2).count, 0);
        // Two placeholders were built but only one warning is added; setting a new font list makes
        // the next failure warn again.
        EXPECT_EQ(loggedCount("no font for the placeholder labels"), warnings + 1);
        // Without this the next case would get the unlabelled pictures already cached under the
        // same names, and so would the check after the loop.
        cache.removeAll();
    }
    // The system's font again: the same name is written once more.
    cache.setPlaceholderFontFiles({});
    EXPECT_GT(inkOf(cache.get("first_box.png"), 2).count, 50);
}

TEST_F(MediaImage, AssetsAreFoundOnTheSearchPathAndBrokenOnesFallBackToPlaceholders) {
    namespace fs = std::filesystem;
    std::string assets = Files::join(writableDir(), "assets");
    fs::create_directories(assets);
    Files::instance().setAssetPaths({assets});
    ASSERT_TRUE(sample()->savePng(Files::join(assets, "real.png")));
    // The signature is correct, so the file passes a first look and fails only when its chunks are
    // read.
    write(Files::join(assets, "broken.png"), "\x89PNG\r\n\x1a\n garbage");

    Texture* real = TextureCache::instance().get("real.png");
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isPlaceholder());
    EXPECT_EQ(real->contentSize(), Size(3, 2));
    Texture* broken = TextureCache::instance().get("broken.png");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->isPlaceholder());
    EXPECT_TRUE(logged("unreadable asset 'broken.png'"));
}

TEST_F(MediaImage, PurgeDropsOnlyUnusedTexturesAndTheNextLoadReadsTheDisk) {
    TextureCache& cache = TextureCache::instance();
    const std::string file = path("snapshot.png");
    ASSERT_TRUE(makeImage(4, 4, [](int, int) { return rgba(255, 0, 0, 255); })->savePng(file));
    Sprite* held = Sprite::create("held.png");
    // Keeps the sprite, and with it its texture, alive through the drain below; the matching
    // release ends the test.
    held->retain();
    Sprite* fromFile = Sprite::create(file);
    ASSERT_NE(fromFile->getTexture(), nullptr);
    EXPECT_EQ(fromFile->getTexture()->premultiplied()[0], media_test::argb(255, 255, 0, 0));
    cache.get("loose.png");
    // held.png, the file and loose.png, one entry each.
    EXPECT_EQ(cache.size(), 3u);

    // The file sprite is still waiting in the autorelease pool: in use.
    EXPECT_EQ(cache.removeUnused(), 1u);
    EXPECT_TRUE(cache.contains("held.png"));
    EXPECT_TRUE(cache.contains(file));
    EXPECT_FALSE(cache.contains("loose.png"));

    // Overwrites the file in blue while the red texture is still cached, which makes a disk read
    // tell itself apart from a cache hit.
    ASSERT_TRUE(makeImage(4, 4, [](int, int) { return rgba(0, 0, 255, 255); })->savePng(file));
    EXPECT_EQ(cache.get(file)->premultiplied()[0], media_test::argb(255, 255, 0, 0)) << "cached copy";
    // After this fromFile must not be used: the pool held its only reference.
    AutoreleasePool::drain();  // the file sprite goes
    EXPECT_EQ(cache.removeUnused(), 1u);
    EXPECT_TRUE(cache.contains("held.png"));
    EXPECT_EQ(cache.get(file)->premultiplied()[0], media_test::argb(255, 0, 0, 255)) << "read from disk again";
    held->release();
}

TEST_F(MediaImage, PathsInARelativeWritableDirectoryAreReadFromDisk) {
    namespace fs = std::filesystem;
    // The process number keeps test runs in the same working directory from sharing a folder.
    std::string rel = "media-relative-" + std::to_string(::getpid());
    Files::instance().setWritablePath(rel);
    // Plain concatenation relies on getWritablePath ending in a separator, even though rel has
    // none.
    std::string file = Files::instance().getWritablePath() + "GeneratedRenderTexture.png";
    ASSERT_TRUE(makeImage(2, 2, [](int, int) { return rgba(0, 255, 0, 255); })->savePng(file));
    Texture* t = TextureCache::instance().get(file);
    // Restored and deleted before the checks, because a failing ASSERT_NE returns at once and
    // would skip the cleanup. The texture's pixels are already in memory.
    Files::instance().setWritablePath(writableDir());
    std::error_code ignored;
    fs::remove_all(rel, ignored);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->premultiplied()[0], media_test::argb(255, 0, 255, 0));
}

}  // namespace
}  // namespace eng::test

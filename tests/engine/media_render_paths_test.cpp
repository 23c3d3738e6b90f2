// The renderer's shortcuts must draw what the plain way draws: the clear held
// back until it is known to be needed, pictures at a steady scale drawn from
// a scaled copy, large screens drawn in one held-back pass, what a later picture
// hides left out, and tinted pictures resampled in one pass, several pixels
// at a time.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/src/kernels/compose.h"
#include "engine/src/kernels/resample.h"
#include "engine/ui.h"
#include "media_support.h"

namespace eng::kernels {
// The form's name in test names and messages.
void PrintTo(Form form, std::ostream* out) {
    *out << name(form);
}
}  // namespace eng::kernels

namespace eng::test {
namespace {

using media_test::makeImage;
using media_test::rgba;
using media_test::solidTexture;

class MediaRenderPaths : public EngineFixture {
protected:
    // A sprite with its lower-left corner at (x, y).
    static Sprite* placed(Texture* t, float x, float y) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        return s;
    }
    // The screen as this frame draws it (drawn anew on every call).
    static std::vector<std::uint8_t> frame() {
        Renderer::instance().drawScene();
        return Renderer::instance().screenshot()->pixels();
    }
    static std::uint32_t at(const std::vector<std::uint8_t>& px, int w, int x, int y) {
        const std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }
    // Every pixel different, with a transparent corner when `cutOut`.
    static Texture* ramp(const std::string& key, int w, int h, bool cutOut) {
        return TextureCache::instance().addImage(makeImage(w, h,
                                                           [=](int x, int y) {
                                                               std::uint8_t a = cutOut && x + y < 4 ? 0 : 255;
                                                               if (cutOut && x == w - 1) a = 128;
                                                               return rgba(std::uint8_t(x * 15), std::uint8_t(y * 20),
                                                                           std::uint8_t(200 - x * 5), a);
                                                           }),
                                                 key);
    }
};

constexpr std::uint32_t kBlack = rgba(0, 0, 0, 255);

// ---- the held-back clear -----------------------------------------------------------

struct CoverCase {
    const char* what;
    std::uint8_t alpha, opacity;
};

TEST_F(MediaRenderPaths, EveryFrameStartsBlackWhereItsPicturesDoNotReplaceThePixels) {
    const CoverCase cases[] = {
        {"opaque picture", 255, 255},
        {"translucent picture", 128, 255},
        {"opaque picture faded", 255, 128},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.what);
        setVisibleSize({32, 24});
        Scene* scene = Scene::create();
        Sprite* cover = placed(solidTexture(std::string("cover") + c.what, 32, 24, rgba(250, 40, 20, c.alpha)), 0, 0);
        cover->setOpacity(c.opacity);
        scene->addChild(cover);
        runScene(scene);
        const std::vector<std::uint8_t> first = frame();
        EXPECT_EQ(frame(), first) << "a frame over the last one, not over black";
        // Moved off the left edge: that strip shows black, not the last frame.
        cover->setPosition(6, 0);
        const std::vector<std::uint8_t> moved = frame();
        for (int y = 0; y < 24; y += 5) {
            EXPECT_EQ(at(moved, 32, 0, y), kBlack) << "row " << y;
            EXPECT_EQ(at(moved, 32, 5, y), kBlack) << "row " << y;
            EXPECT_EQ(at(moved, 32, 6, y), at(first, 32, 6, y)) << "row " << y;
        }
    }
}

// ---- pictures at a steady scale --------------------------------------------------

struct ScaleCase {
    const char* what;
    float scaleX, scaleY;
    bool flipX, cutOut;
};

TEST_F(MediaRenderPaths, APictureAtASteadyScaleDrawsAsItsFirstFrameDid) {
    // Corners on whole pixels and scales with exact inverses: the scaled copy
    // and the direct draw sample the picture at the same points.
    const ScaleCase cases[] = {
        {"doubled", 2, 2, false, false},      {"doubled, cut out", 2, 2, false, true},
        {"unequal axes", 4, 2, false, true},  {"doubled and mirrored", 2, 2, true, true},
        {"halved", 0.5f, 0.5f, false, false},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        setVisibleSize({64, 48});
        Scene* scene = Scene::create();
        Sprite* s = placed(ramp(std::string("ramp") + c.what, 16, 12, c.cutOut), 4, 6);
        s->setScale(c.scaleX, c.scaleY);
        s->setFlippedX(c.flipX);
        scene->addChild(s);
        Sprite* twin = placed(s->getTexture(), 30, 2);  // a second sprite of the same picture
        twin->setScale(c.scaleX, c.scaleY);
        twin->setFlippedX(c.flipX);
        scene->addChild(twin);
        runScene(scene);
        const std::vector<std::uint8_t> first = frame();
        EXPECT_EQ(frame(), first) << "second frame";
        EXPECT_EQ(frame(), first) << "third frame";
        frames(1);
        EXPECT_EQ(frame(), first) << "next game frame";
    }
}

TEST_F(MediaRenderPaths, AScaledCopyNeverOutlivesItsScaleOrItsPicture) {
    setVisibleSize({40, 40});
    Scene* scene = Scene::create();
    Sprite* s = placed(solidTexture("swatch", 4, 4, rgba(255, 0, 0, 255)), 0, 0);
    s->setScale(2);
    scene->addChild(s);
    runScene(scene);
    frame();
    frame();
    // Grown: the copy at the old scale would stop at 8 pixels.
    s->setScale(5);
    std::vector<std::uint8_t> grown = frame();
    EXPECT_EQ(at(grown, 40, 18, 39 - 18), rgba(255, 0, 0, 255));
    EXPECT_EQ(at(grown, 40, 21, 39 - 21), kBlack);
    frame();
    // The same name for a new picture (read again from disk, say), at the
    // same size and scale.
    s->setTexture(solidTexture("swatch", 4, 4, rgba(0, 0, 255, 255)));
    std::vector<std::uint8_t> replaced = frame();
    EXPECT_EQ(at(replaced, 40, 2, 39 - 2), rgba(0, 0, 255, 255));
    EXPECT_EQ(at(replaced, 40, 18, 39 - 18), rgba(0, 0, 255, 255));
}

TEST_F(MediaRenderPaths, APictureScaledFarPastTheScreenIsDrawnStraightFromItsTexture) {
    // Its copy would be 400,000 pixels a side.
    setVisibleSize({64, 48});
    Scene* scene = Scene::create();
    Sprite* s = placed(solidTexture("speck", 4, 4, rgba(255, 0, 0, 255)), 0, 0);
    s->setScale(100000);
    scene->addChild(s);
    runScene(scene);
    const std::vector<std::uint8_t> px = frame();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{31, 20}})
        EXPECT_EQ(at(px, 64, x, y), rgba(255, 0, 0, 255)) << x << ", " << y;
}

TEST_F(MediaRenderPaths, PicturesWhoseCopiesPassTheBoundInOneFrameEachDrawTheirOwnPixels) {
    // Ten pictures whose copies are the screen's size, four million pixels
    // each: the first eight are kept (as many as the bound holds), the last
    // two made for their draw alone, all ten held back to be drawn together.
    // Each later one covers the screen above and right of its corner, so
    // each shows in a band of its own.
    const int side = 2048, step = 200, count = 10;
    setVisibleSize({float(side), float(side)});
    std::vector<std::uint32_t> colours;
    Scene* scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        colours.push_back(rgba(std::uint8_t(i * 30), std::uint8_t(255 - i * 20), std::uint8_t(i % 2 * 200), 255));
        std::string key = "huge";
        key += std::to_string(i);
        Sprite* s = placed(solidTexture(key, 4, 4, colours.back()), float(i * step), float(i * step));
        s->setScale(side / 4.f);
        scene->addChild(s);
    }
    runScene(scene);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first frame" : "second frame");
        const std::vector<std::uint8_t> px = frame();
        for (int i = 0; i < count; ++i) {
            const int x = i * step + step / 2, y = i * step + step / 2;
            EXPECT_EQ(at(px, side, x, side - 1 - y), colours[std::size_t(i)]) << "picture " << i;
        }
    }
}

// ---- the held-back pass ---------------------------------------------------------

TEST_F(MediaRenderPaths, ALargeScreenDrawsEveryPictureInOrder) {
    // Large enough to be held back and drawn in one pass; pictures crossing
    // tile edges, one turned, one scaled, one inside a clip, each with rows
    // of their own.
    const int w = 1024, h = 1024;
    setVisibleSize({float(w), float(h)});
    Scene* scene = Scene::create();
    scene->addChild(placed(solidTexture("blue", w, h, rgba(0, 0, 255, 255)), 0, 0));
    Texture* rows = TextureCache::instance().addImage(
        makeImage(64, 600, [](int, int y) { return rgba(255, std::uint8_t(y % 200), 0, 128); }), "rows");
    scene->addChild(placed(rows, 100, 50));
    Sprite* scaled = placed(rows, 120, 20);
    scaled->setScale(1, 1.5f);
    scene->addChild(scaled);
    Sprite* turned = Sprite::createWithTexture(solidTexture("green", 100, 300, rgba(0, 255, 0, 255)));
    turned->setPosition(700, 500);
    turned->setRotation(30);
    scene->addChild(turned);
    runScene(scene);
    const std::vector<std::uint8_t> first = frame();
    // Each row of the picture over blue, at its own screen row: the
    // picture's premultiplied red and green, blue seen through half.
    for (int y = 0; y < 600; y += 7) {
        std::uint32_t picture = rows->premultiplied()[std::size_t(y) * 64];
        std::uint32_t want = rgba(std::uint8_t(picture >> 16), std::uint8_t(picture >> 8), 127, 255);
        EXPECT_EQ(at(first, w, 110, h - 50 - 600 + y), want) << "row " << y;
    }
    EXPECT_EQ(at(first, w, 700, h - 500), rgba(0, 255, 0, 255)) << "the turned picture's centre";
    EXPECT_EQ(at(first, w, 500, 500), rgba(0, 0, 255, 255));
    // The same frame again (scaled copies in use by now) and once more.
    EXPECT_EQ(frame(), first);
    EXPECT_EQ(frame(), first);
}

// ---- pictures hidden by later ones ---------------------------------------------------

// The top picture: opaque, with clear corners and a half-clear edge, or
// with a clear stripe down its middle (its opaque rows come in two runs).
enum class TopArt { Opaque, CutOut, Striped };

struct CoverOverCase {
    const char* what;
    void (*dress)(Sprite* top);
    TopArt art;
    bool clipped;
    bool stacked = false;  // a second top picture under the first, offset
};

TEST_F(MediaRenderPaths, APictureHidesWhatIsUnderItOnlyWhereItReplacesEveryPixel) {
    // A red screen, a green picture, and over part of it a top picture of
    // each kind. Large screens leave out what a later picture hides; a
    // small one draws every layer. The corner they all show must match.
    const CoverOverCase cases[] = {
        {"opaque", [](Sprite*) {}, TopArt::Opaque, false},
        {"half transparent", [](Sprite* s) { s->setOpacity(128); }, TopArt::Opaque, false},
        {"added", [](Sprite* s) { s->setBlendFunc({BlendFactor::One, BlendFactor::One}); }, TopArt::Opaque, false},
        {"turned", [](Sprite* s) { s->setRotation(30); }, TopArt::Opaque, false},
        {"cut out", [](Sprite*) {}, TopArt::CutOut, false},
        {"cut out, half transparent", [](Sprite* s) { s->setOpacity(128); }, TopArt::CutOut, false},
        {"cut out, upside down", [](Sprite* s) { s->setScale(10, -10); }, TopArt::CutOut, false},
        {"cut out, unscaled", [](Sprite* s) { s->setScale(1); }, TopArt::CutOut, false},
        {"cut out, over another", [](Sprite*) {}, TopArt::CutOut, false, true},
        {"striped", [](Sprite*) {}, TopArt::Striped, false},
        {"cut out, inside a narrower clip", [](Sprite*) {}, TopArt::CutOut, true},
        {"tinted", [](Sprite* s) { s->setColor({100, 200, 50}); }, TopArt::Opaque, false},
        {"scaled and upside down", [](Sprite* s) { s->setScale(1.5f, -1.25f); }, TopArt::Opaque, false},
        {"inside a narrower clip", [](Sprite*) {}, TopArt::Opaque, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](int w, int h) {
            setVisibleSize({float(w), float(h)});
            TextureCache::instance().removeAll();
            // A frame of another colour first: whatever the frame under test
            // leaves undrawn shows it.
            Scene* before = Scene::create();
            before->addChild(placed(solidTexture("magenta", w, h, rgba(255, 0, 255, 255)), 0, 0));
            runScene(before);
            frame();
            Scene* scene = Scene::create();
            scene->addChild(placed(solidTexture("red", w, h, rgba(255, 0, 0, 255)), 0, 0));
            scene->addChild(placed(solidTexture("green", 200, 150, rgba(0, 255, 0, 255)), 40, 30));
            Texture* art = c.art == TopArt::Striped
                               ? TextureCache::instance().addImage(
                                     makeImage(12, 10,
                                               [](int x, int y) {
                                                   return x == 5 || x == 6 ? rgba(0, 0, 0, 0)
                                                                           : rgba(std::uint8_t(x * 20), 0,
                                                                                  std::uint8_t(y * 25), 255);
                                               }),
                                     "striped")
                               : ramp("top", 12, 10, c.art == TopArt::CutOut);
            if (c.stacked) {
                Sprite* under = Sprite::createWithTexture(ramp("under", 12, 10, true));
                under->setScale(10);
                // Its left edge on a tile's: its first tiles are its own.
                under->setPosition(124, 95);
                scene->addChild(under);
            }
            Sprite* top = Sprite::createWithTexture(art);
            top->setScale(10);
            top->setPosition(150, 120);
            c.dress(top);
            if (c.clipped) {
                ScrollView* view = ScrollView::create(ScrollDirection::Vertical);
                view->setViewSize({90, 70});
                view->setInnerContainerSize({90, 70});
                view->setPosition(110, 90);
                top->setPosition(40, 30);
                view->addItem(top);
                scene->addChild(view);
            } else {
                scene->addChild(top);
            }
            runScene(scene);
            return frame();
        };
        const int small = 300;  // drawn at once, not held back
        const std::vector<std::uint8_t> plain = draw(small, small);
        // Turned pictures may round a few steps apart between the two
        // paths; anything hidden by mistake is a whole colour off.
        auto apart = [](std::uint32_t a, std::uint32_t b) {
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 4) return true;
            return false;
        };
        for (auto [w, h] : {std::pair{1024, 1024}, std::pair{1536, 512}}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const std::vector<std::uint8_t> culled = draw(w, h);
            int differing = 0;
            for (int y = 0; y < small; ++y)
                for (int x = 0; x < small; ++x)
                    differing += apart(at(plain, small, x, small - 1 - y), at(culled, w, x, h - 1 - y));
            EXPECT_EQ(differing, 0);
            // The green shows through where it should, so the comparison is
            // not between two empty corners.
            EXPECT_NE(at(culled, w, 60, h - 1 - 40), at(culled, w, 10, h - 1 - 10));
        }
    }
}

TEST_F(MediaRenderPaths, ALargeScreenItsFirstPictureLeavesUncoveredStartsBlack) {
    // A frame whose picture covers the whole screen, then one whose picture
    // leaves the last column: that column is the clear's black, not what
    // the frame before drew there.
    const int w = 2048, h = 1024;
    setVisibleSize({float(w), float(h)});
    for (int cover : {w, w - 1, w}) {
        SCOPED_TRACE(cover);
        std::string key = "red";
        key += std::to_string(cover);
        Scene* scene = Scene::create();
        scene->addChild(placed(solidTexture(key, cover, h, rgba(255, 0, 0, 255)), 0, 0));
        runScene(scene);
        const std::vector<std::uint8_t> px = frame();
        for (int y : {0, 37, h / 2, h - 1}) {
            EXPECT_EQ(at(px, w, w - 1, y), cover == w ? rgba(255, 0, 0, 255) : kBlack) << "row " << y;
            EXPECT_EQ(at(px, w, w - 2, y), rgba(255, 0, 0, 255)) << "row " << y;
        }
    }
}

// ---- tinted pictures resampled in one pass ----------------------------------------

struct ResampleCase {
    const char* what;
    int w, h;  // the picture
    float x, y, scaleX, scaleY, rotation;
    bool flipX, added;
    Color3B tint;
    std::uint8_t opacity;
};

// Every form of the kernel this machine runs (scalar, SSE2 and AVX2 on
// x86-64, scalar and NEON on arm64).
std::vector<kernels::Form> kernelForms() {
    std::vector<kernels::Form> forms;
    for (kernels::Form f : {kernels::Form::Scalar, kernels::Form::Sse2, kernels::Form::Avx2, kernels::Form::Neon})
        if (kernels::available(f)) forms.push_back(f);
    return forms;
}
struct ForcedKernel {
    explicit ForcedKernel(kernels::Form f) { kernels::force(f); }
    ~ForcedKernel() { kernels::restore(); }
};

// The tests below run once for each form, drawing with it alone.
class MediaRenderKernels : public MediaRenderPaths, public ::testing::WithParamInterface<kernels::Form> {
protected:
    void SetUp() override {
        MediaRenderPaths::SetUp();
        kernels::force(GetParam());
        ASSERT_EQ(kernels::active(), GetParam());
    }
    void TearDown() override {
        kernels::restore();
        MediaRenderPaths::TearDown();
    }
};

// Each pixel as the plain definition has it: the pixels whose centres map
// into the picture (a turned one reaching half a texel past its edges, as
// far as a pixel past the picture's box: its faint fringe may stop there), the
// bilinear sample of the premultiplied texels there (clamped at the edges of
// an upright picture, transparent outside a turned one), times the tint and
// opacity, drawn over or added to the backdrop. Rows of every length, so
// that runs of one to a few pixels and long ones, whole steps and partial
// ones, meet the picture's edges and the screen's.
TEST_P(MediaRenderKernels, TintedPicturesResampleAsBilinearSamplesOverOrAddedToTheBackdrop) {
    const ResampleCase cases[] = {
        {"tiny, turned", 2, 2, 20.3f, 17.6f, 1.7f, 1.7f, 30, false, false, {255, 128, 0}, 255},
        {"thin, scaled up", 3, 5, 31.2f, 25.1f, 2.3f, 1.6f, 0, false, false, {200, 90, 255}, 200},
        {"shrunk unevenly", 16, 12, 30.4f, 23.7f, 0.55f, 0.8f, 0, false, true, {90, 255, 160}, 255},
        {"turned and mirrored", 16, 12, 33.1f, 24.2f, 2.1f, 1.4f, -50, true, false, {255, 200, 100}, 128},
        {"turned a quarter", 16, 12, 29.6f, 22.3f, 1.5f, 2.f, 90, false, true, {120, 255, 255}, 255},
        {"shrunk a lot and turned", 64, 64, 31.7f, 23.9f, 0.3f, 0.3f, 200, false, true, {255, 255, 0}, 160},
        {"past the screen's corner", 16, 12, 4.2f, 43.3f, 3.1f, 2.7f, 20, false, false, {180, 180, 255}, 255},
        {"wider than the screen", 16, 12, 32.3f, 24.4f, 5.3f, 1.2f, 5, false, true, {255, 100, 100}, 255},
        // Too narrow for the pairs of texels fetched at once.
        {"one texel wide, turned", 1, 6, 30.2f, 22.7f, 4.1f, 3.3f, 35, false, false, {255, 160, 60}, 255},
        {"one texel high, stretched", 7, 1, 28.9f, 25.2f, 3.2f, 6.4f, 0, true, true, {160, 255, 60}, 200},
    };
    const int sw = 64, sh = 48;
    const std::uint32_t backdrop = rgba(40, 90, 160, 255);
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        setVisibleSize({float(sw), float(sh)});
        Scene* scene = Scene::create();
        scene->addChild(placed(solidTexture("backdrop", sw, sh, backdrop), 0, 0));
        Texture* picture = TextureCache::instance().addImage(
            makeImage(c.w, c.h,
                      [&](int x, int y) {
                          return rgba(std::uint8_t(250 - x * 37 % 200), std::uint8_t(40 + y * 29 % 210),
                                      std::uint8_t(x * y * 7 % 256),
                                      std::uint8_t(x == 0 ? 255 : 255 - (x + 3 * y) % 190));
                      }),
            std::string("picture") + c.what);
        Sprite* s = Sprite::createWithTexture(picture);
        s->setPosition(c.x, c.y);
        s->setScale(c.scaleX, c.scaleY);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        if (c.added) s->setBlendFunc({BlendFactor::One, BlendFactor::One});
        scene->addChild(s);
        runScene(scene);
        const std::vector<std::uint8_t> shown = frame();

        const bool turned = std::fmod(std::fabs(c.rotation), 90.f) != 0;
        const Affine toNode = s->nodeToWorld().inverse();
        const std::vector<std::uint32_t>& texels = picture->premultiplied();
        auto channel = [](std::uint32_t argb, int shift) { return double((argb >> shift) & 0xff); };
        auto texel = [&](int x, int y, int shift) {
            if (!turned) {
                x = std::clamp(x, 0, c.w - 1);
                y = std::clamp(y, 0, c.h - 1);
            } else if (x < 0 || y < 0 || x >= c.w || y >= c.h) {
                return 0.0;
            }
            return channel(texels[std::size_t(y) * std::size_t(c.w) + std::size_t(x)], shift);
        };
        int worst = 0, drawn = 0;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                Vec2 p = toNode.apply(Vec2{x + 0.5f, float(sh) - (y + 0.5f)});
                double u = double(p.x), v = c.h - double(p.y);
                if (c.flipX) u = c.w - u;
                const double reach = turned ? 0.5 : 0.0;
                auto nearEdge = [](double t, double lo, double hi) {
                    return std::fabs(t - lo) < 1e-3 || std::fabs(t - hi) < 1e-3;
                };
                if (nearEdge(u, -reach, c.w + reach) || nearEdge(v, -reach, c.h + reach)) continue;
                const bool inside = u > -reach && u < c.w + reach && v > -reach && v < c.h + reach;
                const bool fringe = inside && !(u >= 0 && u < c.w && v >= 0 && v < c.h);
                double want[4];  // a, r, g, b: the backdrop unless the picture covers the pixel
                for (int k = 0; k < 4; ++k) want[k] = double((backdrop >> (24 - 8 * ((k + 3) % 4))) & 0xff);
                if (inside) {
                    const double su = u - 0.5, sv = v - 0.5;
                    const int i = int(std::floor(su)), j = int(std::floor(sv));
                    const double fx = su - i, fy = sv - j;
                    double src[4];
                    const double tint[4] = {255.0, double(c.tint.r), double(c.tint.g), double(c.tint.b)};
                    for (int k = 0; k < 4; ++k) {
                        const int shift = 24 - 8 * k;
                        double s0 = texel(i, j, shift) * (1 - fx) + texel(i + 1, j, shift) * fx;
                        double s1 = texel(i, j + 1, shift) * (1 - fx) + texel(i + 1, j + 1, shift) * fx;
                        src[k] = (s0 * (1 - fy) + s1 * fy) * tint[k] / 255 * c.opacity / 255;
                    }
                    for (int k = 0; k < 4; ++k) {
                        double keep = c.added ? 1.0 : 1.0 - src[0] / 255;
                        want[k] = std::min(255.0, std::min(src[k], src[0]) + want[k] * keep);
                    }
                    ++drawn;
                }
                const std::uint32_t got = at(shown, sw, x, y);  // r, g, b, a
                if (fringe && got == backdrop) continue;
                const double gotArgb[4] = {double(got & 0xff), double(got >> 24), double((got >> 16) & 0xff),
                                           double((got >> 8) & 0xff)};
                for (int k = 0; k < 4; ++k) {
                    int off = int(std::lround(std::fabs(gotArgb[k] - want[k])));
                    if (off > worst) worst = off;
                }
                if (worst > 3) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " (picture)" : " (backdrop)");
                    return;
                }
            }
        EXPECT_LE(worst, 3);
        EXPECT_GT(drawn, 8) << "the picture is on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, MediaRenderKernels, ::testing::ValuesIn(kernelForms()),
                         [](const ::testing::TestParamInfo<kernels::Form>& info) {
                             return std::string(kernels::name(info.param));
                         });

// The forms share their arithmetic and roundings: a screen of tinted
// pictures at every scale and turn, over and added, with clear corners and
// half-transparent edges, comes out byte for byte the same from each.
TEST_F(MediaRenderPaths, EveryKernelFormDrawsTheSamePixels) {
    const int sw = 96, sh = 80;
    setVisibleSize({float(sw), float(sh)});
    Scene* scene = Scene::create();
    scene->addChild(placed(solidTexture("backdrop", sw, sh, rgba(30, 60, 90, 255)), 0, 0));
    Texture* cut = ramp("cut", 13, 9, true);
    Texture* solid = ramp("solid", 6, 5, false);
    std::uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < 150; ++i) {
        Sprite* s = Sprite::createWithTexture(i % 3 ? cut : solid);
        s->setPosition(float(next(sw * 10)) / 10 - 4, float(next(sh * 10)) / 10 - 4);
        s->setScale(0.2f + float(next(40)) / 10, 0.2f + float(next(40)) / 10);
        if (i % 4) s->setRotation(float(next(3600)) / 10);
        s->setColor({std::uint8_t(next(256)), std::uint8_t(next(256)), std::uint8_t(next(256))});
        s->setOpacity(std::uint8_t(i % 5 ? next(256) : 255));
        if (i % 2) s->setBlendFunc({BlendFactor::One, BlendFactor::One});
        scene->addChild(s);
    }
    runScene(scene);
    const std::vector<kernels::Form> forms = kernelForms();
    ASSERT_EQ(forms.front(), kernels::Form::Scalar);
    std::vector<std::uint8_t> byPixel;
    {
        const ForcedKernel forced(kernels::Form::Scalar);
        byPixel = frame();
    }
    for (kernels::Form form : forms) {
        const ForcedKernel forced(form);
        const std::vector<std::uint8_t> px = frame();
        ASSERT_EQ(px.size(), byPixel.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < px.size(); ++i) differ += px[i] != byPixel[i];
        EXPECT_EQ(differ, 0u) << "bytes that kernel " << kernels::name(form) << " draws unlike the scalar one";
    }
    EXPECT_GE(forms.size(), 2u) << "a machine with lanes checks them";
}

// Pictures at whole pixels are drawn by the renderer's own rows: each form
// must draw what pixman's OVER draws (with a solid mask for an opacity), on
// rows of every length up to past two steps of the widest form, whose groups
// of pixels are opaque, clear or mixed.
TEST_F(MediaRenderPaths, EveryFormOfTheOverRowsDrawsWhatPixmanDraws) {
    constexpr int kLongest = 37;
    std::uint32_t seed = 99;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // A premultiplied pixel: opaque, clear, or of a random alpha.
    auto pixel = [&](int kind) {
        std::uint32_t a = kind == 0 ? 255 : kind == 1 ? 0 : next(256);
        std::uint32_t p = a << 24;
        for (int shift = 0; shift < 24; shift += 8) p |= (a ? next(a + 1) : 0) << shift;
        return p;
    };
    std::vector<std::uint32_t> src(kLongest), under(kLongest);
    for (int i = 0; i < kLongest; ++i) {
        // Groups of eight alike, then every kind mixed.
        src[std::size_t(i)] = pixel(i < 8 ? 0 : i < 16 ? 1 : i < 24 ? 2 : int(next(3)));
        under[std::size_t(i)] = pixel(i % 3 == 0 ? 0 : 2);
    }
    for (std::uint32_t opacity : {0u, 1u, 77u, 128u, 254u, 255u})
        for (int n = 1; n <= kLongest; ++n) {
            std::vector<std::uint32_t> want = under;
            pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, src.data(), n * 4);
            pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, want.data(), n * 4);
            pixman_color_t c{0, 0, 0, std::uint16_t(opacity * 257)};
            pixman_image_t* m = opacity < 255 ? pixman_image_create_solid_fill(&c) : nullptr;
            pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, n, 1);
            if (m) pixman_image_unref(m);
            pixman_image_unref(d);
            pixman_image_unref(s);
            for (kernels::Form form : kernelForms()) {
                const ForcedKernel forced(form);
                std::vector<std::uint32_t> got = under;
                kernels::overKernel()(got.data(), src.data(), n, opacity);
                EXPECT_EQ(got, want) << kernels::name(form) << ", opacity " << opacity << ", " << n << " pixels";
            }
        }
}

}  // namespace
}  // namespace eng::test

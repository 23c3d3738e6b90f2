// Drawing with real pixels: blend factors, the channel mask rule, draw order,
// transforms, render textures and their files, the screen and screenshots.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::argb;
using media_test::makeImage;
using media_test::rgba;
using media_test::solidTexture;
using media_test::stored;

// Drawing here happens in two steps: calls on a RenderTexture queue work, and carryOut() or a
// frame performs it. A test that reads pixels with stored() before that step sees the old
// contents. Two vertical directions are in play as well: stored() counts rows from the bottom,
// while rgbaAt() on a screenshot or a loaded image counts from the top.
class MediaRender : public EngineFixture {
protected:
    // A sprite of one colour with its lower-left corner at (x, y).
    static Sprite* block(const std::string& key, int w, int h, std::uint32_t colour, float x, float y) {
        // The anchor is moved to the corner so that whole-number positions cover whole pixels.
        // With w = 1 and x = 2 the block fills exactly column 2, which lets the tests compare
        // single pixels for equality.
        Sprite* s = Sprite::createWithTexture(solidTexture(key, w, h, colour));
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        return s;
    }
    // Leaves the work queued, so callers follow it with carryOut(), frames() or a screenshot
    // before they look at pixels. The node may be changed once this returns, because drawNode()
    // captures its state at the call.
    static void drawInto(RenderTexture* rt, Node* node) {
        rt->begin();
        rt->drawNode(node);
        rt->end();
    }
    static void carryOut() { Renderer::instance().flush(); }
    std::string path(const std::string& name) const { return Files::join(writableDir(), name); }
};

// ---- the eraser and the channel mask -------------------------------------------

struct MaskCase {
    const char* what;
    // True restores the full mask between drawNode() and carryOut(); false leaves the alpha-only
    // mask in force until the queue has been carried out.
    bool resetMaskBeforeCarryingOut;
    // Expected premultiplied pixels under the stamp's opaque texel (x = 1 of the target) and its
    // half-alpha texel (x = 2).
    std::uint32_t underOpaque, underHalf;
};

// The target is a strip of four opaque red pixels and the stamp covers the middle two, so pixels 0
// and 3 are controls that must stay red in both cases.
TEST_F(MediaRender, QueuedEraserUsesTheMaskInForceWhenCarriedOut) {
    const MaskCase cases[] = {
        // The game's stamp: mask set to alpha, eraser queued, mask reset, then
        // carried out: every channel is multiplied by (1 - stamp alpha).
        {"mask reset first", true, argb(0, 0, 0, 0), argb(127, 127, 0, 0)},
        // Carried out while the mask still protects colour: only alpha falls.
        {"mask still alpha only", false, argb(0, 255, 0, 0), argb(127, 255, 0, 0)},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = RenderTexture::create(4, 1);
        rt->clear(1, 0, 0, 1);
        // The clear is carried out on its own, before the mask is touched, so that the mask under
        // test meets the eraser and not the clear.
        carryOut();
        Texture* stamp = TextureCache::instance().addImage(
            makeImage(2, 1, [](int x, int) { return x == 0 ? rgba(255, 255, 255, 255) : rgba(255, 255, 255, 128); }),
            "stamp");
        Sprite* eraser = Sprite::createWithTexture(stamp);
        eraser->setBlendFunc(BlendFunc::eraser());
        eraser->setAnchorPoint({0, 0});
        eraser->setPosition(1, 0);

        rt->begin();
        glColorMask(0, 0, 0, 1);
        rt->drawNode(eraser);
        if (c.resetMaskBeforeCarryingOut) glColorMask(1, 1, 1, 1);
        rt->end();
        carryOut();
        // The mask is global state. In the second case it is still alpha-only at this point, and
        // left so it would carry over into later drawing.
        glColorMask(1, 1, 1, 1);

        EXPECT_EQ(stored(rt, 0, 0), argb(255, 255, 0, 0));
        EXPECT_EQ(stored(rt, 1, 0), c.underOpaque);
        // The stamp's alpha is 128 here, so what remains is 255 * (1 - 128/255) = 127. With the
        // mask reset, both red and alpha fall to 127; with the mask still on, alpha falls to 127
        // and red stays 255.
        EXPECT_EQ(stored(rt, 2, 0), c.underHalf);
        EXPECT_EQ(stored(rt, 3, 0), argb(255, 255, 0, 0));
    }
}

TEST_F(MediaRender, EraserStampLeavesTheSceneBeneathUnchangedOnScreen) {
    setVisibleSize({4, 1});
    Scene* scene = Scene::create();
    scene->addChild(block("white", 4, 1, rgba(255, 255, 255, 255), 0, 0));
    RenderTexture* copy = RenderTexture::create(4, 1);
    // A render texture is placed by its centre: 4 x 1 about (2, 0.5) covers the visible area
    // exactly, so its column x is the screen's column x.
    copy->setPosition(2, 0.5f);
    scene->addChild(copy, 10);
    runScene(scene);
    copy->clear(0, 0, 1, 1);  // an opaque blue copy over the white scene
    // One opaque pixel at x = 2. The eraser goes by alpha, so the stamp's black colour does not
    // matter.
    Sprite* eraser = block("stamp1", 1, 1, rgba(0, 0, 0, 255), 2, 0);
    eraser->setBlendFunc(BlendFunc::eraser());
    copy->begin();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    copy->drawNode(eraser);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    copy->end();
    // There is no carryOut() before this: the test relies on the screenshot carrying out the
    // queued clear and eraser before it draws the scene.
    Image* shot = Renderer::instance().screenshot();
    EXPECT_EQ(shot->rgbaAt(1, 0), rgba(0, 0, 255, 255));
    // The erased pixel holds alpha 0, so white comes through whole: 0 + 255 * (1 - 0) = 255 in
    // each colour channel. Its neighbour at x = 1 was not stamped and still hides the scene.
    EXPECT_EQ(shot->rgbaAt(2, 0), rgba(255, 255, 255, 255)) << "the erased pixel shows the scene";
}

// ---- blend factors --------------------------------------------------------------

struct BlendCase {
    const char* what;
    BlendFunc blend;
    // Scales all four premultiplied source channels before the blend factors apply: at 128 the
    // source (128, 0, 0, 128) becomes (64, 0, 0, 64).
    std::uint8_t opacity;
    std::uint32_t expected;  // premultiplied over opaque blue
};

// Two rows traced. Half opacity: the source is (64, 0, 0, 64), so blue keeps 255 * (1 - 64/255) =
// 191 and alpha is 64 + 191 = 255. Straight alpha on a premultiplied picture applies alpha a
// second time: red is 128 * 128/255 = 64, and alpha is 64 + 127 = 191, no longer opaque.
TEST_F(MediaRender, BlendFactorsOnPremultipliedPixels) {
    using F = BlendFactor;
    // Source: red at half alpha (premultiplied 128, 0, 0, 128); destination
    // opaque blue.
    const BlendCase cases[] = {
        {"premultiplied alpha", BlendFunc::alphaPremultiplied(), 255, argb(255, 128, 0, 127)},
        {"premultiplied alpha, half opacity", BlendFunc::alphaPremultiplied(), 128, argb(255, 64, 0, 191)},
        {"copy", {F::One, F::Zero}, 255, argb(128, 128, 0, 0)},
        {"eraser", BlendFunc::eraser(), 255, argb(127, 0, 0, 127)},
        {"additive", {F::One, F::One}, 255, argb(255, 128, 0, 255)},
        {"straight alpha on a premultiplied picture", BlendFunc::alphaStraight(), 255, argb(191, 64, 0, 127)},
        {"destination kept", {F::Zero, F::One}, 255, argb(255, 0, 0, 255)},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new target for each case, cleared to opaque blue, so no case blends over the result of
        // the one before it.
        RenderTexture* rt = RenderTexture::create(1, 1);
        rt->clear(0, 0, 1, 1);
        // The colour is given straight, (255, 0, 0) at alpha 128; it takes part in the blend as
        // premultiplied (128, 0, 0, 128).
        Sprite* s = block("half red", 1, 1, rgba(255, 0, 0, 128), 0, 0);
        s->setBlendFunc(c.blend);
        s->setOpacity(c.opacity);
        drawInto(rt, s);
        carryOut();
        EXPECT_EQ(stored(rt, 0, 0), c.expected);
    }
}

// (DST_COLOR, ONE_MINUS_SRC_ALPHA) on premultiplied pixels: s*d + d*(1 - sa)
// per channel, alpha included, on transparent render-texture areas as much as
// on opaque ones; checked against the formula in double precision.
TEST_F(MediaRender, MultiplyBlendIsExactOnTransparentAndOpaqueDestinations) {
    struct Colour {
        double r, g, b, a;  // straight, 0..1
    };
    const Colour sources[] = {{1, 0, 0, 0.5}, {0.25, 0.75, 1, 1}, {0.5, 0.5, 0.5, 0.2}, {0, 0, 0, 0}};
    // Premultiplied (a clear stores its colour as it is given).
    const Colour destinations[] = {{0, 0, 0, 0}, {0.1, 0.3, 0.4, 0.4}, {0.8, 0.4, 0.1, 1}, {0.05, 0.02, 0, 0.05}};
    const std::uint8_t opacities[] = {255, 128};
    // Mirrors storage at 8 bits: clamps to 0..1, then rounds to the nearest step, so 0.5 becomes
    // 128 and 0.2 becomes 51. The expected values below start from these rounded bytes, not from
    // the exact fractions.
    auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    int n = 0;
    for (const Colour& sc : sources)
        for (const Colour& dc : destinations)
            for (std::uint8_t opacity : opacities) {
                // n is still zero-based here, and the loops nest as source, destination, opacity
                // with 4, 4 and 2 entries. For n = 13 the source is 13 / 8 = 1 and the destination
                // 13 / 2 % 4 = 2. Changing the length of a list means changing these divisors.
                SCOPED_TRACE("source " + std::to_string(n / 8) + ", destination " + std::to_string(n / 2 % 4) +
                             ", opacity " + std::to_string(opacity));
                ++n;
                RenderTexture* rt = RenderTexture::create(2, 2);
                rt->clear(float(dc.r), float(dc.g), float(dc.b), float(dc.a));
                // n has already been raised, so the keys run from 1. Each combination needs a key
                // of its own because the picture's colour changes between them.
                Sprite* s = block("multiplied " + std::to_string(n), 2, 2,
                                  rgba(byte(sc.r), byte(sc.g), byte(sc.b), byte(sc.a)), 0, 0);
                s->setBlendFunc({BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha});
                s->setOpacity(opacity);
                drawInto(rt, s);
                carryOut();
                // Premultiplied, as stored: the clear and the picture at 8 bits.
                const double o = opacity / 255.0;
                // Opacity lowers the source's alpha as well as its colours, so it weakens the
                // multiplication instead of darkening the result: at opacity 0 the destination
                // would be left as it was.
                const double sa = byte(sc.a) / 255.0 * o, da = byte(dc.a) / 255.0;
                // Straight colour times alpha times opacity, which is the premultiplied source
                // that the blend factors see.
                const double s3[3] = {byte(sc.r) / 255.0 * byte(sc.a) / 255.0 * o,
                                      byte(sc.g) / 255.0 * byte(sc.a) / 255.0 * o,
                                      byte(sc.b) / 255.0 * byte(sc.a) / 255.0 * o};
                const double d3[3] = {byte(dc.r) / 255.0, byte(dc.g) / 255.0, byte(dc.b) / 255.0};
                const std::uint32_t got = stored(rt, 1, 1);
                // Ordered alpha, red, green, blue to match the shifts below. Alpha works out as sa
                // * da + da * (1 - sa) = da, so it never changes. Example: half-alpha red over
                // (204, 102, 26) at full opacity leaves red at 204 * (128/255 + 1 - 128/255) = 204
                // and takes green to 102 * 127/255, about 51.
                const double want[4] = {da, d3[0] * (s3[0] + 1 - sa), d3[1] * (s3[1] + 1 - sa),
                                        d3[2] * (s3[2] + 1 - sa)};
                for (int k = 0; k < 4; ++k) {
                    const double channel = double((got >> (24 - 8 * k)) & 0xff);
                    // Two levels of slack leave room for rounding to 8 bits along the way, which
                    // the formula in doubles does not do. Indexing the literal "argb" with k names
                    // the failing channel.
                    EXPECT_NEAR(channel, want[k] * 255, 2.0) << "channel " << "argb"[k];
                }
            }
}

// Last row traced: alpha is 128 * 128/255 = 64. Red is 200 premultiplied to 100, tinted by
// 255/255, then halved to 50. Green is 100 premultiplied to 50, tinted by 128/255 to 25, then
// halved to 13. The tint's zero removes blue, and the tint has no effect on alpha.
TEST_F(MediaRender, ColourTintAndOpacityMultiplyThePicture) {
    struct Case {
        const char* what;
        std::uint32_t picture;
        Color3B tint;
        std::uint8_t opacity;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"opaque, tinted", rgba(255, 255, 255, 255), {255, 128, 0}, 255, argb(255, 255, 128, 0)},
        {"opaque, tinted, half opacity", rgba(255, 255, 255, 255), {255, 128, 0}, 128, argb(128, 128, 64, 0)},
        {"opaque, half opacity", rgba(255, 255, 255, 255), {255, 255, 255}, 128, argb(128, 128, 128, 128)},
        {"half alpha, tinted", rgba(255, 255, 255, 128), {0, 255, 0}, 255, argb(128, 0, 128, 0)},
        // A coloured picture keeps its colour under the tint, channel by
        // channel: blue tint keeps only the blue.
        {"coloured, blue tint", rgba(235, 190, 112, 255), {0, 0, 255}, 255, argb(255, 0, 0, 112)},
        {"coloured, grey tint", rgba(235, 190, 112, 255), {128, 128, 128}, 255, argb(255, 118, 95, 56)},
        {"coloured half alpha, tinted, half opacity", rgba(200, 100, 50, 128), {255, 128, 0}, 128,
         argb(64, 50, 13, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not cleared: a new render texture is transparent, so the stored pixel is the sprite's
        // own premultiplied contribution with nothing mixed in.
        RenderTexture* rt = RenderTexture::create(1, 1);
        // c is a reference into the array, so the pointer difference is the case's index and gives
        // each picture a separate key. Iterating by value would break this.
        Sprite* s = block(std::string("tint") + std::to_string(&c - cases), 1, 1, c.picture, 0, 0);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        drawInto(rt, s);
        carryOut();
        EXPECT_EQ(stored(rt, 0, 0), c.expected);
    }
}

// A scaled or turned tinted picture draws as the same picture with the tint
// multiplied into its pixels beforehand would, over a coloured backdrop and
// added to it, at full and half opacity.
TEST_F(MediaRender, TintedTransformedPictureDrawsAsThePreTintedPicture) {
    const Color3B tint{200, 90, 255};
    // Every texel differs in some channel from its neighbours, and the top row and left column
    // have a low alpha of 60. The sums fit a byte only at this size: at x = 15, y = 11 they reach
    // 235, 63 and 255. A larger picture would wrap around in the casts.
    auto texel = [](int x, int y) {
        return rgba(std::uint8_t(40 + x * 13), std::uint8_t(250 - y * 17), std::uint8_t(90 + x * y),
                    std::uint8_t(x == 0 || y == 0 ? 60 : 255 - x * 9));
    };
    auto tinted = [&](int x, int y) {
        std::uint32_t c = texel(x, y);
        // Multiplies the straight colour and rounds to nearest: red 40 under tint 200 gives 31.4,
        // stored as 31. Alpha is passed through unchanged, as a tint must leave it.
        auto ch = [c](int shift, std::uint8_t t) { return std::uint8_t(((c >> shift) & 0xff) * t / 255.0 + 0.5); };
        return rgba(ch(24, tint.r), ch(16, tint.g), ch(8, tint.b), std::uint8_t(c & 0xff));
    };
    Texture* plain = TextureCache::instance().addImage(makeImage(16, 12, texel), "plain");
    Texture* pretinted = TextureCache::instance().addImage(makeImage(16, 12, tinted), "pretinted");
    struct Case {
        const char* what;
        float scaleX, scaleY, rotation;
        bool flipX;
    };
    const Case cases[] = {
        {"scaled up", 2.5f, 2.5f, 0, false},
        {"scaled down unevenly", 0.6f, 0.8f, 0, false},
        {"turned and scaled", 1.7f, 1.7f, 30, false},
        {"turned a quarter", 1.5f, 2.f, 90, false},
        {"turned and mirrored", 2.f, 1.3f, -50, true},
    };
    const BlendFunc blends[] = {BlendFunc::alphaPremultiplied(), {BlendFactor::One, BlendFactor::One}};
    for (const Case& c : cases)
        for (BlendFunc blend : blends)
            for (std::uint8_t opacity : {std::uint8_t(255), std::uint8_t(128)}) {
                // The two blends are told apart by their destination factor alone, which is enough
                // for this pair.
                SCOPED_TRACE(std::string(c.what) + (blend.dst == BlendFactor::One ? ", added" : ", over") +
                             ", opacity " + std::to_string(opacity));
                // Index 0 is the reference, drawn from the pre-tinted picture; index 1 is the
                // plain picture tinted through setColor(). Everything else about the two draws
                // must stay identical for the comparison to mean anything.
                RenderTexture* shown[2];
                for (int k = 0; k < 2; ++k) {
                    shown[k] = RenderTexture::create(48, 40);
                    shown[k]->clear(0.1f, 0.5f, 0.3f, 1.f);
                    Sprite* s = Sprite::createWithTexture(k == 0 ? pretinted : plain);
                    // A fractional position keeps the picture off the pixel grid, so its edges and
                    // filtering are compared too and not just whole texels.
                    s->setPosition(24.3f, 19.6f);
                    s->setScale(c.scaleX, c.scaleY);
                    s->setRotation(c.rotation);
                    s->setFlippedX(c.flipX);
                    s->setBlendFunc(blend);
                    s->setOpacity(opacity);
                    if (k == 1) s->setColor(tint);
                    drawInto(shown[k], s);
                    carryOut();
                }
                // worst is the largest difference in one channel over the whole target. lit counts
                // reference pixels that differ from the corner (0, 0), which lies outside the
                // picture in all cases and so shows the plain backdrop.
                int worst = 0, lit = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 48; ++x) {
                        std::uint32_t want = stored(shown[0], x, y), got = stored(shown[1], x, y);
                        for (int sh = 0; sh < 32; sh += 8)
                            worst = std::max(worst, std::abs(int((want >> sh) & 0xff) - int((got >> sh) & 0xff)));
                        lit += want != stored(shown[0], 0, 0);
                    }
                // The reference was rounded to bytes after tinting and before filtering, the other
                // was not, so small differences are expected.
                EXPECT_LE(worst, 3);
                // Without this, two targets showing only backdrop would agree perfectly and pass.
                // The smallest picture is about 9.6 x 9.6, some 92 pixels, well above the limit.
                EXPECT_GT(lit, 40) << "the picture is on the target";
            }
}

TEST_F(MediaRender, RenderTextureDrawnIntoItselfReadsTheOldPixels) {
    RenderTexture* rt = RenderTexture::create(2, 1);
    drawInto(rt, block("left", 1, 1, rgba(255, 0, 0, 255), 0, 0));
    // The red pixel has to be in the texture before the self-draw is queued, since that draw is
    // meant to read finished contents.
    carryOut();
    Sprite* self = Sprite::createWithTexture(rt->getTexture());
    self->setAnchorPoint({0, 0});
    // Shifted by one, the two-pixel-wide copy puts its column 0 on column 1 of the target; its
    // other half falls off the edge.
    self->setPosition(1, 0);
    self->setFlippedY(true);
    drawInto(rt, self);
    carryOut();
    EXPECT_EQ(stored(rt, 0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(stored(rt, 1, 0), argb(255, 255, 0, 0)) << "a shifted copy of itself";
}

// ---- draw order -----------------------------------------------------------------

struct OrderCase {
    const char* what;
    float aGlobal;
    int aLocal;
    float bGlobal;
    int bLocal;
    // Which block must win: a is red and added first, b is green and added second, so on a full
    // tie b covers a.
    bool aOnTop;
};

// Both blocks cover the same single pixel, so the stored colour names the one drawn last. In the
// fourth case a has global 1 and local -5 against b's 0 and 5, and a must still win.
TEST_F(MediaRender, DrawOrderIsGlobalZThenLocalZThenInsertion) {
    const OrderCase cases[] = {
        {"later sibling on top", 0, 0, 0, 0, false},          {"higher local z on top", 0, 1, 0, 0, true},
        {"negative local z below", 0, 0, 0, -1, true},        {"global z beats local z", 1, -5, 0, 5, true},
        {"negative global z goes under", -1, 5, 0, 0, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = RenderTexture::create(1, 1);
        Node* parent = Node::create();
        Sprite* a = block("red1", 1, 1, rgba(255, 0, 0, 255), 0, 0);
        Sprite* b = block("green1", 1, 1, rgba(0, 255, 0, 255), 0, 0);
        a->setGlobalZOrder(c.aGlobal);
        b->setGlobalZOrder(c.bGlobal);
        parent->addChild(a, c.aLocal);
        parent->addChild(b, c.bLocal);
        drawInto(rt, parent);
        carryOut();
        EXPECT_EQ(stored(rt, 0, 0), c.aOnTop ? argb(255, 255, 0, 0) : argb(255, 0, 255, 0));
    }
}

// ---- transforms -----------------------------------------------------------------

struct TransformCase {
    const char* what;
    // Rotation is in degrees, positive clockwise: in the quarter-turn case red moves from the top
    // left to the top right.
    float scale, rotation;
    bool flipX, flipY;
    // Colour letters of the 4 x 4 target, top row first: r(ed), b(lue),
    // g(reen), y(ellow), . (empty).
    const char* rows[4];
};

// Rows in the table read from the top, as one would look at the target. A '*' marks a pixel whose
// colour is not checked.
TEST_F(MediaRender, SpritesAreAffineQuadsWithFlips) {
    // The picture: red | blue over green | yellow (2 x 2), centred at (2, 2).
    Texture* quad =
        TextureCache::instance().addImage(makeImage(2, 2,
                                                    [](int x, int y) {
                                                        if (y == 0)
                                                            return x == 0 ? rgba(255, 0, 0, 255) : rgba(0, 0, 255, 255);
                                                        return x == 0 ? rgba(0, 255, 0, 255) : rgba(255, 255, 0, 255);
                                                    }),
                                          "quad");
    const TransformCase cases[] = {
        {"plain", 1, 0, false, false, {"....", ".rb.", ".gy.", "...."}},
        {"flipped across", 1, 0, true, false, {"....", ".br.", ".yg.", "...."}},
        {"flipped upside down", 1, 0, false, true, {"....", ".gy.", ".rb.", "...."}},
        {"quarter turn clockwise", 1, 90, false, false, {"....", ".gr.", ".yb.", "...."}},
        // Magnified pictures are filtered: only the outer pixels are pure.
        {"doubled", 2, 0, false, false, {"r**b", "****", "****", "g**y"}},
    };
    // Matches exact colours only. A pixel blended from two texels becomes '?' and fails the
    // comparison, so the unscaled cases also prove that texels land on pixels one to one.
    auto letter = [](std::uint32_t v) {
        switch (v) {
            case argb(255, 255, 0, 0):
                return 'r';
            case argb(255, 0, 0, 255):
                return 'b';
            case argb(255, 0, 255, 0):
                return 'g';
            case argb(255, 255, 255, 0):
                return 'y';
            case 0:
                return '.';
            default:
                return '?';
        }
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTexture* rt = RenderTexture::create(4, 4);
        Sprite* s = Sprite::createWithTexture(quad);
        // Centred at (2, 2), the 2 x 2 picture covers columns and rows 1 and 2 exactly; a
        // half-pixel offset would mix neighbouring colours.
        s->setPosition(2, 2);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        drawInto(rt, s);
        carryOut();
        for (int row = 0; row < 4; ++row) {
            std::string got;
            std::string want = c.rows[row];
            // stored() counts rows from the bottom, so row 0 of the table is y = 3. A '*' is
            // copied into the result, which makes that position match whatever the pixel holds.
            for (int x = 0; x < 4; ++x) got += want[std::size_t(x)] == '*' ? '*' : letter(stored(rt, x, 3 - row));
            EXPECT_EQ(got, want) << "row " << row << " from the top";
        }
    }
}

TEST_F(MediaRender, RotatedQuadCoversOnlyItsOwnPixels) {
    // A copy blend (ONE, ZERO) writes transparent pixels too; a rotated quad
    // must still leave the corners of its bounding box alone.
    RenderTexture* rt = RenderTexture::create(20, 20);
    rt->clear(0, 0, 1, 1);
    Sprite* s = block("red10", 10, 10, rgba(255, 0, 0, 255), 0, 0);
    // Replaces the corner anchor set by block(), so that the square turns about its centre and
    // stays centred on (10, 10).
    s->setAnchorPoint({0.5f, 0.5f});
    s->setPosition(10, 10);
    // Half the diagonal of the 10 x 10 square is 7.07, so its bounding box runs from about 2.9 to
    // 17.1. Pixel (4, 4) has its centre 5.5 away on both axes; the sum of 11 exceeds 7.07, which
    // puts it inside the box but outside the diamond.
    s->setRotation(45);
    s->setBlendFunc({BlendFactor::One, BlendFactor::Zero});
    drawInto(rt, s);
    carryOut();
    EXPECT_EQ(stored(rt, 10, 10), argb(255, 255, 0, 0));
    EXPECT_EQ(stored(rt, 4, 4), argb(255, 0, 0, 255)) << "corner of the box, outside the diamond";
    EXPECT_EQ(stored(rt, 15, 15), argb(255, 0, 0, 255));
}

// ---- render textures ------------------------------------------------------------

TEST_F(MediaRender, ANodeIsCapturedAsItStandsAtTheDrawCall) {
    RenderTexture* rt = RenderTexture::create(4, 1);
    Node* parent = Node::create();
    Sprite* hiddenThenShown = block("r", 1, 1, rgba(255, 0, 0, 255), 0, 0);
    Sprite* shownThenHidden = block("g", 1, 1, rgba(0, 255, 0, 255), 1, 0);
    Sprite* movedAfter = block("b", 1, 1, rgba(0, 0, 255, 255), 2, 0);
    parent->addChild(hiddenThenShown);
    parent->addChild(shownThenHidden);
    parent->addChild(movedAfter);
    hiddenThenShown->setVisible(false);
    rt->begin();
    rt->drawNode(parent);
    // These changes come after drawNode() but before end() and carryOut(). A renderer that kept
    // the node and visited it later would show the red block, lose the green one and find the blue
    // one at x = 3.
    hiddenThenShown->setVisible(true);
    shownThenHidden->setVisible(false);
    movedAfter->setPosition(3, 0);
    rt->end();
    carryOut();
    EXPECT_EQ(stored(rt, 0, 0), 0u) << "hidden at the draw call";
    EXPECT_EQ(stored(rt, 1, 0), argb(255, 0, 255, 0)) << "shown at the draw call";
    EXPECT_EQ(stored(rt, 2, 0), argb(255, 0, 0, 255)) << "where it stood";
    EXPECT_EQ(stored(rt, 3, 0), 0u);
}

TEST_F(MediaRender, RenderTextureStartsTransparentAndClears) {
    RenderTexture* rt = RenderTexture::create(3, 2);
    EXPECT_EQ(rt->pixelsWide(), 3);
    EXPECT_EQ(rt->pixelsHigh(), 2);
    EXPECT_EQ(rt->getTexture()->format(), PixelFormat::RGBA8888);
    for (std::uint32_t v : rt->getTexture()->premultiplied()) EXPECT_EQ(v, 0u);
    rt->clear(0, 0, 0, 1);
    EXPECT_EQ(stored(rt, 0, 0), 0u) << "queued, not carried out yet";
    carryOut();
    EXPECT_EQ(stored(rt, 2, 1), argb(255, 0, 0, 0));
    // Clears as part of begin and draws nothing afterwards, so the opaque black left by the
    // earlier clear must be replaced by green across the target.
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    carryOut();
    EXPECT_EQ(stored(rt, 1, 1), argb(255, 0, 255, 0));
}

TEST_F(MediaRender, SavedPngReadsBackUpright) {
    RenderTexture* rt = RenderTexture::create(4, 3);
    RefPtr<RenderTexture> keep(rt);  // across the frame's pool drain
    Node* picture = Node::create();
    picture->addChild(block("top", 4, 1, rgba(255, 0, 0, 255), 0, 2));
    picture->addChild(block("bottom", 4, 1, rgba(0, 255, 0, 255), 0, 0));
    picture->addChild(block("half", 1, 1, rgba(0, 0, 255, 128), 3, 1));
    drawInto(rt, picture);
    // Only queued at this point: the drawing above is still waiting too, and the save has to come
    // after it to see the picture.
    rt->saveToFile("snap.png", ImageFormat::PNG);
    EXPECT_FALSE(Files::exists(path("snap.png"))) << "written when the queue is carried out";
    frames(1);
    ASSERT_TRUE(Files::exists(path("snap.png")));
    EXPECT_EQ(traced("file"), std::vector<std::string>{"snap.png"});
    Image* back = Image::fromPngFile(path("snap.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 4);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->rgbaAt(0, 0), rgba(255, 0, 0, 255)) << "top row first";
    EXPECT_EQ(back->rgbaAt(0, 2), rgba(0, 255, 0, 255));
    EXPECT_EQ(back->rgbaAt(0, 1), 0u);
    // The texture holds premultiplied (0, 0, 128, 128); the file must have the alpha divided out
    // again, 128 * 255/128 = 255.
    EXPECT_EQ(back->rgbaAt(3, 1), rgba(0, 0, 255, 128)) << "saved with straight alpha";
    // Reads the render texture again after a frame has passed, which is why the reference in keep
    // is needed.
    EXPECT_EQ(back->pixels(), rt->newImage()->pixels());
}

TEST_F(MediaRender, SavesFollowQueueOrder) {
    RenderTexture* rt = RenderTexture::create(2, 2);
    Sprite* red = block("red2", 2, 2, rgba(255, 0, 0, 255), 0, 0);
    Sprite* blue = block("blue2", 2, 2, rgba(0, 0, 255, 255), 0, 0);
    drawInto(rt, red);
    rt->saveToFile("first.png", ImageFormat::PNG);
    // Queued behind the first save. If saves ran at the end of the queue instead of in their
    // place, first.png would come out blue as well.
    rt->clear(0, 0, 0, 0);
    drawInto(rt, blue);
    rt->saveToFile("second.png", ImageFormat::PNG);
    frames(1);
    EXPECT_EQ(traced("file"), (std::vector<std::string>{"first.png", "second.png"}));
    EXPECT_EQ(Image::fromPngFile(path("first.png"))->rgbaAt(1, 1), rgba(255, 0, 0, 255));
    EXPECT_EQ(Image::fromPngFile(path("second.png"))->rgbaAt(1, 1), rgba(0, 0, 255, 255));
}

TEST_F(MediaRender, FileExistsBeforeTheNextFramesTimersRun) {
    Scene* scene = Scene::create();
    runScene(scene);
    int frame = 0;
    bool seenInNextFrame = false;
    scene->schedule(
        [&](float) {
            // Counts runs of the timer. The first run queues the save; the second runs ahead of
            // its own frame's drawing, so a file found there must have been written by the end of
            // the first frame.
            ++frame;
            if (frame == 1) {
                // Nothing keeps the render texture but its queued save.
                RenderTexture* rt = RenderTexture::create(2, 2);
                rt->clear(1, 1, 1, 1);
                rt->saveToFile("timed.png", ImageFormat::PNG);
            } else if (frame == 2) {
                seenInNextFrame = Files::exists(Files::join(writableDir(), "timed.png"));
            }
        },
        "probe");
    frames(2);
    EXPECT_TRUE(seenInNextFrame);
}

TEST_F(MediaRender, RenderTextureLivesUntilItsSaveIsDone) {
    // Compared as a difference, so nodes that the fixture keeps alive do not affect the result.
    long before = Node::liveNodes();
    {
        RenderTexture* rt = RenderTexture::create(2, 2);
        rt->clear(1, 0, 0, 1);
        rt->saveToFile("kept.png", ImageFormat::PNG);
    }
    // Gives up the pool's reference. No scene or RefPtr holds the render texture, so the node
    // still counted afterwards is kept by the queued work.
    AutoreleasePool::drain();
    EXPECT_GT(Node::liveNodes(), before) << "the queue keeps it";
    carryOut();
    // Drained again before counting, so that references still waiting in the pool do not hide the
    // release by the queue.
    AutoreleasePool::drain();
    EXPECT_EQ(Node::liveNodes(), before);
    ASSERT_TRUE(Files::exists(path("kept.png")));
    EXPECT_EQ(Image::fromPngFile(path("kept.png"))->rgbaAt(0, 0), rgba(255, 0, 0, 255));
}

TEST_F(MediaRender, JpegScreenshotHasTheTruncatedVisibleSize) {
    setVisibleSize({101.7f, 50.9f});
    Scene* scene = Scene::create();
    scene->addChild(block("bgj", 200, 100, rgba(255, 255, 0, 255), 0, 0));
    runScene(scene);
    Size vis = director().getVisibleSize();
    // The casts cut the fractions off: 101.7 x 50.9 gives 101 x 50, where rounding would give 102
    // x 51.
    RenderTexture* rt = RenderTexture::create(int(vis.width), int(vis.height));
    rt->begin();
    rt->drawNode(scene);
    rt->end();
    rt->saveToFile("RenderedImage.jpg", ImageFormat::JPEG);
    frames(1);
    Image* back = Image::fromJpegFile(path("RenderedImage.jpg"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 101);
    EXPECT_EQ(back->height(), 50);
    EXPECT_FALSE(back->hasAlpha());
    std::uint32_t c = back->rgbaAt(50, 25);
    // JPEG is lossy, so yellow is checked by thresholds. The shifts take red from bits 24 to 31,
    // green from 16 to 23 and blue from 8 to 15.
    EXPECT_GT(c >> 24, 240u);
    EXPECT_GT((c >> 16) & 0xff, 240u);
    EXPECT_LT((c >> 8) & 0xff, 20u);
}

TEST_F(MediaRender, UnsafeSaveNamesAreRefused) {
    RenderTexture* rt = RenderTexture::create(1, 1);
    rt->saveToFile("../escape.png", ImageFormat::PNG);
    rt->saveToFile("", ImageFormat::PNG);
    // Gives a wrongly accepted save the chance to be written; without this the checks below would
    // pass simply because nothing had run yet.
    carryOut();
    EXPECT_TRUE(traced("file").empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(writableDir()).parent_path() / "escape.png"));
}

TEST_F(MediaRender, RenderTexturesSpriteIsStoredBottomUp) {
    RenderTexture* rt = RenderTexture::create(1, 2);
    // Red goes to the upper of the two rows (y = 1) and the lower row stays transparent, so an
    // upside-down result cannot be mistaken for an upright one.
    drawInto(rt, block("topred", 1, 1, rgba(255, 0, 0, 255), 0, 1));
    carryOut();
    EXPECT_TRUE(rt->getSprite()->isFlippedY());
    // The raw texture has the bottom row first: a sprite of it unflipped
    // shows the picture upside down, flipped it stands upright.
    Sprite* upright = Sprite::createWithTexture(rt->getTexture());
    upright->setFlippedY(true);
    upright->setAnchorPoint({0, 0});
    Image* img = Renderer::instance().renderNode(upright, 1, 2);
    EXPECT_EQ(img->rgbaAt(0, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(img->rgbaAt(0, 1), 0u);
}

// ---- the screen -----------------------------------------------------------------

TEST_F(MediaRender, RenderTextureShowsPremultipliedAndUprightOnScreen) {
    setVisibleSize({2, 2});
    Scene* scene = Scene::create();
    scene->addChild(block("white2", 2, 2, rgba(255, 255, 255, 255), 0, 0));
    RenderTexture* rt = RenderTexture::create(2, 2);
    rt->setPosition(1, 1);
    scene->addChild(rt, 10);
    runScene(scene);
    // Source (128, 0, 0, 128) over white: red is 128 + 127 = 255, while green and blue are 0 + 127
    // = 127. Multiplying by alpha a second time on the way to the screen would leave red at 191.
    drawInto(rt, block("halfred", 2, 1, rgba(255, 0, 0, 128), 0, 1));  // top half
    Image* shot = Renderer::instance().screenshot();
    // ONE, ONE_MINUS_SRC_ALPHA of (128, 0, 0, 128) over white.
    EXPECT_EQ(shot->rgbaAt(0, 0), rgba(255, 127, 127, 255));
    // Row 1 of the screenshot is the bottom one, where the render texture is empty and the white
    // scene shows. It would be pink if the texture were shown upside down.
    EXPECT_EQ(shot->rgbaAt(1, 1), rgba(255, 255, 255, 255));
}

TEST_F(MediaRender, ScreenshotShowsTheRunningSceneWithHiddenAndFadedNodes) {
    setVisibleSize({4, 2});
    Scene* scene = Scene::create();
    Sprite* red = block("r4", 1, 2, rgba(255, 0, 0, 255), 0, 0);
    Sprite* hidden = block("g4", 1, 2, rgba(0, 255, 0, 255), 1, 0);
    Sprite* faded = block("w4", 1, 2, rgba(255, 255, 255, 255), 2, 0);
    hidden->setVisible(false);
    // Still visible but fully transparent, a different route to drawing nothing than the hidden
    // sprite. Both must show the opaque black that the screen has where no node draws.
    faded->setOpacity(0);
    scene->addChild(red);
    scene->addChild(hidden);
    scene->addChild(faded);
    runScene(scene);
    Image* shot = Renderer::instance().screenshot();
    ASSERT_EQ(shot->width(), 4);
    ASSERT_EQ(shot->height(), 2);
    EXPECT_EQ(shot->rgbaAt(0, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(shot->rgbaAt(1, 0), rgba(0, 0, 0, 255)) << "hidden";
    EXPECT_EQ(shot->rgbaAt(2, 1), rgba(0, 0, 0, 255)) << "opacity 0";
    ASSERT_TRUE(Renderer::instance().saveScreenshot(path("screen.png")));
    Image* saved = Image::fromPngFile(path("screen.png"));
    ASSERT_NE(saved, nullptr);
    // PNG keeps pixels exactly and nothing changes between the two captures, so full equality can
    // be asked for.
    EXPECT_EQ(saved->pixels(), shot->pixels());
}

TEST_F(MediaRender, FadeTransitionDrawsTheOutgoingSceneFirst) {
    setVisibleSize({2, 2});
    Scene* a = Scene::create();
    a->addChild(block("ra", 2, 2, rgba(255, 0, 0, 255), 0, 0));
    runScene(a);
    Scene* b = Scene::create();
    b->addChild(block("gb", 2, 2, rgba(0, 255, 0, 255), 0, 0));
    director().replaceScene(b, Transition::fade(1.0f));
    // Frames are 1/60 s, so 16 of them are 0.27 s into a one-second fade.
    frames(16);  // about a quarter through
    ASSERT_TRUE(director().isInTransition());
    std::uint32_t early = Renderer::instance().screenshot()->rgbaAt(0, 0);
    EXPECT_GT(early >> 24, 80u);
    EXPECT_EQ((early >> 16) & 0xff, 0u) << "still the outgoing scene, darkening";
    // 46 frames in all, 0.77 s: red must be completely gone and green on its way up. The two
    // scenes are never expected to mix, hence the exact zeros and the loose lower limits.
    frames(30);  // about three quarters
    std::uint32_t late = Renderer::instance().screenshot()->rgbaAt(0, 0);
    EXPECT_EQ(late >> 24, 0u);
    EXPECT_GT((late >> 16) & 0xff, 80u);
    // 76 frames, 1.27 s, is past the end of the fade, so green must now be at full strength.
    frames(30);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(Renderer::instance().screenshot()->rgbaAt(0, 0), rgba(0, 255, 0, 255));
}

TEST_F(MediaRender, AttachedRendererDrawsEveryFrame) {
    setVisibleSize({1, 1});
    Scene* scene = Scene::create();
    Sprite* s = block("px", 1, 1, rgba(255, 255, 255, 255), 0, 0);
    scene->addChild(s);
    runScene(scene);
    Renderer::instance().attachToDirector(true);
    EXPECT_TRUE(Renderer::instance().drawsEveryFrame());
    // Changed after attaching, so the frame that follows has to pick up the new tint; white under
    // (0, 0, 255) becomes pure blue.
    s->setColor({0, 0, 255});
    frames(1);
    EXPECT_EQ(Renderer::instance().screenshot()->rgbaAt(0, 0), rgba(0, 0, 255, 255));
    // The renderer is one shared instance, so the attachment is undone here instead of being left
    // for whatever uses it next.
    Renderer::instance().detachFromDirector();
    EXPECT_FALSE(Renderer::instance().drawsEveryFrame());
}

}  // namespace
}  // namespace eng::test

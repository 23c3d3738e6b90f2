// The renderer's shortcuts must draw what the plain way draws: the clear held
// back until it is known to be needed, pictures at a steady scale drawn from
// a scaled copy, large screens drawn in bands of rows, and what a later
// picture hides left out.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "media_support.h"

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
        {"doubled", 2, 2, false, false},
        {"doubled, cut out", 2, 2, false, true},
        {"unequal axes", 4, 2, false, true},
        {"doubled and mirrored", 2, 2, true, true},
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

// ---- bands -----------------------------------------------------------------------

TEST_F(MediaRenderPaths, ALargeScreenDrawsEveryPictureInOrderAcrossItsBands) {
    // Large enough to be drawn in bands; pictures crossing band edges, one
    // turned, one scaled, one inside a clip, each with rows of their own.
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

struct CoverOverCase {
    const char* what;
    void (*dress)(Sprite* top);
    bool cutOut, clipped;
};

TEST_F(MediaRenderPaths, APictureHidesWhatIsUnderItOnlyWhereItReplacesEveryPixel) {
    // A red screen, a green picture, and over part of it a top picture of
    // each kind. Large screens leave out what a later picture hides; a
    // small one draws every layer. The corner they all show must match.
    const CoverOverCase cases[] = {
        {"opaque", [](Sprite*) {}, false, false},
        {"half transparent", [](Sprite* s) { s->setOpacity(128); }, false, false},
        {"added", [](Sprite* s) { s->setBlendFunc({BlendFactor::One, BlendFactor::One}); }, false, false},
        {"turned", [](Sprite* s) { s->setRotation(30); }, false, false},
        {"cut out", [](Sprite*) {}, true, false},
        {"tinted", [](Sprite* s) { s->setColor({100, 200, 50}); }, false, false},
        {"scaled and upside down", [](Sprite* s) { s->setScale(1.5f, -1.25f); }, false, false},
        {"inside a narrower clip", [](Sprite*) {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](int w, int h) {
            setVisibleSize({float(w), float(h)});
            TextureCache::instance().removeAll();
            Scene* scene = Scene::create();
            scene->addChild(placed(solidTexture("red", w, h, rgba(255, 0, 0, 255)), 0, 0));
            scene->addChild(placed(solidTexture("green", 200, 150, rgba(0, 255, 0, 255)), 40, 30));
            Sprite* top = Sprite::createWithTexture(ramp("top", 12, 10, c.cutOut));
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
        const int small = 300;  // below the banded size
        const std::vector<std::uint8_t> plain = draw(small, small);
        // Turned pictures may round a few steps apart when drawn band by
        // band; anything hidden by mistake is a whole colour off.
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

}  // namespace
}  // namespace eng::test

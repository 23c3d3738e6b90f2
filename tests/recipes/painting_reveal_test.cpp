// The erase-reveal mechanism on its own, with real pixels: a small screen, a
// red old look, a blue new layer beneath the copy and stamps of a known
// footprint.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "recipes/common/EraseReveal.h"
#include "support/engine_fixture.h"

using namespace eng;

namespace {

constexpr int kW = 200, kH = 100;

void solidPicture(const std::string& key, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  std::uint8_t a) {
    Image* image = Image::create(w, h);
    auto& px = image->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    TextureCache::instance().addImage(image, key);
}

class Reveal : public test::EngineFixture {
protected:
    Reveal() : EngineFixture({kW, kH}) {}

    // The eraser's picture is 20 x 20 of one alpha.
    void build(std::uint8_t eraserAlpha) {
        reveal = recipe::EraseReveal{};
        solidPicture("old_look", kW, kH, 255, 0, 0, 255);
        solidPicture("new_look", kW, kH, 0, 0, 255, 255);
        solidPicture("stamp", 20, 20, 255, 255, 255, eraserAlpha);
        solidPicture("marker", 10, 10, 0, 255, 0, 255);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        oldLook = Sprite::create("old_look");
        oldLook->setPosition(kW / 2.f, kH / 2.f);
        layer->addChild(oldLook, 0);
        newLook = Sprite::create("new_look");
        newLook->setPosition(kW / 2.f, kH / 2.f);
        layer->addChild(newLook, 0);
        reveal.addEraser(layer, "stamp", 1.f, 0.f, -50);
        reveal.addRevealTexture(layer, {kW, kH}, 10);
        runScene(scene);
    }

    // Premultiplied 0xAARRGGBB of the copy at a screen point, as it stands.
    std::uint32_t copyAt(int x, int y) const {
        return reveal.revealTexture->getTexture()->premultiplied()[std::size_t(y) * kW + std::size_t(x)];
    }
    // Straight RGBA of the composed screen.
    std::uint32_t screenAt(int x, int y) const {
        Image* shot = Renderer::instance().screenshot();
        return shot->rgbaAt(x, kH - 1 - y);
    }

    void stampAt(Vec2 at) {
        reveal.moveEraser(at);
        reveal.stamp();
    }

    Layer* layer = nullptr;
    Sprite* oldLook = nullptr;
    Sprite* newLook = nullptr;
    recipe::EraseReveal reveal;
};

constexpr std::uint32_t kRedCopy = 0xffff0000u;

TEST_F(Reveal, BuildsAHiddenScreenSizedCopyAndAParkedEraser) {
    build(255);
    RenderTexture* rt = reveal.revealTexture;
    EXPECT_FALSE(rt->isVisible());
    EXPECT_EQ(rt->pixelsWide(), kW);
    EXPECT_EQ(rt->pixelsHigh(), kH);
    EXPECT_EQ(rt->getPosition(), Vec2(kW / 2.f, kH / 2.f));
    EXPECT_EQ(rt->getLocalZOrder(), 10);
    EXPECT_EQ(reveal.eraserSprite->getBlendFunc(), (BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha}));
    EXPECT_EQ(reveal.eraserSprite->getPosition(), Vec2(100000, 100000));
    // Nothing captured yet: the new look shows.
    EXPECT_EQ(screenAt(50, 50), 0x0000ffffu);
}

TEST_F(Reveal, TheCopyFreezesTheOldLookOverTheNewOne) {
    build(255);
    reveal.capture({oldLook});
    frames(1);
    EXPECT_TRUE(reveal.revealTexture->isVisible());
    for (int x : {0, 57, 199}) {
        for (int y : {0, 50, 99}) {
            EXPECT_EQ(copyAt(x, y), kRedCopy) << x << "," << y;
        }
    }
    EXPECT_EQ(screenAt(50, 50), 0xff0000ffu) << "the copy hides the new look";
    // The copy does not follow the live node: it is frozen.
    oldLook->setVisible(false);
    frames(1);
    EXPECT_EQ(screenAt(50, 50), 0xff0000ffu);
}

// One stamp multiplies every channel of the covered copy pixels, colour and
// alpha alike, by (1 - stamp alpha); the copy is shown premultiplied, so the
// new look shows through in proportion.
TEST_F(Reveal, AStampErasesColourAndAlphaInProportionToItsAlpha) {
    struct Case {
        std::uint8_t alpha;
        std::uint32_t screen;  // straight RGBA under the stamp
    };
    const Case cases[] = {
        {255, 0x0000ffffu},  // through to the new look
        {0, 0xff0000ffu},    // nothing erased
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        TearDown();
        SetUp();
        build(c.alpha);
        reveal.capture({oldLook});
        stampAt({50, 50});
        const std::uint32_t keep = 255u - c.alpha;
        const std::uint32_t under = copyAt(50, 50);
        EXPECT_EQ(under >> 24, keep);
        EXPECT_EQ((under >> 16) & 0xff, keep) << "the colour goes with the alpha";
        EXPECT_EQ(copyAt(150, 50), kRedCopy) << "outside the footprint";
        EXPECT_EQ(copyAt(61, 50), kRedCopy) << "just outside the 20 x 20 footprint";
        EXPECT_EQ(Renderer::instance().colorMask().r, true) << "the mask is back on all channels";
        frames(1);
        EXPECT_EQ(screenAt(50, 50), c.screen);
        EXPECT_EQ(screenAt(150, 50), 0xff0000ffu);
    }
}

TEST_F(Reveal, AHalfTransparentEdgeFadesTheCopyAndMixesTheLooks) {
    build(128);
    reveal.capture({oldLook});
    stampAt({50, 50});
    const std::uint32_t under = copyAt(50, 50);
    EXPECT_NEAR(double(under >> 24), 127.0, 1.0);
    EXPECT_NEAR(double((under >> 16) & 0xff), 127.0, 1.0);
    EXPECT_EQ(under & 0xffff, 0u);
    frames(1);
    const std::uint32_t seen = screenAt(50, 50);
    // Half red over blue: both near half, nothing saturated.
    EXPECT_NEAR(double(seen >> 24), 127.0, 2.0);
    EXPECT_NEAR(double((seen >> 8) & 0xff), 128.0, 2.0);
    EXPECT_EQ(seen & 0xff, 0xffu);
}

TEST_F(Reveal, StampsWithoutFlushWaitForTheFramesDrawing) {
    build(255);
    reveal.flushEachStamp = false;
    reveal.capture({oldLook});
    Renderer::instance().flush();
    stampAt({50, 50});
    EXPECT_EQ(copyAt(50, 50), kRedCopy) << "still queued";
    EXPECT_GT(Renderer::instance().queued(), 0u);
    frames(1);
    EXPECT_EQ(copyAt(50, 50), 0u) << "carried out with all channels written";
    EXPECT_EQ(copyAt(150, 50), kRedCopy);
}

TEST_F(Reveal, StampsAreSeparateImprintsAndTheParkChangesNothing) {
    build(255);
    reveal.capture({oldLook});
    reveal.park();
    reveal.stamp();
    for (int x = 0; x < kW; x += 7) EXPECT_EQ(copyAt(x, 50), kRedCopy) << x;
    stampAt({30, 50});
    stampAt({90, 50});
    EXPECT_EQ(copyAt(30, 50), 0u);
    EXPECT_EQ(copyAt(90, 50), 0u);
    EXPECT_EQ(copyAt(60, 50), kRedCopy) << "no line joins two stamps";
}

TEST_F(Reveal, ClearingShowsTheWholeNewLookAndANewCaptureStartsAfresh) {
    build(255);
    reveal.capture({oldLook});
    stampAt({30, 50});
    reveal.clearAll();
    frames(1);
    EXPECT_EQ(copyAt(150, 50), 0u);
    EXPECT_TRUE(reveal.revealTexture->isVisible()) << "stays shown, transparent";
    EXPECT_EQ(screenAt(150, 50), 0x0000ffffu);
    // A later copy includes what is live now, the new look among it.
    reveal.capture({oldLook, newLook});
    stampAt({30, 50});
    frames(1);
    EXPECT_EQ(copyAt(150, 50), 0xff0000ffu) << "the blue layer is in the copy";
    EXPECT_EQ(copyAt(30, 50), 0u);
}

class Coverage : public Reveal {
protected:
    // Markers 1..n in a row, 10 x 10 each, 20 apart; a probe 10 x 10.
    void row(int n) {
        build(255);
        std::vector<Vec2> at;
        for (int i = 0; i < n; ++i) at.push_back({15.f + 20.f * float(i), 50.f});
        reveal.addCoveragePoints(layer, "marker", 1.f, 11, at, "point");
        probe = Sprite::create("marker");
        layer->addChild(probe, -50);
    }
    Sprite* probe = nullptr;
};

TEST_F(Coverage, PointsAreHiddenNamedAndKeepTheirBoxes) {
    row(3);
    ASSERT_EQ(reveal.coveragePoints.size(), 3u);
    EXPECT_EQ(find("point1"), reveal.coveragePoints[0]);
    EXPECT_EQ(find("point3"), reveal.coveragePoints[2]);
    EXPECT_FALSE(reveal.coveragePoints[1]->isVisible());
    probe->setPosition(35, 50);
    EXPECT_TRUE(reveal.probeMeetsAny(probe));
    probe->setPosition(35, 80);
    EXPECT_FALSE(reveal.probeMeetsAny(probe));
}

// One pass may paint several points: the layer is covered once, at the
// count of exactly the threshold, and the pass still tags the points after.
TEST_F(Coverage, TheThresholdFiresOnceAtExactlyItsCount) {
    struct Case {
        int before;      // points painted before the pass
        int threshold;
        int expectedCalls;
    };
    const Case cases[] = {
        {0, 2, 1},  // two points under a wide probe: fires at the second
        {1, 2, 1},
        {2, 2, 0},  // already past it: never again
        {0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + "/" + std::to_string(c.threshold));
        TearDown();
        SetUp();
        row(4);
        reveal.threshold = c.threshold;
        // A probe 30 wide over points 2 and 3 (x 35 and 55).
        probe->setScale(3.f, 1.f);
        probe->setPosition(45, 50);
        int painted = c.before;
        int calls = 0;
        int paintedAtCall = -1;
        const int now = reveal.paintUnder(probe, painted, [&] {
            ++calls;
            paintedAtCall = painted;
        });
        EXPECT_EQ(now, 2);
        EXPECT_EQ(painted, c.before + 2);
        EXPECT_EQ(calls, c.expectedCalls);
        if (calls == 1) {
            EXPECT_EQ(paintedAtCall, c.threshold);
        }
        EXPECT_TRUE(reveal.isPainted(reveal.coveragePoints[1]));
        EXPECT_TRUE(reveal.isPainted(reveal.coveragePoints[2]) ) << "tagged after the threshold too";
        EXPECT_FALSE(reveal.isPainted(reveal.coveragePoints[0]));
    }
}

TEST_F(Coverage, PaintedPointsCountOnceUntilReset) {
    row(3);
    probe->setPosition(15, 50);
    int painted = 0;
    reveal.paintUnder(probe, painted, {});
    EXPECT_EQ(reveal.paintUnder(probe, painted, {}), 0);
    EXPECT_EQ(painted, 1);
    EXPECT_TRUE(reveal.probeMeetsAny(probe)) << "a painted point still meets the probe";
    reveal.resetCoverage(9);
    EXPECT_EQ(reveal.coveragePoints[0]->getTag(), 9);
    EXPECT_EQ(reveal.paintUnder(probe, painted, {}), 1);
    EXPECT_EQ(painted, 2);
}

}  // namespace

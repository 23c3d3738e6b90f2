// Progress timers, grid waves, skeletons and the picture actions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/grid.h"
#include "engine/progress.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "media_support.h"

namespace eng::test {
namespace {

using media_test::rgba;

// Runs nodes and their actions in a live scene and checks their state after a known number of
// frames. A typical test creates a node, adds it to the scene, starts an action and steps time
// with frames() or seconds(), at 60 frames to the second. Progress bars, grid waves, skeletons and
// sprites are covered, including what remains once an action ends, is stopped or is replaced.
// Placeholder pictures stand in for most art, so sizes are known without real files.
class MediaNodes : public media_test::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        runFreshScene();
    }
};

// ---- progress timers ----------------------------------------------------------------

TEST_F(MediaNodes, ProgressPercentageIsClampedToTheBar) {
    ProgressTimer* bar = ProgressTimer::create(
        Sprite::createWithTexture(media_test::solidTexture("bar", 200, 20, rgba(0, 255, 0, 255))));
    struct Case {
        float set, get;
    };
    // NaN needs a case of its own: comparisons with it are false, so an ordinary clamp would let
    // it through.
    const Case cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {150, 100}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        bar->setPercentage(c.set);
        EXPECT_EQ(bar->getPercentage(), c.get) << "set " << c.set;
    }
}

TEST_F(MediaNodes, BarShowsTheMatchingPartOfThePicture) {
    ProgressTimer* bar = ProgressTimer::create(
        Sprite::createWithTexture(media_test::solidTexture("bar", 200, 20, rgba(0, 255, 0, 255))));
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        Rect shown;
    };
    // The midpoint is the side the bar grows from, and a rate of 0 leaves that axis at full
    // extent. From the right, 25 percent of 200 is 50 wide and starts at 150; from the bottom, 40
    // percent of 20 is 8 high.
    const Case cases[] = {
        {"from the left, empty", {0, 0.5f}, {1, 0}, 0, {0, 0, 0, 20}},
        {"from the left, a quarter", {0, 0.5f}, {1, 0}, 25, {0, 0, 50, 20}},
        {"from the left, full", {0, 0.5f}, {1, 0}, 100, {0, 0, 200, 20}},
        {"from the right, a quarter", {1, 0.5f}, {1, 0}, 25, {150, 0, 50, 20}},
        {"from the middle, half", {0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 20}},
        {"from the bottom, 40 percent", {0.5f, 0}, {0, 1}, 40, {0, 0, 200, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One bar serves all cases, so each sets all three values and depends on nothing left by
        // the last.
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        Rect r = bar->visibleRect();
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-3);
    }
    // Drawn: a quarter from the left covers 50 of the 200 pixels.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(25);
    // Puts the bar's lower left corner at the image origin, so columns match bar positions: 0 to
    // 49 are green, 50 is empty.
    bar->setAnchorPoint({0, 0});
    Image* img = Renderer::instance().renderNode(bar, 200, 20);
    EXPECT_EQ(img->rgbaAt(49, 10), rgba(0, 255, 0, 255));
    EXPECT_EQ(img->rgbaAt(50, 10), 0u);
}

TEST_F(MediaNodes, ProgressFromToDrivesTheBar) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("loading_bar.png"));
    scene_->addChild(bar);
    bar->runAction(act::progressFromTo(1.0f, 20, 100));
    // Half of the one second: 20 + 0.5 x 80 = 60.
    frames(30);
    EXPECT_NEAR(bar->getPercentage(), 60.f, 0.01f);
    frames(30);
    // The end value is exact, not just near, and the finished action is removed.
    EXPECT_EQ(bar->getPercentage(), 100.f);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
}

// ---- grid waves ---------------------------------------------------------------------

TEST_F(MediaNodes, WaveDeformsTheGridForItsDurationThenFlattens) {
    GridNode* grid = GridNode::create();
    grid->addChild(Sprite::create("mix.png"));
    scene_->addChild(grid);
    EXPECT_FALSE(grid->isDeforming());
    grid->runAction(act::waves3D(1.0f, 5, 7, 5, 5));
    frames(10);
    EXPECT_TRUE(grid->isDeforming());
    EXPECT_EQ(grid->waveAmplitude(), 5.f);
    // Together with the first 10 frames this makes the full second.
    frames(50);
    EXPECT_FALSE(grid->isDeforming());
    EXPECT_EQ(grid->getNumberOfRunningActions(), 0u);

    grid->runAction(act::waves3D(5.0f, 5, 7, 5, 5));
    frames(5);
    // Only 5 of 300 frames have run, so the ripple cannot have ended by itself.
    grid->stopAllActions();
    EXPECT_FALSE(grid->isDeforming()) << "stopping the actions ends the ripple at once";
}

TEST_F(MediaNodes, SecondWaveReplacesTheRunningOne) {
    GridNode* grid = GridNode::create();
    scene_->addChild(grid);
    grid->runAction(act::waves3D(2.0f, 50, 30, 50, 20));
    // Starts the second wave halfway through the first, so their ends lie a second apart.
    seconds(1.0);
    grid->runAction(act::waves3D(2.0f, 5, 7, 5, 5));
    frames(1);
    EXPECT_EQ(grid->getNumberOfRunningActions(), 1u) << "the first wave is gone";
    EXPECT_EQ(grid->waveAmplitude(), 5.f);
    EXPECT_EQ(grid->waveCount(), 5);
    // About 2.5 s from the start: the first wave would have ended at 2 s, the second runs until 3
    // s.
    seconds(1.5);  // past the first wave's end
    EXPECT_TRUE(grid->isDeforming()) << "the old wave's end does not flatten the new one";
    // Takes the second wave to about 2.1 s, just past its own length.
    seconds(0.6);
    EXPECT_FALSE(grid->isDeforming());
    EXPECT_EQ(grid->getNumberOfRunningActions(), 0u);
}

// The wave's numbers worked out by hand for the 768 x 1024 screen: the eye
// stands 512 / tan(30 deg) = 512 * sqrt(3) = 886.810 above the centre
// (384, 512); a vertex lifted by z is seen at centre + (p - centre) * k with
// k = 886.810 / (886.810 - z). A 4 x 4 grid has vertices every 192 x 256
// points; a wave of 2 s with one wave has the phase 2 pi t at t = elapsed / 2.
TEST_F(MediaNodes, WaveLiftsEachVertexByItsPlaceAndTimeSeenInPerspective) {
    GridNode* grid = GridNode::create();
    scene_->addChild(grid);
    auto* wave = dynamic_cast<TimedAction*>(grid->runAction(act::waves3D(2.0f, 4, 4, 1, 40)));
    ASSERT_NE(wave, nullptr);
    struct Case {
        int frames;  // since the last case
        double elapsed;
        int i, j;
        float z;
        Vec2 seen;
    };
    const Case cases[] = {
        // t = 0.25, phase pi / 2: (0, 0) rises by the whole amplitude,
        // k = 886.810 / 846.810 = 1.04724.
        {30, 0.5, 0, 0, 40.f, {-18.139f, -24.185f}},
        // (768, 0): z = 40 sin(pi / 2 + 7.68) = 40 cos 7.68 = 6.924.
        {0, 0.5, 4, 0, 6.924f, {771.022f, -4.029f}},
        // The centre: z = 40 cos 8.96 = -35.757, seen where it is.
        {0, 0.5, 2, 2, -35.757f, {384.f, 512.f}},
        // t = 0.5, phase pi: (0, 0) is back on the screen.
        {30, 1.0, 0, 0, 0.f, {0.f, 0.f}},
        // t = 0.75, phase 3 pi / 2: (0, 0) sinks, k = 886.810 / 926.810.
        {30, 1.5, 0, 0, -40.f, {16.573f, 22.097f}},
        // (192, 768): z = -40 cos 9.6 = 39.388.
        {0, 1.5, 1, 3, 39.388f, {183.076f, 779.899f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.i << "," << c.j << " at " << c.elapsed << " s");
        frames(c.frames);
        ASSERT_NEAR(wave->elapsed(), c.elapsed, 1e-6);
        EXPECT_NEAR(grid->vertexLift(c.i, c.j), c.z, 2e-3f);
        EXPECT_NEAR(grid->vertexOnScreen(c.i, c.j).x, c.seen.x, 2e-3f);
        EXPECT_NEAR(grid->vertexOnScreen(c.i, c.j).y, c.seen.y, 2e-3f);
    }
    frames(30);
    EXPECT_FALSE(grid->isDeforming());
    EXPECT_EQ(grid->vertexLift(0, 0), 0.f) << "the end flattens the grid";
    EXPECT_EQ(grid->vertexOnScreen(1, 3), Vec2(192, 768));
}

// A straight-edged picture through a rippling grid: its left edge lies on a
// grid column and is seen bent, each vertex where the wave puts it; the end
// of the wave gives back the picture as drawn without a grid.
class GridPictures : public MediaNodes {
protected:
    void SetUp() override {
        MediaNodes::SetUp();
        Renderer::instance().attachToDirector(true);
    }
    // A 480 x 384 picture of fine detail (a half-pixel shift shows), opaque,
    // its bottom-left corner at (96, 128).
    Sprite* picture() {
        Texture* tex = TextureCache::instance().addImage(
            media_test::makeImage(480, 384,
                                  [](int x, int y) {
                                      return rgba(std::uint8_t(x * 7), std::uint8_t(y * 5), (x + y) % 2 ? 255 : 0, 255);
                                  }),
            "detail");
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(96 + 240, 128 + 192);
        return s;
    }
    static std::vector<std::uint32_t> pixels(Image* img) {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x) v.push_back(img->rgbaAt(x, y));
        return v;
    }
    // The screen with the picture drawn flat, as a plain sprite (taken away
    // again).
    std::vector<std::uint32_t> flatPicture() {
        Sprite* plain = picture();
        scene_->addChild(plain);
        frames(1);
        std::vector<std::uint32_t> flat = pixels(Renderer::instance().screenshot());
        plain->removeFromParent();
        return flat;
    }
    // The picture in a grid node of its own, on the scene.
    GridNode* gridPicture() {
        GridNode* grid = GridNode::create();
        grid->addChild(picture());
        scene_->addChild(grid);
        return grid;
    }
    // The first opaque-looking column of screen row `worldY` (y up).
    static int leftEdge(Image* shot, int worldY) {
        for (int x = 0; x < shot->width(); ++x)
            if ((shot->rgbaAt(x, shot->height() - 1 - worldY) & 0xff) == 255 &&
                shot->rgbaAt(x, shot->height() - 1 - worldY) != rgba(0, 0, 0, 255))
                return x;
        return -1;
    }
};

TEST_F(GridPictures, AWaveBendsAStraightEdgeAndItsEndRestoresTheFlatPicture) {
    const std::vector<std::uint32_t> flat = flatPicture();
    GridNode* grid = gridPicture();
    // 16 x 16 cells of 48 x 64: the edge x = 96 is column 2, the picture's
    // rows 128 to 512 are grid rows 2 to 8.
    grid->runAction(act::waves3D(2.0f, 16, 16, 1, 40));
    frames(30);  // t = 0.25: z = 40 cos((96 + y) / 100) along the edge
    Image* shot = Renderer::instance().screenshot();
    int least = 1 << 20, most = -1;
    for (int j = 2; j <= 8; ++j) {
        SCOPED_TRACE(testing::Message() << "grid row " << j);
        const double y = 64.0 * j, z = 40.0 * std::cos((96.0 + y) / 100.0);
        const double k = 886.810 / (886.810 - z);
        const double seenX = 384 + (96 - 384) * k, seenY = 512 + (y - 512) * k;
        // Pixel rows whose centres lie inside the picture's edge rows.
        const int row = int(std::lround(seenY)) + (j == 2 ? 1 : j == 8 ? -2 : 0);
        const int edge = leftEdge(shot, row);
        EXPECT_NEAR(edge, seenX, 1.5) << "row " << row;
        least = std::min(least, edge);
        most = std::max(most, edge);
    }
    EXPECT_GT(most - least, 15) << "the edge is bent, not straight";
    // Along a whole edge of 384 rows the picture is neither a copy nor a blend
    // of the flat one.
    EXPECT_NE(pixels(shot), flat);

    frames(91);
    ASSERT_FALSE(grid->isDeforming());
    EXPECT_EQ(pixels(Renderer::instance().screenshot()), flat) << "flat again once the wave is over";
}

TEST_F(GridPictures, AnAlmostFlatWaveDrawsThePictureAsItIs) {
    // The mesh and its offscreen picture on their own: a lift of a thousandth
    // of a point moves no pixel. Samples a hair's breadth off the texel
    // centres may take a 128th of a neighbour (the sampler's weight steps);
    // a misplaced picture would be off by whole texels of the fine pattern.
    const std::vector<std::uint32_t> flat = flatPicture();
    GridNode* grid = gridPicture();
    grid->runAction(act::waves3D(2.0f, 5, 7, 5, 0.001f));
    frames(20);
    ASSERT_TRUE(grid->isDeforming());
    const std::vector<std::uint32_t> shot = pixels(Renderer::instance().screenshot());
    ASSERT_EQ(shot.size(), flat.size());
    int off = 0;
    for (std::size_t i = 0; i < shot.size(); ++i)
        for (int ch = 0; ch < 32; ch += 8) off += std::abs(int((shot[i] >> ch) & 0xff) - int((flat[i] >> ch) & 0xff)) > 2;
    EXPECT_EQ(off, 0) << "channels more than two steps off";
}

TEST_F(GridPictures, APictureTurningUnderAWaveIsDrawnAsAGridNewToItDrawsIt) {
    // Turned a little each frame, as a stir turns the mixture, the picture's
    // box on the screen grows and then shrinks (widest at 39 degrees,
    // tallest at 51); one grid draws it all along.
    Renderer::instance().setFullRedraw(true);
    GridNode* grid = gridPicture();
    RefPtr<GridNode> keepGrid(grid);
    Node* turning = grid->getChildren().at(0);
    RefPtr<Node> keepPicture(turning);
    auto wave = [](GridNode* g, int frame) { g->setWave(true, 16, 16, 3, 30, 0.1f * float(frame)); };
    auto move = [&](Node* from, Node* to) {
        from->removeFromParent();
        scene_->addChild(to);
        turning->removeFromParent();
        to->addChild(turning);
    };
    for (int frame = 1; frame <= 12; ++frame) {
        turning->setRotation(7.f * float(frame));
        wave(grid, frame);
        frames(1);
        if (frame % 3) continue;
        SCOPED_TRACE(testing::Message() << "turned " << 7 * frame << " degrees");
        const std::vector<std::uint32_t> drawn = pixels(Renderer::instance().screenshot());
        // The same frame through a grid that has drawn nothing before.
        GridNode* fresh = GridNode::create();
        wave(fresh, frame);
        move(grid, fresh);
        Renderer::instance().drawScene();
        EXPECT_EQ(pixels(Renderer::instance().screenshot()), drawn);
        move(fresh, grid);
    }
}

TEST_F(MediaNodes, WaveOnANodeThatIsNoGridDoesNothing) {
    Node* plain = Node::create();
    scene_->addChild(plain);
    plain->runAction(act::waves3D(0.5f, 5, 7, 5, 5));
    // Longer than the wave, so the action must also finish and go away on a node it cannot deform.
    seconds(0.6);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(logged("not a grid node"));
}

// ---- skeletons ----------------------------------------------------------------------

TEST_F(MediaNodes, SkeletonKnowsItsAnimationsAndWhichOnePlays) {
    asset("boy.json", R"({"skeleton":{"hash":"x","version":"1.0"},"bones":[{"name":"root"}],
        "animations":{"Boy1_eating":{"bones":{"root":{"rotate":[{"time":0,"angle":1.5e1}]}}},
                      "Boy1_happy":{},"Boy1_\u0073erve":{"slots":[]}}})");
    asset("boy.atlas", "boy.png\nsize: 64,64\n");
    SkeletonNode* sk = SkeletonNode::create("boy.json", "boy.atlas", 1.f);
    ASSERT_NE(sk, nullptr);
    EXPECT_FALSE(sk->isEmpty());
    EXPECT_EQ(sk->animations(), (std::vector<std::string>{"Boy1_eating", "Boy1_happy", "Boy1_serve"}));
    sk->setAnimation(0, "Boy1_eating", true);
    EXPECT_EQ(sk->currentAnimation(), "Boy1_eating");
    EXPECT_TRUE(sk->isLooping());
    sk->setAnimation(0, "Boy1_happy", false);
    EXPECT_EQ(sk->currentAnimation(), "Boy1_happy");
    EXPECT_FALSE(sk->isLooping());
    sk->setAnimation(0, "Girl2_eating", true);
    EXPECT_EQ(sk->currentAnimation(), "Boy1_happy") << "unknown names change nothing";
    EXPECT_TRUE(logged("'Girl2_eating' not found"));
    // A known name, so it is the track number alone that leaves the current animation unchanged.
    sk->setAnimation(1, "Boy1_eating", true);
    EXPECT_EQ(sk->currentAnimation(), "Boy1_happy") << "track 0 only";
}

TEST_F(MediaNodes, MissingOrBrokenSkeletonFilesGiveAnEmptyNode) {
    asset("ok.atlas", "x.png\n");
    // Ends two closing braces short.
    asset("truncated.json", R"({"animations":{"a":{})");
    // The brackets balance; the danger is depth, since a parser that recurses once per level
    // without a limit would run out of stack.
    asset("deep.json", std::string(100000, '[') + std::string(100000, ']'));
    asset("trailing.json", R"({"animations":{}} x)");
    // JSON defines no escape \q.
    asset("badescape.json", R"({"animations":{"a\q":{}}})");
    // Valid by itself, so in its case the atlas is the only thing missing.
    asset("lonejson.json", R"({"animations":{"a":{}}})");
    struct Case {
        const char* json;
        const char* atlas;
        const char* logText;
    };
    const Case cases[] = {
        {"nothing.json", "ok.atlas", "missing file 'nothing.json'"},
        {"lonejson.json", "nothing.atlas", "missing atlas 'nothing.atlas'"},
        {"truncated.json", "ok.atlas", "'truncated.json' is not valid"},
        {"deep.json", "ok.atlas", "'deep.json' is not valid"},
        {"trailing.json", "ok.atlas", "'trailing.json' is not valid"},
        {"badescape.json", "ok.atlas", "'badescape.json' is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SkeletonNode* sk = SkeletonNode::create(c.json, c.atlas, 2.f);
        ASSERT_NE(sk, nullptr);
        EXPECT_TRUE(sk->isEmpty());
        EXPECT_TRUE(sk->animations().empty());
        EXPECT_TRUE(logged(c.logText));
        // The scene's request stays readable.
        sk->setAnimation(0, "Girl1_serve", false);
        EXPECT_EQ(sk->currentAnimation(), "Girl1_serve");
        EXPECT_FALSE(sk->isLooping());
        scene_->addChild(sk);
    }
    // All the empty skeletons are in the scene by now, so this frame and the screenshot show that
    // drawing them works.
    frames(1);
    EXPECT_NE(Renderer::instance().screenshot(), nullptr);
}

// ---- picture actions ----------------------------------------------------------------

TEST_F(MediaNodes, FrameAnimationStepsThroughThePicturesAndKeepsTheLast) {
    TextureCache& cache = TextureCache::instance();
    // A different size per picture lets the content size reveal which one is shown; the sizes must
    // be set before the first load.
    cache.setPlaceholderSize("f1.png", {10, 10});
    cache.setPlaceholderSize("f2.png", {20, 20});
    cache.setPlaceholderSize("f3.png", {30, 30});
    Sprite* s = Sprite::create("f1.png");
    scene_->addChild(s);
    // 0.1 s per picture is 6 frames: the second appears after 6, the third after 12, and the
    // action ends after 18.
    s->runAction(act::animate({"f1.png", "f2.png", "f3.png"}, 0.1f));
    frames(1);
    EXPECT_EQ(s->pictureName(), "f1.png");
    frames(5);  // 0.1 s
    EXPECT_EQ(s->pictureName(), "f2.png");
    EXPECT_EQ(s->getContentSize(), Size(20, 20));
    frames(6);
    EXPECT_EQ(s->pictureName(), "f3.png");
    frames(30);
    EXPECT_EQ(s->pictureName(), "f3.png");
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(MediaNodes, FlipActionsAndPictureReplacement) {
    TextureCache::instance().setPlaceholderSize("a.png", {10, 10});
    TextureCache::instance().setPlaceholderSize("b.png", {40, 30});
    Sprite* s = Sprite::create("a.png");
    scene_->addChild(s);
    s->runAction(act::sequence({act::flipX(true), act::flipY(true)}));
    // Both flips are instant, so one frame completes the whole sequence.
    frames(1);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_TRUE(s->isFlippedY());
    s->setTexture("b.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    // The flag keeps the 40 x 30 rectangle although a.png is 10 x 10; without it, as below, the
    // size follows the picture.
    s->setTexture(TextureCache::instance().get("a.png"), true);
    EXPECT_EQ(s->getContentSize(), Size(40, 30)) << "rectangle kept";
    EXPECT_EQ(s->pictureName(), "a.png");
    s->setTexture(TextureCache::instance().get("a.png"));
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
}

}  // namespace
}  // namespace eng::test

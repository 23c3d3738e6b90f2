// Progress timers, grid waves, skeletons and the picture actions.
#include <filesystem>
#include <fstream>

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

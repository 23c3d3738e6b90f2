// Effect costs: a full frame (simulation, posing and drawing) with a
// full-screen particle burst, alone and over a busy step with a character;
// a rippling picture; a page turn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/grid.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

// A soft round spark of w x w pixels.
eng::Image* spark(int w) {
    eng::Image* img = eng::Image::create(w, w);
    auto& px = img->pixels();
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t(y * w + x) * 4];
            double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / w * 2 - 1;
            double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
            p[0] = 255;
            p[1] = std::uint8_t(200 + x % 56);
            p[2] = std::uint8_t(120 + y % 100);
            p[3] = std::uint8_t(fall * 255);
        }
    return img;
}

// A burst kept at 500 live particles over the whole 768 x 1024 screen: each a
// tinted, turned, scaled 64-pixel spark born at 16 to 48 points that drifts,
// spins, shrinks to 8 points and fades over its 0.5 to 1.5 seconds, as the
// game's bursts and sparkles do; particles at every age are on screen.
const char* kBurst = R"(<plist version="1.0"><dict>
  <key>maxParticles</key><integer>500</integer>
  <key>duration</key><real>-1</real>
  <key>emissionRate</key><real>2000</real>
  <key>particleLifespan</key><real>1</real>
  <key>particleLifespanVariance</key><real>0.5</real>
  <key>emitterType</key><integer>0</integer>
  <key>sourcePositionVariancex</key><real>384</real>
  <key>sourcePositionVariancey</key><real>512</real>
  <key>speed</key><real>10</real>
  <key>speedVariance</key><real>10</real>
  <key>angleVariance</key><real>180</real>
  <key>startParticleSize</key><real>32</real>
  <key>startParticleSizeVariance</key><real>16</real>
  <key>finishParticleSize</key><real>8</real>
  <key>rotationStart</key><real>0</real>
  <key>rotationStartVariance</key><real>180</real>
  <key>rotationEnd</key><real>360</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.8</real>
  <key>startColorBlue</key><real>0.3</real>
  <key>startColorAlpha</key><real>1</real>
  <key>startColorVarianceGreen</key><real>0.2</real>
  <key>startColorVarianceBlue</key><real>0.3</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0.3</real>
  <key>finishColorBlue</key><real>0.1</real>
  <key>finishColorAlpha</key><real>0.2</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>771</integer>
  <key>textureFileName</key><string>spark.png</string>
</dict></plist>)";

// One frame (simulation, posing and drawing) of `scene` after two seconds
// of play, so particles of every age are on screen.
void frames(benchmark::State& state, eng::Scene* scene, eng::ParticleSystem* burst) {
    bench::runAndMeasure(state, scene, 120);
    state.counters["particles"] = double(burst->particleCount());
    bench::endScene(scene);
}

// The burst's spark and plist (and the skeleton rig) in a fresh asset
// folder, removed again when the benchmark ends.
struct AssetFolder {
    std::string dir = bench::tempDir("bench_effects");
    AssetFolder() {
        spark(64)->savePng(eng::Files::join(dir, "spark.png"));
        std::ofstream(eng::Files::join(dir, "burst.plist")) << kBurst;
        bench::writeRig(dir);
        eng::Files::instance().setAssetPaths({dir});
    }
    ~AssetFolder() {
        eng::Files::instance().setAssetPaths({});
        std::filesystem::remove_all(dir);
    }
};

eng::ParticleSystem* addBurst(eng::Scene* scene) {
    eng::ParticleSystem* burst = eng::ParticleSystem::create("burst.plist");
    burst->setPosition(384, 512);
    scene->addChild(burst, 10);
    return burst;
}

// The burst alone over a background.
void BM_RenderFrame768x1024_Burst500(benchmark::State& state) {
    bench::setUp();
    eng::random::seed(1);
    AssetFolder assets;
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::Image* bg = eng::Image::create(768, 1024);
    for (std::size_t i = 0; i < bg->pixels().size(); i += 4) {
        bg->pixels()[i] = 40;
        bg->pixels()[i + 1] = 90;
        bg->pixels()[i + 2] = std::uint8_t(i / 4 / 768 / 8);
        bg->pixels()[i + 3] = 255;
    }
    eng::Sprite* background = eng::Sprite::createWithTexture(eng::TextureCache::instance().addImage(bg, "bg"));
    background->setPosition(384, 512);
    scene->addChild(background);
    frames(state, scene, addBurst(scene));
}
BENCHMARK(BM_RenderFrame768x1024_Burst500)->Unit(benchmark::kMillisecond);

// A step as the game shows it at its busiest: bench_render's frame of 300
// sprites (BM_RenderFrame768x1024, the floor), the full-screen burst over it
// and bench_skeleton's character playing its animation in the middle.
void BM_RenderFrame768x1024_Burst500Skeleton(benchmark::State& state) {
    bench::setUp();
    eng::random::seed(1);
    AssetFolder assets;
    eng::Scene* scene = bench::busyScene(300, 30);
    eng::SkeletonNode* character = eng::SkeletonNode::create("char.json", "char.atlas");
    character->setPosition(384, 300);
    character->setAnimation(0, "idle", true);
    scene->addChild(character, 8);
    frames(state, scene, addBurst(scene));
}
BENCHMARK(BM_RenderFrame768x1024_Burst500Skeleton)->Unit(benchmark::kMillisecond);

// A rippling picture as the steps show it: a 512 x 512 cut-out picture in a
// grid node over the opaque background, its wave half run. Argument 0 has no
// wave (the floor: the picture drawn as it is), 1 the stirring's ripple
// (grid 5 x 7, 5 waves, amplitude 5), 2 the rolling's (grid 50 x 30, 50
// waves, amplitude 20), 3 the stirring's ripple while the stroke turns the
// picture 5 degrees a frame, as stirring the pizza's dough does (the
// picture's box on the screen changes size from frame to frame).
void BM_RenderFrame768x1024_Waves(benchmark::State& state) {
    bench::setUp();
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::Sprite* bg = eng::Sprite::createWithTexture(bench::picture("bg", 768, 1024, 40, false));
    bg->setPosition(384, 512);
    scene->addChild(bg);
    eng::GridNode* grid = eng::GridNode::create();
    eng::Sprite* mixture = eng::Sprite::createWithTexture(bench::picture("mix", 512, 512, 90));
    mixture->setPosition(405, 450);
    grid->addChild(mixture);
    scene->addChild(grid);
    eng::director().runWithScene(scene);
    if (state.range(0) == 1 || state.range(0) == 3) grid->runAction(eng::act::waves3D(1000, 5, 7, 5, 5));
    if (state.range(0) == 3) mixture->runAction(eng::act::rotateBy(1000, 1000 * 60 * 5));
    if (state.range(0) == 2) grid->runAction(eng::act::waves3D(1000, 50, 30, 50, 20));
    for (int i = 0; i < 30; ++i) eng::director().runFrame();
    bench::measureFrames(state);
    bench::endScene(scene);
}
BENCHMARK(BM_RenderFrame768x1024_Waves)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The middle of a page turn between two of bench_render's busy frames of
// 300 sprites (argument 1), and a frame of the one scene alone (argument 0,
// the floor). The turn lasts 100 s and is 50 s in, so the fold hardly moves
// while it is measured.
void BM_RenderFrame768x1024_PageTurn(benchmark::State& state) {
    bench::setUp();
    eng::Scene* before = bench::busyScene(300, 30);
    eng::Scene* after = bench::busyScene(300, 30);
    eng::director().runWithScene(before);
    eng::director().runFrame();
    if (state.range(0) == 1) {
        eng::director().replaceScene(after, eng::Transition::pageTurn(100.f));
        for (int i = 0; i < 3000; ++i) eng::director().runFrame();
    }
    bench::measureFrames(state);
    state.counters["progress"] = double(eng::director().transitionProgress());
    eng::Director::reset();
    before->release();
    after->release();
    eng::AutoreleasePool::drain();
}
BENCHMARK(BM_RenderFrame768x1024_PageTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

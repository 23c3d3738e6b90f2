// Effect costs: a full frame (simulation and drawing) with a full-screen
// particle burst.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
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

void BM_RenderFrame768x1024_Burst500(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::director().setVisibleSize({768, 1024});
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
    eng::random::seed(1);
    std::string dir =
        (std::filesystem::temp_directory_path() / ("bench_effects_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    spark(64)->savePng(eng::Files::join(dir, "spark.png"));
    std::ofstream(eng::Files::join(dir, "burst.plist")) << kBurst;
    eng::Files::instance().setAssetPaths({dir});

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
    eng::ParticleSystem* burst = eng::ParticleSystem::create("burst.plist");
    burst->setPosition(384, 512);
    scene->addChild(burst);
    eng::director().runWithScene(scene);
    for (int i = 0; i < 120; ++i) eng::director().runFrame();

    for (auto _ : state) {
        eng::director().runFrame();
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(burst->particleCount());

    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
    eng::Files::instance().setAssetPaths({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderFrame768x1024_Burst500)->Unit(benchmark::kMillisecond);

}  // namespace

// Drawing costs: a full frame of a busy scene and one eraser stamp.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

eng::Texture* picture(const std::string& key, int w, int h, std::uint8_t seed) {
    eng::Image* img = eng::Image::create(w, h);
    auto& px = img->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t(y * w + x) * 4];
            p[0] = std::uint8_t(x * 3 + seed);
            p[1] = std::uint8_t(y * 5 + seed);
            p[2] = seed;
            // Soft round edge, as cut-out art has.
            int dx = 2 * x - w, dy = 2 * y - h;
            p[3] = dx * dx + dy * dy < w * h ? 255 : 0;
        }
    return eng::TextureCache::instance().addImage(img, key);
}

void setUp() {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::director().setVisibleSize({768, 1024});
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
}

// A scene of `count` sprites as the game builds them: the background, then
// tools and ingredients of several sizes at fractional positions (design
// coordinates times the screen ratios), a quarter of them scaled, every
// `turnEvery`-th turned, a few half transparent.
eng::Scene* busyScene(int count, int turnEvery) {
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::Sprite* bg = eng::Sprite::createWithTexture(picture("bg", 768, 1024, 40));
    bg->setPosition(384, 512);
    scene->addChild(bg);
    const int sizes[] = {48, 64, 96, 128, 160};
    for (int i = 0; i < count - 1; ++i) {
        int s = sizes[i % 5];
        // Appended rather than "p" + ...: GCC 12 at -O3 sees a false overlap
        // (-Wrestrict) in operator+(const char*, string&&).
        std::string key = "p";
        key += std::to_string(i % 5);
        eng::Sprite* sp = eng::Sprite::createWithTexture(picture(key, s, s, std::uint8_t(i)));
        sp->setPosition(float((i * 97) % 768) + 0.37f, float((i * 193) % 1024) + 0.61f);
        if (i % turnEvery == 0) sp->setRotation(float(15 + i % 60));
        if (i % 4 == 1) sp->setScale(0.75f);
        if (i % 10 == 0) sp->setOpacity(128);
        scene->addChild(sp, i % 7);
    }
    return scene;
}

void renderFrames(benchmark::State& state, int turnEvery) {
    setUp();
    eng::Scene* scene = busyScene(300, turnEvery);
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    for (auto _ : state) {
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
}

// Ten of the 300 sprites turned (pointing hands, a tilted brush).
void BM_RenderFrame768x1024(benchmark::State& state) {
    renderFrames(state, 30);
}
BENCHMARK(BM_RenderFrame768x1024)->Unit(benchmark::kMillisecond);

// The worst case: a third of the sprites turned, every one of them filtered.
void BM_RenderFrame768x1024_ThirdTurned(benchmark::State& state) {
    renderFrames(state, 3);
}
BENCHMARK(BM_RenderFrame768x1024_ThirdTurned)->Unit(benchmark::kMillisecond);

// One 64 x 64 eraser stamp into a screen-sized copy, then the queue carried
// out at once (the painting step's cost per finger move).
void BM_EraserStamp(benchmark::State& state) {
    setUp();
    eng::RenderTexture* copy = eng::RenderTexture::create(768, 1024);
    copy->retain();
    copy->clear(1, 1, 1, 1);
    eng::Renderer::instance().flush();
    eng::Sprite* eraser = eng::Sprite::createWithTexture(picture("brush", 64, 64, 0));
    eraser->retain();
    eraser->setBlendFunc(eng::BlendFunc::eraser());
    eraser->setRotation(30);
    eraser->setScale(0.9f);
    int i = 0;
    for (auto _ : state) {
        eraser->setPosition(float(100 + (i * 7) % 500), float(100 + (i * 11) % 800));
        ++i;
        copy->begin();
        glColorMask(0, 0, 0, 1);
        copy->drawNode(eraser);
        glColorMask(1, 1, 1, 1);
        copy->end();
        eng::Renderer::instance().flush();
    }
    eraser->release();
    copy->release();
    eng::AutoreleasePool::drain();
}
BENCHMARK(BM_EraserStamp)->Unit(benchmark::kMicrosecond);

}  // namespace

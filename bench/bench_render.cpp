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

// 300 sprites: the background, then tools and ingredients of several sizes,
// a third of them turned or scaled, a few half transparent.
void BM_RenderFrame768x1024(benchmark::State& state) {
    setUp();
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::Sprite* bg = eng::Sprite::createWithTexture(picture("bg", 768, 1024, 40));
    bg->setPosition(384, 512);
    scene->addChild(bg);
    const int sizes[] = {48, 64, 96, 128, 160};
    for (int i = 0; i < 299; ++i) {
        int s = sizes[i % 5];
        eng::Sprite* sp = eng::Sprite::createWithTexture(picture("p" + std::to_string(i % 5), s, s, std::uint8_t(i)));
        sp->setPosition(float((i * 97) % 768), float((i * 193) % 1024));
        if (i % 3 == 0) sp->setRotation(float(i % 90));
        if (i % 4 == 0) sp->setScale(0.75f);
        if (i % 10 == 0) sp->setOpacity(128);
        scene->addChild(sp, i % 7);
    }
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
BENCHMARK(BM_RenderFrame768x1024)->Unit(benchmark::kMillisecond);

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

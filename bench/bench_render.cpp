// Drawing costs: a full frame of a busy scene and one eraser stamp.
#include <benchmark/benchmark.h>

#include "bench_scenes.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

using bench::busyScene;
using bench::picture;
using bench::setUp;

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

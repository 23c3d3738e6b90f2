// Drawing costs: a full frame of a busy scene at three screen sizes, each
// beside the raw full-frame composite that bounds it from below, the same
// scene drawn again unchanged, one eraser stamp and the encoding of one
// screenshot.
//
// Compare a frame with the BM_FloorOverFullFrame of its size in the same run
// (the machine is shared: ratios within one run, medians of repetitions).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <string>
#include <vector>

#include "bench_common.h"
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

// Every frame drawn in full (setUp's default: what a frame that changes
// everywhere costs).
void renderFrames(benchmark::State& state, int width, int height, int turnEvery, bool cutOut) {
    setUp(width, height);
    eng::Scene* scene = busyScene(300, turnEvery, cutOut);
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    for (auto _ : state) {
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(width) * height;
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
}

// The floor: one pixman OVER of a full translucent ARGB picture of the frame's
// size onto an ARGB frame, no transform, no mask; no renderer can draw a
// frame of pictures for less. Beside the frames of each size, since the raw
// composite itself grows with the frame (caches, memory bandwidth).
void floorOverFullFrame(benchmark::State& state, int w, int h) {
    std::vector<std::uint32_t> src(std::size_t(w) * h), dst(std::size_t(w) * h, 0xff000000u);
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::uint32_t a = 64 + std::uint32_t(i % 128);
        std::uint32_t c = (a * std::uint32_t(i % 251)) / 255;
        src[i] = (a << 24) | (c << 16) | (c << 8) | c;
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}

// The same scene at the design size and on two tablet screens: ten of the
// 300 sprites turned (pointing hands, a tilted brush).
void BM_RenderFrame768x1024(benchmark::State& state) {
    renderFrames(state, 768, 1024, 30, false);
}
BENCHMARK(BM_RenderFrame768x1024)->Unit(benchmark::kMillisecond);

// The same with cut-out sprites, blended at their edges as real art is.
void BM_RenderFrame768x1024_Translucent(benchmark::State& state) {
    renderFrames(state, 768, 1024, 30, true);
}
BENCHMARK(BM_RenderFrame768x1024_Translucent)->Unit(benchmark::kMillisecond);

// The worst case: a third of the sprites turned, every one of them filtered.
void BM_RenderFrame768x1024_ThirdTurned(benchmark::State& state) {
    renderFrames(state, 768, 1024, 3, true);
}
BENCHMARK(BM_RenderFrame768x1024_ThirdTurned)->Unit(benchmark::kMillisecond);

// The busy scene drawn again with nothing changed: what an idle screen costs
// (the scene visited and its commands compared, nothing drawn).
void BM_UnchangedFrame768x1024(benchmark::State& state) {
    setUp(768, 1024);
    eng::Renderer::instance().setFullRedraw(false);
    eng::Scene* scene = busyScene(300, 30, false);
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    eng::Renderer::instance().drawScene();
    for (auto _ : state) {
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    if (!eng::Renderer::instance().changedRows().empty()) state.SkipWithError("the unchanged frame changed rows");
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
}
BENCHMARK(BM_UnchangedFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_FloorOverFullFrame768x1024(benchmark::State& state) {
    floorOverFullFrame(state, 768, 1024);
}
BENCHMARK(BM_FloorOverFullFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_RenderFrame1536x2048(benchmark::State& state) {
    renderFrames(state, 1536, 2048, 30, false);
}
BENCHMARK(BM_RenderFrame1536x2048)->Unit(benchmark::kMillisecond);

void BM_RenderFrame1536x2048_Translucent(benchmark::State& state) {
    renderFrames(state, 1536, 2048, 30, true);
}
BENCHMARK(BM_RenderFrame1536x2048_Translucent)->Unit(benchmark::kMillisecond);

void BM_FloorOverFullFrame1536x2048(benchmark::State& state) {
    floorOverFullFrame(state, 1536, 2048);
}
BENCHMARK(BM_FloorOverFullFrame1536x2048)->Unit(benchmark::kMillisecond);

void BM_RenderFrame2048x2732(benchmark::State& state) {
    renderFrames(state, 2048, 2732, 30, false);
}
BENCHMARK(BM_RenderFrame2048x2732)->Unit(benchmark::kMillisecond);

void BM_RenderFrame2048x2732_Translucent(benchmark::State& state) {
    renderFrames(state, 2048, 2732, 30, true);
}
BENCHMARK(BM_RenderFrame2048x2732_Translucent)->Unit(benchmark::kMillisecond);

void BM_FloorOverFullFrame2048x2732(benchmark::State& state) {
    floorOverFullFrame(state, 2048, 2732);
}
BENCHMARK(BM_FloorOverFullFrame2048x2732)->Unit(benchmark::kMillisecond);

// One 64 x 64 eraser stamp into a screen-sized copy, then the queue carried
// out at once (the painting step's cost per finger move).
void BM_EraserStamp(benchmark::State& state) {
    setUp(768, 1024);
    eng::RenderTexture* copy = eng::RenderTexture::create(768, 1024);
    copy->retain();
    copy->clear(1, 1, 1, 1);
    eng::Renderer::instance().flush();
    eng::Sprite* eraser = eng::Sprite::createWithTexture(picture("brush", 64, 64, 0, true));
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

// Encoding one 768 x 1024 screenshot of the busy scene as the PNG file the
// runner writes (RGB; the file itself is not written: that is the disk's
// time).
void BM_EncodeScreenshotPng(benchmark::State& state) {
    setUp(768, 1024);
    eng::Scene* scene = busyScene(300, 30, true);
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    eng::Image* shot = eng::Renderer::instance().screenshot();
    shot->retain();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> png = shot->pngBytes(false);
        if (!png) {
            state.SkipWithError("the screenshot could not be encoded");
            break;
        }
        bytes = png->size();
    }
    state.counters["bytes"] = double(bytes);
    shot->release();
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace

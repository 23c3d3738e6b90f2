// Drawing costs: a full frame of a busy scene at three screen sizes, the raw
// full-frame composite that bounds it from below, one eraser stamp and the
// encoding of one screenshot.
//
// Compare a frame with BM_FloorOverFullFrame768x1024 of the same run (the
// machine is shared: ratios within one run, medians of repetitions).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

// The design screen the game's art is made for.
constexpr float kDesignW = 768, kDesignH = 1024;

// A picture with a colour ramp; `cutOut` gives it a round transparent
// outside and a soft edge, as cut-out art has, otherwise it is opaque.
eng::Texture* picture(const std::string& key, int w, int h, std::uint8_t seed, bool cutOut) {
    eng::Image* img = eng::Image::create(w, h);
    auto& px = img->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t(y * w + x) * 4];
            p[0] = std::uint8_t(x * 3 + seed);
            p[1] = std::uint8_t(y * 5 + seed);
            p[2] = seed;
            p[3] = 255;
            if (cutOut) {
                // Distance from the centre in units of the radius, squared.
                double dx = (2.0 * x + 1 - w) / w, dy = (2.0 * y + 1 - h) / h;
                double r2 = dx * dx + dy * dy;
                p[3] = r2 >= 1.0 ? 0 : r2 > 0.8 ? std::uint8_t((1.0 - r2) / 0.2 * 255) : 255;
            }
        }
    return eng::TextureCache::instance().addImage(img, key);
}

void setUp(int width, int height) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::director().setVisibleSize({float(width), float(height)});
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
}

// A scene of `count` sprites as the game builds them for a screen of the
// visible size: the opaque background scaled by the screen ratios of both
// axes, then tools and ingredients of several sizes at design positions
// times the ratios (fractional), scaled by the smaller ratio, a quarter of
// them scaled down further, every `turnEvery`-th turned, a few half
// transparent. `cutOut` gives the sprites transparent outsides.
eng::Scene* busyScene(int count, int turnEvery, bool cutOut) {
    eng::Size vis = eng::director().getVisibleSize();
    float rx = vis.width / kDesignW, ry = vis.height / kDesignH, rmin = std::min(rx, ry);
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    eng::Sprite* bg = eng::Sprite::createWithTexture(picture("bg", int(kDesignW), int(kDesignH), 40, false));
    bg->setPosition(vis.width / 2, vis.height / 2);
    bg->setScale(rx, ry);
    scene->addChild(bg);
    const int sizes[] = {48, 64, 96, 128, 160};
    for (int i = 0; i < count - 1; ++i) {
        int s = sizes[i % 5];
        std::string key = "p";
        key += std::to_string(i % 5);
        eng::Sprite* sp = eng::Sprite::createWithTexture(picture(key, s, s, std::uint8_t(i), cutOut));
        sp->setPosition((float((i * 97) % 768) + 0.37f) * rx, (float((i * 193) % 1024) + 0.61f) * ry);
        if (i % turnEvery == 0) sp->setRotation(float(15 + i % 60));
        sp->setScale(i % 4 == 1 ? 0.75f * rmin : rmin);
        if (i % 10 == 0) sp->setOpacity(128);
        scene->addChild(sp, i % 7);
    }
    return scene;
}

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

// The same scene at the design size and on two tablet screens: ten of the
// 300 sprites turned (pointing hands, a tilted brush).
void BM_RenderFrame768x1024(benchmark::State& state) {
    renderFrames(state, 768, 1024, 30, false);
}
BENCHMARK(BM_RenderFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_RenderFrame1536x2048(benchmark::State& state) {
    renderFrames(state, 1536, 2048, 30, false);
}
BENCHMARK(BM_RenderFrame1536x2048)->Unit(benchmark::kMillisecond);

void BM_RenderFrame2048x2732(benchmark::State& state) {
    renderFrames(state, 2048, 2732, 30, false);
}
BENCHMARK(BM_RenderFrame2048x2732)->Unit(benchmark::kMillisecond);

// The same with cut-out sprites, blended at their edges as real art is.
void BM_RenderFrame768x1024_Translucent(benchmark::State& state) {
    renderFrames(state, 768, 1024, 30, true);
}
BENCHMARK(BM_RenderFrame768x1024_Translucent)->Unit(benchmark::kMillisecond);

void BM_RenderFrame1536x2048_Translucent(benchmark::State& state) {
    renderFrames(state, 1536, 2048, 30, true);
}
BENCHMARK(BM_RenderFrame1536x2048_Translucent)->Unit(benchmark::kMillisecond);

void BM_RenderFrame2048x2732_Translucent(benchmark::State& state) {
    renderFrames(state, 2048, 2732, 30, true);
}
BENCHMARK(BM_RenderFrame2048x2732_Translucent)->Unit(benchmark::kMillisecond);

// The worst case: a third of the sprites turned, every one of them filtered.
void BM_RenderFrame768x1024_ThirdTurned(benchmark::State& state) {
    renderFrames(state, 768, 1024, 3, true);
}
BENCHMARK(BM_RenderFrame768x1024_ThirdTurned)->Unit(benchmark::kMillisecond);

// The floor: one pixman OVER of a full 768 x 1024 translucent ARGB picture
// onto an ARGB frame, no transform, no mask; no renderer can draw a frame
// of pictures for less. The larger two show how the raw composite itself
// grows with the frame on this machine (caches, memory bandwidth).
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

void BM_FloorOverFullFrame768x1024(benchmark::State& state) {
    floorOverFullFrame(state, 768, 1024);
}
BENCHMARK(BM_FloorOverFullFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_FloorOverFullFrame1536x2048(benchmark::State& state) {
    floorOverFullFrame(state, 1536, 2048);
}
BENCHMARK(BM_FloorOverFullFrame1536x2048)->Unit(benchmark::kMillisecond);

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

// Drawing a real scene of the game (the pizza's topping step, two seconds
// in, the recipe card open over it) at the design size and on two tablet
// screens; the art is not shipped, so its pictures are the placeholders a
// run draws. Compare the sizes within one run, and each with its floor.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "bench_common.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "recipes/pizza/Pizza_Level4.h"

namespace {

void toppingStepFrame(benchmark::State& state, int width, int height) {
    bench::setUp(width, height);
    // A fresh writable directory per run, as the runner gives the game.
    const std::string writable = bench::tempDir("bench_scenes");
    eng::Files::instance().setWritablePath(writable);
    resetGameState();
    eng::director().runWithScene(Pizza_Level4::createScene());
    for (int i = 0; i < 120; ++i) eng::director().runFrame();
    eng::AutoreleasePool::drain();
    for (auto _ : state) {
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    eng::Director::reset();
    eng::AutoreleasePool::drain();
    eng::TextureCache::instance().removeAll();
    resetGameState();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
}

void BM_ToppingStepFrame768x1024(benchmark::State& state) {
    toppingStepFrame(state, 768, 1024);
}
BENCHMARK(BM_ToppingStepFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_ToppingStepFrame1536x2048(benchmark::State& state) {
    toppingStepFrame(state, 1536, 2048);
}
BENCHMARK(BM_ToppingStepFrame1536x2048)->Unit(benchmark::kMillisecond);

void BM_ToppingStepFrame2048x2732(benchmark::State& state) {
    toppingStepFrame(state, 2048, 2732);
}
BENCHMARK(BM_ToppingStepFrame2048x2732)->Unit(benchmark::kMillisecond);

// The floor: what the frame costs pixman at the least. Nearly every pixel
// of the step is two full-screen layers (the opaque kitchen behind, the
// card's dimmer at 180/255 over it), both pictures already at the screen's
// size: one opaque copy and one masked OVER of a whole frame.
void floorTwoLayers(benchmark::State& state, int w, int h) {
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<std::uint32_t> back(n), dimmer(n), frame(n);
    for (std::size_t i = 0; i < n; ++i) {
        back[i] = 0xff000000u | std::uint32_t(i * 2654435761u >> 8);
        dimmer[i] = 0xff000000u | std::uint32_t(i % 251) * 0x010101u;
    }
    pixman_image_t* b = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, back.data(), w * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dimmer.data(), w * 4);
    pixman_image_t* f = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, frame.data(), w * 4);
    pixman_color_t alpha{0, 0, 0, 180 * 257};
    pixman_image_t* m = pixman_image_create_solid_fill(&alpha);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, b, nullptr, f, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_composite32(PIXMAN_OP_OVER, d, m, f, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* i : {b, d, f, m}) pixman_image_unref(i);
}

void BM_FloorTwoLayers768x1024(benchmark::State& state) {
    floorTwoLayers(state, 768, 1024);
}
BENCHMARK(BM_FloorTwoLayers768x1024)->Unit(benchmark::kMillisecond);

void BM_FloorTwoLayers1536x2048(benchmark::State& state) {
    floorTwoLayers(state, 1536, 2048);
}
BENCHMARK(BM_FloorTwoLayers1536x2048)->Unit(benchmark::kMillisecond);

void BM_FloorTwoLayers2048x2732(benchmark::State& state) {
    floorTwoLayers(state, 2048, 2732);
}
BENCHMARK(BM_FloorTwoLayers2048x2732)->Unit(benchmark::kMillisecond);

}  // namespace

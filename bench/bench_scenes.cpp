// Drawing a real scene of the game (the pizza's topping step, two seconds
// in, the recipe card open over it) at the design size and on two tablet
// screens; the art is not shipped, so its pictures are the placeholders a
// run draws. Compare the sizes within one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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

}  // namespace

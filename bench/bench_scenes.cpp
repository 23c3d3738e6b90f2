// Drawing a real scene of the game (the pizza's topping step, two seconds
// in, the recipe card open over it) at the design size and on two tablet
// screens; the art is not shipped, so its pictures are the placeholders a
// run draws. Compare the sizes within one run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "recipes/pizza/Pizza_Level4.h"

namespace {

// A fresh writable directory per run, as the runner gives the game.
class Writable {
public:
    Writable() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-writable-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Writable() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void toppingStepFrame(benchmark::State& state, int width, int height) {
    Writable writable;
    if (writable.path().empty()) {
        state.SkipWithError("no temporary writable directory");
        return;
    }
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::Files::instance().setWritablePath(writable.path());
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
    resetGameState();
    eng::director().setVisibleSize({float(width), float(height)});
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

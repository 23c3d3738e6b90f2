// Costs of the engine core: the action phase, a whole frame of a typical
// scene (no drawing) and taking a scene down.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace {

using namespace eng;

// Long enough never to finish while measured.
constexpr float kForAges = 1.0e7f;

Scene* startScene() {
    setLogQuiet(true);
    Director::reset();
    Director::instance().setVisibleSize({768, 1024});
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Director::instance().runFrame();
    return scene;
}

// One action phase of N running actions on N nodes.
void BM_ActionUpdate(benchmark::State& state) {
    Scene* scene = startScene();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Node* node = Node::create();
        scene->addChild(node);
        switch (i % 4) {
            case 0: node->runAction(act::moveBy(kForAges, {1000, 0})); break;
            case 1: node->runAction(act::rotateBy(kForAges, 360)); break;
            case 2: node->runAction(act::forever(act::sequence({act::scaleTo(0.5f, 2), act::scaleTo(0.5f, 1)}))); break;
            default: node->runAction(act::fadeTo(kForAges, 0)); break;
        }
    }
    Scheduler& scheduler = Director::instance().scheduler();
    const float dt = 1.f / 60.f;
    for (auto _ : state) scheduler.tickActions(dt);
    state.SetItemsProcessed(state.iterations() * n);
    Director::reset();
}
BENCHMARK(BM_ActionUpdate)->Arg(1000);

// One whole frame of a 300-node scene with 100 running actions and 20
// timers; no draw hook installed.
void BM_SceneFrame(benchmark::State& state) {
    Scene* scene = startScene();
    int made = 1;  // the scene
    int actions = 0, timers = 0;
    long ticks = 0;
    for (int l = 0; l < 10 && made < 300; ++l) {
        Layer* layer = Layer::create();
        scene->addChild(layer, l);
        ++made;
        for (int k = 0; k < 29 && made < 300; ++k, ++made) {
            Node* node = Node::create();
            node->setContentSize({64, 64});
            node->setAnchorPoint({0.5f, 0.5f});
            node->setPosition(float(k * 20), float(l * 90));
            layer->addChild(node, k % 3);
            if (actions < 100 && k % 3 == 0) {
                ++actions;
                if (actions % 2)
                    node->runAction(act::forever(act::sequence({act::moveBy(0.5f, {10, 0}), act::moveBy(0.5f, {-10, 0}),
                                                                act::call([node] { node->setTag(node->getTag() + 1); })})));
                else
                    node->runAction(act::forever(act::spawn({act::rotateBy(1.f, 90), act::fadeTo(1.f, 128)})));
            }
            if (timers < 20 && k % 14 == 1) {
                ++timers;
                if (timers % 2) node->schedule([&ticks](float) { ++ticks; }, "frame");
                else node->schedule([&ticks](float) { ticks += 2; }, 0.1f, "tenth");
            }
        }
    }
    while (actions < 100) {
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(act::moveBy(kForAges, {1, 1}));
        ++actions;
    }
    Director& director = Director::instance();
    for (auto _ : state) director.runFrame();
    benchmark::DoNotOptimize(ticks);
    state.counters["nodes"] = made;
    state.counters["actions"] = double(director.scheduler().actionCount());
    state.counters["timers"] = double(director.scheduler().timerCount());
    Director::reset();
}
BENCHMARK(BM_SceneFrame);

// Taking down a layer of N nodes of a running scene (each with a running
// action, every other one with a timer, as scene nodes have): the cleanup of
// the subtree and the nodes' destruction.
void BM_SceneTeardown(benchmark::State& state) {
    Scene* scene = startScene();
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create();
            layer->addChild(node);
            node->runAction(act::moveBy(kForAges, {1, 1}));
            if (i % 2) node->schedule([node](float) { node->setTag(node->getTag() + 1); }, 0.5f, "half");
        }
        AutoreleasePool::drain();
        state.ResumeTiming();
        layer->removeFromParent();
        AutoreleasePool::drain();
    }
    state.SetItemsProcessed(state.iterations() * n);
    Director::reset();
}
BENCHMARK(BM_SceneTeardown)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

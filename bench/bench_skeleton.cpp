// A character-sized skeleton posed and drawn each frame on a 768 x 1024
// screen: twenty bones, twelve region attachments and four weighted meshes
// of 200 triangles each, one looped animation turning every bone. The empty
// frame is the baseline to subtract.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_common.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"

namespace {

void frames(benchmark::State& state, bool withSkeleton) {
    bench::setUp();
    std::string dir = bench::tempDir("bench_skeleton");
    bench::writeRig(dir);
    eng::Files::instance().setAssetPaths({dir});
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    if (withSkeleton) {
        eng::SkeletonNode* sk = eng::SkeletonNode::create("char.json", "char.atlas");
        sk->setPosition(384, 300);
        sk->setAnimation(0, "idle", true);
        scene->addChild(sk);
    }
    bench::runAndMeasure(state, scene);
    bench::endScene(scene);
    eng::Files::instance().setAssetPaths({});
    std::filesystem::remove_all(dir);
}

void BM_SkeletonFrame768x1024(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_SkeletonFrame768x1024)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame768x1024(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_EmptyFrame768x1024)->Unit(benchmark::kMillisecond);

}  // namespace

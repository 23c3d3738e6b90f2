// A character-sized skeleton posed and drawn each frame on a 768 x 1024
// screen: twenty bones, twelve region attachments and four weighted meshes
// of 200 triangles each, one looped animation turning every bone. The empty
// frame is the baseline to subtract.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/skeleton.h"
#include "engine/texture.h"

namespace {

using Json = nlohmann::ordered_json;

std::string writeRig() {
    char dir[] = "/tmp/bench_skeleton_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    eng::Image* page = eng::Image::create(512, 512);
    auto& px = page->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = std::uint8_t(i / 7);
        px[i + 1] = std::uint8_t(i / 13);
        px[i + 2] = 90;
        px[i + 3] = (i / 4) % 512 < 500 ? 255 : 0;
    }
    page->savePng(std::string(dir) + "/char.png");
    std::string atlas = "char.png\nsize: 512, 512\n";
    for (int r = 0; r < 16; ++r)
        atlas += "part" + std::to_string(r) + "\n  bounds: " + std::to_string((r % 4) * 128) + ", " +
                 std::to_string((r / 4) * 128) + ", 120, 120\n";
    std::ofstream(std::string(dir) + "/char.atlas") << atlas;

    Json bones = Json::array({{{"name", "root"}}});
    Json turns = Json::object();
    for (int b = 1; b < 20; ++b) {
        bones.push_back({{"name", "b" + std::to_string(b)},
                         {"parent", b < 4 ? "root" : "b" + std::to_string(b - 3)},
                         {"x", 40},
                         {"rotation", (b % 3 - 1) * 30}});
        turns["b" + std::to_string(b)] = {{"rotate",
                                           {{{"time", 0}, {"value", 0}, {"curve", {0.3, 0, 0.6, 20}}},
                                            {{"time", 1}, {"value", 20}},
                                            {{"time", 2}, {"value", 0}}}}};
    }
    Json slots = Json::array(), skin = Json::object();
    for (int s = 0; s < 16; ++s) {
        std::string name = "s" + std::to_string(s), part = "part" + std::to_string(s);
        int bone = 1 + s % 19;
        slots.push_back({{"name", name}, {"bone", "b" + std::to_string(bone)}, {"attachment", part}});
        if (s < 12) {
            skin[name] = {{part, {{"width", 120}, {"height", 120}, {"rotation", s * 10}}}};
            continue;
        }
        // An 11 x 11 grid (200 triangles), each vertex on two bones.
        Json uvs = Json::array(), tris = Json::array(), verts = Json::array();
        for (int y = 0; y <= 10; ++y)
            for (int x = 0; x <= 10; ++x) {
                uvs.push_back(x / 10.0);
                uvs.push_back(y / 10.0);
                verts.insert(verts.end(),
                             {2, bone, x * 15 - 75, 75 - y * 15, 0.6, bone - 1, x * 15 - 35, 75 - y * 15, 0.4});
                if (x < 10 && y < 10) {
                    int i = y * 11 + x;
                    tris.insert(tris.end(), {i, i + 1, i + 12, i, i + 12, i + 11});
                }
            }
        skin[name] = {{part, {{"type", "mesh"}, {"uvs", uvs}, {"triangles", tris}, {"vertices", verts}}}};
    }
    Json rig = {{"skeleton", {{"spine", "4.1.17"}}},
                {"bones", bones},
                {"slots", slots},
                {"skins", Json::array({{{"name", "default"}, {"attachments", skin}}})},
                {"animations", {{"idle", {{"bones", turns}}}}}};
    std::ofstream(std::string(dir) + "/char.json") << rig.dump();
    return dir;
}

void frames(benchmark::State& state, bool withSkeleton) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::director().setVisibleSize({768, 1024});
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
    std::string dir = writeRig();
    eng::Files::instance().setAssetPaths({dir});
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    if (withSkeleton) {
        eng::SkeletonNode* sk = eng::SkeletonNode::create("char.json", "char.atlas");
        sk->setPosition(384, 300);
        sk->setAnimation(0, "idle", true);
        scene->addChild(sk);
    }
    eng::director().runWithScene(scene);
    eng::director().runFrame();
    for (auto _ : state) {
        eng::director().runFrame();
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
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

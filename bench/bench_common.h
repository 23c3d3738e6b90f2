// Scenes shared by the benchmark programs: the busy 768 x 1024 frame of
// bench_render and the character rig of bench_skeleton, so that a benchmark
// combining them measures the very scene the others measure alone, and the
// loop that measures a frame of them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <stdlib.h>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace bench {

// `prefix` followed by the number. Appended rather than "b" + ...: GCC 12 at
// -O3 sees a false overlap (-Wrestrict) in operator+(const char*, string&&).
inline std::string named(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// The design screen the game's art is made for.
constexpr float kDesignW = 768, kDesignH = 1024;

// A picture with a colour ramp; `cutOut` gives it a round transparent
// outside and a soft edge, as cut-out art has, otherwise it is opaque.
inline eng::Texture* picture(const std::string& key, int w, int h, std::uint8_t seed, bool cutOut = true) {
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

// Frames are drawn in full, so that a frame measured again and again costs
// what a frame that changes costs; a benchmark of drawing only what changed
// turns that back off.
inline void setUp(int width = 768, int height = 1024) {
    eng::setLogQuiet(true);
    eng::Director::reset();
    eng::director().setVisibleSize({float(width), float(height)});
    eng::TextureCache::instance().removeAll();
    eng::Renderer::instance().reset();
    eng::Renderer::instance().setFullRedraw(true);
}

// A scene of `count` sprites as the game builds them for a screen of the
// visible size: the opaque background scaled by the screen ratios of both
// axes, then tools and ingredients of several sizes at design positions
// times the ratios (fractional), scaled by the smaller ratio, a quarter of
// them scaled down further, every `turnEvery`-th turned, a few half
// transparent. `cutOut` gives the sprites transparent outsides. Retained for
// the caller.
inline eng::Scene* busyScene(int count, int turnEvery, bool cutOut = false) {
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

// A character-sized skeleton written into `dir` as char.json, char.atlas and
// char.png: twenty bones, twelve region attachments and four weighted meshes
// of 200 triangles each, one looped animation ("idle") turning every bone.
inline void writeRig(const std::string& dir) {
    using Json = nlohmann::ordered_json;
    eng::Image* page = eng::Image::create(512, 512);
    auto& px = page->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = std::uint8_t(i / 7);
        px[i + 1] = std::uint8_t(i / 13);
        px[i + 2] = 90;
        px[i + 3] = (i / 4) % 512 < 500 ? 255 : 0;
    }
    page->savePng(dir + "/char.png");
    std::string atlas = "char.png\nsize: 512, 512\n";
    for (int r = 0; r < 16; ++r)
        atlas += named("part", r) + "\n  bounds: " + std::to_string((r % 4) * 128) + ", " +
                 std::to_string((r / 4) * 128) + ", 120, 120\n";
    std::ofstream(dir + "/char.atlas") << atlas;

    Json bones = Json::array({{{"name", "root"}}});
    Json turns = Json::object();
    for (int b = 1; b < 20; ++b) {
        bones.push_back({{"name", named("b", b)},
                         {"parent", b < 4 ? "root" : named("b", b - 3)},
                         {"x", 40},
                         {"rotation", (b % 3 - 1) * 30}});
        turns[named("b", b)] = {{"rotate",
                                           {{{"time", 0}, {"value", 0}, {"curve", {0.3, 0, 0.6, 20}}},
                                            {{"time", 1}, {"value", 20}},
                                            {{"time", 2}, {"value", 0}}}}};
    }
    Json slots = Json::array(), skin = Json::object();
    for (int s = 0; s < 16; ++s) {
        std::string name = named("s", s), part = named("part", s);
        int bone = 1 + s % 19;
        slots.push_back({{"name", name}, {"bone", named("b", bone)}, {"attachment", part}});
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
    std::ofstream(dir + "/char.json") << rig.dump();
}

// Measures one frame, stepped and drawn, per iteration of the scene the
// director runs now.
inline void measureFrames(benchmark::State& state) {
    for (auto _ : state) {
        eng::director().runFrame();
        eng::Renderer::instance().drawScene();
        benchmark::ClobberMemory();
    }
}

// Runs `scene`, lets `warmFrames` frames pass unmeasured, then measures
// frames of it.
inline void runAndMeasure(benchmark::State& state, eng::Scene* scene, int warmFrames = 1) {
    eng::director().runWithScene(scene);
    for (int i = 0; i < warmFrames; ++i) eng::director().runFrame();
    measureFrames(state);
}

// Lets go of a measured scene: the director's hold, the reference the
// benchmark retained, and what the frames left to the pool.
inline void endScene(eng::Scene* scene) {
    eng::Director::reset();
    scene->release();
    eng::AutoreleasePool::drain();
}

// A fresh directory under /tmp for a benchmark's files.
inline std::string tempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

}  // namespace bench

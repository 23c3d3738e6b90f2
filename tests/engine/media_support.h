// Pictures made pixel by pixel for the drawing tests, and pixel read-back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/files.h"
#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "support/engine_fixture.h"

namespace media_test {

// `prefix` followed by the number, appended (GCC 12 at -O3 sees a false
// overlap, -Wrestrict, in operator+(const char*, string&&)).
inline std::string named(const char* prefix, long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// Straight RGBA packed 0xRRGGBBAA (as Image::rgbaAt returns it).
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | a;
}

inline eng::Image* makeImage(int w, int h, const std::function<std::uint32_t(int x, int y)>& colourAt) {
    eng::Image* img = eng::Image::create(w, h);
    auto& px = img->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = colourAt(x, y);
            std::uint8_t* p = &px[std::size_t(y * w + x) * 4];
            p[0] = std::uint8_t(c >> 24);
            p[1] = std::uint8_t(c >> 16);
            p[2] = std::uint8_t(c >> 8);
            p[3] = std::uint8_t(c);
        }
    return img;
}

// A cached texture of one colour under `key`.
inline eng::Texture* solidTexture(const std::string& key, int w, int h, std::uint32_t colour) {
    return eng::TextureCache::instance().addImage(makeImage(w, h, [colour](int, int) { return colour; }), key);
}

// Premultiplied 0xAARRGGBB of a render texture at (x, y), y counted from the
// bottom as in world space.
inline std::uint32_t stored(const eng::RenderTexture* rt, int x, int y) {
    const auto* t = rt->getTexture();
    return t->premultiplied()[std::size_t(y) * std::size_t(t->pixelsWide()) + std::size_t(x)];
}

constexpr std::uint32_t argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// A running scene and an assets folder of the test's own, which the test
// writes files into by name.
class AssetsFixture : public eng::test::EngineFixture {
protected:
    void SetUp() override {
        eng::test::EngineFixture::SetUp();
        assets_ = eng::Files::join(writableDir(), "assets");
        std::filesystem::create_directories(assets_);
        eng::Files::instance().setAssetPaths({assets_});
    }
    void TearDown() override {
        eng::Files::instance().setAssetPaths({});
        eng::test::EngineFixture::TearDown();
    }
    // Runs a fresh scene (after the test's own set-up, where it needs one).
    void runFreshScene() {
        scene_ = eng::Scene::create();
        runScene(scene_);
    }
    void asset(const std::string& name, const std::string& content) {
        std::ofstream(eng::Files::join(assets_, name), std::ios::binary) << content;
    }
    std::string assets_;
    eng::Scene* scene_ = nullptr;
};

}  // namespace media_test

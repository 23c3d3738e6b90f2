// The erase-reveal copy starts from opaque black: where the copy list draws
// nothing (a list narrower than the screen, or none at all), the copy is
// black and opaque, and still hides the new layer beneath it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "recipes/common/EraseReveal.h"
#include "support/engine_fixture.h"

using namespace eng;

namespace {

constexpr int kW = 120, kH = 80;

void solid(const std::string& key, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image* image = Image::create(w, h);
    auto& px = image->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    TextureCache::instance().addImage(image, key);
}

class RevealClear : public test::EngineFixture {
protected:
    RevealClear() : EngineFixture({kW, kH}) {}

    void SetUp() override {
        EngineFixture::SetUp();
        solid("narrow_old_look", 40, 40, 255, 0, 0);
        solid("wide_new_look", kW, kH, 0, 0, 255);
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        oldLook = Sprite::create("narrow_old_look");
        oldLook->setPosition(20, 20);  // the lower left 40 x 40
        layer->addChild(oldLook, 0);
        Sprite* newLook = Sprite::create("wide_new_look");
        newLook->setPosition(kW / 2.f, kH / 2.f);
        layer->addChild(newLook, 0);
        reveal.addRevealTexture(layer, {kW, kH}, 10);
        runScene(scene);
    }

    // Premultiplied 0xAARRGGBB of the copy at a screen point.
    std::uint32_t copyAt(int x, int y) const {
        return reveal.revealTexture->getTexture()->premultiplied()[std::size_t(y) * kW + std::size_t(x)];
    }
    std::uint32_t screenAt(int x, int y) const {
        return Renderer::instance().screenshot()->rgbaAt(x, kH - 1 - y);
    }

    Sprite* oldLook = nullptr;
    recipe::EraseReveal reveal;
};

TEST_F(RevealClear, WhatTheListLeavesUndrawnIsOpaqueBlack) {
    struct Case {
        const char* what;
        std::vector<Node*> list;
    };
    const Case cases[] = {{"narrow list", {oldLook}}, {"empty list", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reveal.capture(c.list);
        frames(1);
        const bool drawn = !c.list.empty();
        EXPECT_EQ(copyAt(10, 10), drawn ? 0xffff0000u : 0xff000000u) << "under the old look";
        for (int x : {60, 119}) {
            for (int y : {10, 79}) {
                EXPECT_EQ(copyAt(x, y), 0xff000000u) << x << "," << y;
            }
        }
        EXPECT_EQ(screenAt(100, 60), 0x000000ffu) << "opaque black over the new look";
    }
}

}  // namespace

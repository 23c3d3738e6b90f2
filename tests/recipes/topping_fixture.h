// A running topping step over real pictures: the fixture writes small
// single-colour PNG files for the dish, the baked base, the toppings and
// their baked twins into an asset directory of its own, so that the
// snapshot files the step saves can be read back and told apart by colour.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/render_texture.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "menus/RingAlertExtra.h"
#include "recipes/pizza/Pizza_Level4.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"
#include "test_helpers.h"

namespace topping {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

inline constexpr Rgba kPlate{120, 120, 120};
inline constexpr Rgba kDough{200, 30, 30};
inline constexpr Rgba kBaked{30, 30, 200};
inline constexpr Rgba kTopping{30, 200, 30};
inline constexpr Rgba kTwin{220, 220, 30};

// Picture sizes of the fixture's art.
inline constexpr int kDishW = 100, kDishH = 80;
inline constexpr int kToppingSide = 10;

inline Rgba pixel(const eng::Image& image, int x, int y) {
    const std::uint32_t v = image.rgbaAt(x, y);
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

inline bool near(Rgba a, Rgba b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

inline int countNear(const eng::Image& image, Rgba colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(pixel(image, x, y), colour)) ++n;
    return n;
}

}  // namespace topping

class ToppingFixture : public eng::test::EngineFixture {
protected:
    explicit ToppingFixture(eng::Size visible = {768, 1024}, bool withArt = true)
        : EngineFixture(visible), withArt_(withArt) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        eng::Settings::instance().setBool(keys::kIsSound, true);
        savedAssetPaths_ = eng::Files::instance().assetPaths();
        assets_ = eng::Files::join(writableDir(), "art");
        if (withArt_) {
            writeArt();
            eng::Files::instance().addAssetPath(assets_);
        }
    }

    void TearDown() override {
        step = nullptr;
        EngineFixture::TearDown();
        eng::Files::instance().setAssetPaths(savedAssetPaths_);
        resetGameState();
    }

    // Builds the step as its scene switch does and runs it.
    void start() {
        runScene(Pizza_Level4::createScene());
        step = dynamic_cast<Pizza_Level4*>(running()->getChildByName("Pizza_Level4"));
        ASSERT_NE(step, nullptr);
    }

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }

    RingAlertExtra* dialogAt(int z) const {
        for (eng::Node* child : step->getChildren()) {
            auto* dialog = dynamic_cast<RingAlertExtra*>(child);
            if (dialog && child->getLocalZOrder() == z) return dialog;
        }
        return nullptr;
    }
    // What a closing dialog does: the close signal, then it leaves.
    void closeDialog(RingAlertExtra* dialog) {
        ASSERT_NE(dialog, nullptr);
        RingIndex = kPopupClosed;
        AlertIndexEx = kNoExtraPopup;
        dialog->removeFromParent();
    }
    // The recipe card closed at once, then the dish's arrival and the tabs'
    // fly-in until input returns.
    void throughIntro() {
        closeDialog(dialogAt(recipetest::kCardZ));
        ASSERT_TRUE(waitFor([&] { return inputOn(); }, 4.0)) << "input never came back after the card";
        // The last tab arrives, with the third click, 0.5 s later.
        wait(0.6);
    }
    bool inputOn() const { return step->inputEnabled() && step->decorationPanel.inputOn(); }

    // Runs frames until `ready` (at most `limit` seconds).
    bool waitFor(const std::function<bool()>& ready, double limit) {
        for (int i = 0, most = framesOf(limit); i < most && !ready(); ++i) frames(1);
        return ready();
    }

    eng::Button* tab(int t) const { return step->decorationPanel.tabButtons[std::size_t(t - 1)]; }
    eng::Button* item(int t, int n) const { return step->decorationPanel.item(t, n); }
    eng::Button* lockOf(int t, int n) const { return step->decorationPanel.lock(t, n); }
    void pressTab(int t) {
        tapNode(tab(t));
        // The panel and the dish slide for 0.5 s.
        wait(0.6);
    }
    // A point on the dish in world space, `dx`/`dy` from its centre.
    eng::Vec2 onDish(float dx = 0, float dy = 0) const {
        const eng::Vec2 c = worldCenter(step->placementArea);
        return {c.x + dx, c.y + dy};
    }
    long count(const std::string& kind, const std::string& detail) const {
        long n = 0;
        for (const auto& d : traced(kind)) n += d == detail;
        return n;
    }
    // The rewarded video finished, as the host reports it.
    void rewardFinished() { eng::Settings::instance().setBool(keys::playVideo(requestVideoItemIndex), true); }

    Pizza_Level4* step = nullptr;
    eng::FakeHost* host = nullptr;

private:
    void writeArt() {
        using topping::Rgba;
        // `clearBorder` pixels round the edge stay transparent.
        auto picture = [this](const std::string& name, int w, int h, Rgba c, int clearBorder = 0) {
            eng::Image* image = eng::Image::create(w, h);
            ASSERT_NE(image, nullptr);
            auto& px = image->pixels();
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool clear =
                        x < clearBorder || y < clearBorder || x >= w - clearBorder || y >= h - clearBorder;
                    const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                    px[i] = clear ? 0 : c.r;
                    px[i + 1] = clear ? 0 : c.g;
                    px[i + 2] = clear ? 0 : c.b;
                    px[i + 3] = clear ? 0 : c.a;
                }
            }
            ASSERT_TRUE(image->savePng(eng::Files::join(assets_, name))) << name;
        };
        std::filesystem::create_directories(assets_);
        picture("pizza_dough_plate.png", topping::kDishW, topping::kDishH, topping::kPlate);
        picture("pizza_ready_dough.png", topping::kDishW, topping::kDishH, topping::kDough);
        // Round pizzas: the baked base leaves its corners clear.
        picture("pizza_baked_ready.png", topping::kDishW, topping::kDishH, topping::kBaked, 6);
        picture("grid.png", 200, 700, Rgba{250, 250, 250});
        for (const char* tabPicture : {"BT_fruit.png", "BT_meat.png", "BT_vegetable.png"})
            picture(tabPicture, 120, 60, Rgba{90, 90, 90});
        for (int n = 1; n <= 13; ++n) {
            for (const char* kind : {"fruit", "meat", "veg"}) {
                const std::string k = kind;
                picture("pizza_" + k + std::to_string(n) + ".png", topping::kToppingSide, topping::kToppingSide,
                        topping::kTopping);
                picture("pizza_" + k + "_bake" + std::to_string(n) + ".png", topping::kToppingSide,
                        topping::kToppingSide, topping::kTwin);
            }
        }
    }

    bool withArt_ = true;
    std::string assets_;
    std::vector<std::string> savedAssetPaths_;
};

// A running decorating step over real pictures: the fixture writes small
// single-colour PNG files for the plate, the cake, its cocoa, the panel, the
// tabs, the thumbnails and every placed decoration into an asset directory of
// its own, so that the snapshot the step saves can be read back and its
// decorations told apart by colour.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/Natives.h"
#include "engine/files.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine/ui.h"
#include "recipes/tiramisu/Tiramisu_Level7.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level7.h"

namespace decorating {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

inline constexpr Rgba kPlate{200, 200, 200};
inline constexpr Rgba kCake{210, 140, 60};
inline constexpr Rgba kCocoa{90, 50, 20};
// The placed decorations: item 2 of each tab in the tab's colour, items 4
// and 6 in another.
inline constexpr Rgba kSprinkle{30, 200, 30};
inline constexpr Rgba kCandy{230, 230, 30};
inline constexpr Rgba kFruit{200, 30, 200};
inline constexpr Rgba kOtherItem{30, 30, 220};

// The art's sizes: the cake as large as its markers need, the cocoa leaving
// a rim of cake showing, decorations of 10 x 10.
inline constexpr int kCakeW = 400, kCakeH = 320;
inline constexpr int kCocoaW = 360, kCocoaH = 280;
inline constexpr int kDecorationSide = 10;
inline constexpr int kMarkerSide = 20;
inline constexpr int kPanelW = 200, kPanelH = 700;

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

}  // namespace decorating

class DecoratingFixture : public StepFixture<Tiramisu_Level7> {
protected:
    explicit DecoratingFixture(eng::Size visible = {768, 1024}, bool withArt = true)
        : StepFixture(visible), withArt_(withArt) {}

    void beforeBuild() override {
        savedAssetPaths_ = eng::Files::instance().assetPaths();
        assets_ = eng::Files::join(writableDir(), "art");
        if (!withArt_) return;
        writeArt();
        eng::Files::instance().addAssetPath(assets_);
    }

    void TearDown() override {
        StepFixture::TearDown();
        eng::Files::instance().setAssetPaths(savedAssetPaths_);
    }

    decorating::Playbook playbook() {
        return decorating::Playbook(pilot());
    }

    bool panelInputOn() const { return step->decorationPanel.inputOn(); }
    bool allInputOn() const { return inputOn() && panelInputOn(); }
    // The tabs have flown in and the whole input is on.
    void throughFlyIn() {
        ASSERT_LT(framesUntil([&] { return allInputOn(); }, 3.0), framesOf(3.0)) << "input never came on";
        ASSERT_EQ(tab(3)->getNumberOfRunningActions(), 0u);
    }

    eng::Button* tab(int t) const { return step->decorationPanel.tabButtons[std::size_t(t - 1)]; }
    eng::Button* item(int t, int n) const { return step->decorationPanel.item(t, n); }
    eng::Button* lockOf(int t, int n) const { return step->decorationPanel.lock(t, n); }
    void pressTab(int t) {
        tapNode(tab(t));
        // The panel and the cake slide for 0.5 s.
        wait(0.6);
    }
    // Scrolls the list so that item n of the open tab shows, then taps it.
    void tapItem(int t, int n) {
        eng::ScrollView* list = step->decorationPanel.itemList;
        const float viewHeight = list->getContentSize().height;
        const float y = item(t, n)->getPositionY();
        list->setInnerPosition({0, std::min(0.f, viewHeight / 2.f - y)});
        tapNode(item(t, n));
    }
    eng::Node* marker(int i) const { return step->placementMarker[std::size_t(i)]; }
    // World point of a point in the cake's own space.
    eng::Vec2 onCake(eng::Vec2 local) const { return step->cakeSprite->convertToWorldSpace(local); }
    eng::Vec2 onMarker(int i) const { return worldCenter(marker(i)); }
    int placed() const { return step->decorationPanel.placedCount; }
    // The host reports the rewarded video finished.
    void videoWatched() {
        GAME_ACTIVITY_NATIVE(myCppFunction)(nullptr, nullptr);
        frames(1);
    }
    long hostCalls(const std::string& method) const { return count("host", method); }

    std::string assets_;

private:
    void writeArt() {
        using decorating::Rgba;
        auto picture = [this](const std::string& name, int w, int h, Rgba c) {
            eng::Image* image = eng::Image::create(w, h);
            ASSERT_NE(image, nullptr);
            auto& px = image->pixels();
            for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
                px[i * 4] = c.r;
                px[i * 4 + 1] = c.g;
                px[i * 4 + 2] = c.b;
                px[i * 4 + 3] = c.a;
            }
            ASSERT_TRUE(image->savePng(eng::Files::join(assets_, name))) << name;
        };
        std::filesystem::create_directories(assets_);
        picture("tiramisu6_plate.png", 460, 300, decorating::kPlate);
        picture("tiramisu6_cake.png", decorating::kCakeW, decorating::kCakeH, decorating::kCake);
        picture("tiramisu6_cocoa.png", decorating::kCocoaW, decorating::kCocoaH, decorating::kCocoa);
        picture("detectSpr_img.png", decorating::kMarkerSide, decorating::kMarkerSide, Rgba{255, 0, 0});
        picture("grid.png", decorating::kPanelW, decorating::kPanelH, Rgba{250, 250, 250});
        for (const char* tabPicture : {"BT_sprinkle.png", "BT_candy.png", "BT_fruit.png"})
            picture(tabPicture, 120, 60, Rgba{90, 90, 90});
        const struct {
            const char* kind;
            Rgba colour;
        } kinds[] = {{"sprinkle", decorating::kSprinkle}, {"candy", decorating::kCandy}, {"fruit", decorating::kFruit}};
        // Item 2 (the one placed without a choice) in its tab's colour, two
        // more that the tests choose; the thumbnails and the other items
        // keep the engine's stand-ins (the list sizes its buttons itself).
        for (const auto& k : kinds) {
            const std::string kind = k.kind;
            for (int n : {2, 4, 6}) {
                picture(kind + "_" + std::to_string(n) + ".png", decorating::kDecorationSide,
                        decorating::kDecorationSide, n == 2 ? k.colour : decorating::kOtherItem);
            }
        }
    }

    bool withArt_ = true;
    std::vector<std::string> savedAssetPaths_;
};

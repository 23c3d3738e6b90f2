// The advertising strip added to every scene at z-order 105 with tag 500.
// Ten times a second it shows nothing (the screen wants no banner), lets the
// host show its network banner (online and the host has one), or shows the
// game's own house banners, which turn every 6 s and open the tapped sibling
// game's store page. Its touch listener is never disabled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"
#include "engine/scene.h"

namespace eng {
class Sprite;
struct Touch;
}  // namespace eng

class MyAds : public eng::Layer {
public:
    static constexpr int kZOrder = 105;
    static constexpr int kTag = 500;
    // Check interval and the number of house-banner ticks per turn.
    static constexpr float kCheckInterval = 0.1f;
    static constexpr int kTicksPerTurn = 60;

    static MyAds* create();
    bool init() override;
    // Adds a new strip to `parent` at kZOrder with kTag.
    static MyAds* addTo(eng::Node* parent);

    // One 0.1 s check (scheduled by init; public for the runner's autopilot
    // and tests that want a single tick without a frame).
    void checkAds();

    float ratioX = 1.f, ratioY = 1.f, ratioMin = 1.f, ratioAvg = 1.f;

private:
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void recordTouch(const std::vector<eng::Touch>& touches);
    void setHouseBannersOpacity(std::uint8_t opacity);
    void turnHouseBanner();

    eng::Sprite* stripBackdrop_ = nullptr;
    std::array<eng::Sprite*, 3> houseBanners_{};
    eng::Sprite* bannerTapArea_ = nullptr;
    eng::Sprite* getItBadge_ = nullptr;
    eng::Vec2 touchPoint_;
};

// A running oil, sauce and cheese step at a chosen screen size, with the
// helpers its tests share: frames by seconds, the pixels of the frozen copy
// and of the screen, and fast-forward through the tasks with the same
// gestures a player (and the autopilot) uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/GameState.h"
#include "engine/host_link.h"
#include "engine/render_texture.h"
#include "host/autopilot/playbooks/painting.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "support/engine_fixture.h"

class RingAlertExtra;

class PaintingFixture : public eng::test::EngineFixture {
protected:
    explicit PaintingFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override;
    void TearDown() override;
    // Runs before the step is built (picture sizes, globals).
    virtual void beforeBuild() {}

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }
    int framesUntil(const std::function<bool()>& ready, double limit = 30.0);

    painting::Playbook playbook();
    bool inputOn() const { return step->inputEnabled(); }
    long count(const std::string& kind, const std::string& detail) const;
    RingAlertExtra* dialogAt(int z) const;

    // Waits until the brush is armed for `task` (1 oil, 2 sauce), playing the
    // tasks before it.
    void reachPaintTask(int task);
    // Plays oil and sauce; returns once the grater is armed.
    void reachCheeseTask();

    // The frozen copy's premultiplied pixel 0xAARRGGBB at a screen point
    // (origin bottom left), carried out first if drawing is still queued.
    std::uint32_t copyPixel(eng::Vec2 at) const;
    // The composed screen's straight RGBA at a screen point.
    std::uint32_t screenPixel(eng::Vec2 at) const;
    // The colour most of a picture's pixels have (a placeholder's fill).
    static std::uint32_t fillOf(const eng::Sprite* sprite);

    Pizza_Level3* step = nullptr;
    eng::FakeHost* host = nullptr;
};

// 0xAARRGGBB -> alpha and channels.
inline unsigned alphaOf(std::uint32_t argb) { return argb >> 24; }

// A running serving scene for a chosen dish, with a snapshot of the dish
// written where the dish's last step leaves it, and the helpers the serving
// tests share: the eat-or-serve choice, the customer's arrival, bites, the
// end of a meal, and pixels of the frozen copy.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/GameState.h"
#include "engine/host_link.h"
#include "menus/RingAlertExtra.h"
#include "recipes/pizza/Pizza_Eat_Serve.h"
#include "support/engine_fixture.h"

class ServingFixture : public eng::test::EngineFixture {
protected:
    // The snapshot's size and colour (straight RGBA, opaque).
    static constexpr int kSnapshotWide = 200;
    static constexpr int kSnapshotHigh = 120;
    static constexpr std::uint32_t kRed = 0xff0000ffu;
    static constexpr std::uint32_t kBlue = 0x0000ffffu;

    explicit ServingFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override;
    void TearDown() override;

    // Writes a solid picture as the serving snapshot (RGBA, 0xRRGGBBAA).
    void writeSnapshot(std::uint32_t rgba, int wide = kSnapshotWide, int high = kSnapshotHigh);
    // Builds the scene for `dish` (after writing the snapshot, unless
    // `snapshot` is false) and runs it.
    void start(int dish = kDishPizza, bool snapshot = true);

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }
    // Frames until `ready` (at most `limit` seconds); the frames it took, or
    // -1 when it never held.
    int framesUntil(const std::function<bool()>& ready, double limit = 30.0);

    RingAlertExtra* dialogAt(int z) const;
    // What the choice does when it closes: the answer, the close signal, and
    // the dialog leaves.
    void answerChoice(int mode);
    // The answer, then frames until the customer has arrived and input is on.
    void choose(int mode);
    bool inputOn() const { return scene->inputEnabled(); }

    eng::Vec2 dishCentre() const { return worldCenter(scene->dish); }
    // A point on the dish well away from a bite at its centre.
    eng::Vec2 dishEdge() const;
    void bite(eng::Vec2 at) { tap(at); }
    void bites(int n) {
        for (int i = 0; i < n; ++i) bite(dishCentre());
    }
    // Nine bites, then frames until the again button is in place and input
    // is back.
    void finishMeal();

    // Straight RGBA (0xRRGGBBAA) of the frozen copy at a world point.
    std::uint32_t copyAt(eng::Vec2 world) const;
    static std::uint8_t alphaOf(std::uint32_t rgba) { return std::uint8_t(rgba & 0xff); }

    long count(const std::string& kind, const std::string& detail) const;

    Pizza_Eat_Serve* scene = nullptr;
    eng::FakeHost* host = nullptr;
};

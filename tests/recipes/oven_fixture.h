// A running oven step at a chosen screen size, built on two small snapshot
// files of distinct sizes and colours written into the writable directory
// first (as the topping step leaves them), with the helpers its tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/GameState.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "menus/RingAlertExtra.h"
#include "host/autopilot/playbooks/oven.h"
#include "recipes/common/DishSnapshot.h"
#include "recipes/pizza/Pizza_Level5.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"
#include "test_helpers.h"

// The step's turns by their toolIndex numbers.
enum OvenTurn : int { kPeelTurn = 1, kBakeTurn = 2, kDoorTurn = 3 };

class OvenFixture : public eng::test::EngineFixture {
protected:
    // Snapshot sizes: the raw and the baked file differ, so a test can tell
    // which picture a sprite shows.
    static constexpr int kRawW = 60, kRawH = 40;
    static constexpr int kBakedW = 50, kBakedH = 30;
    static constexpr std::uint32_t kRawColour = 0xff0000ffu;    // RGBA: red
    static constexpr std::uint32_t kBakedColour = 0x0000ffffu;  // RGBA: blue

    explicit OvenFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    // Writes the snapshots (unless a test wants them missing) and builds the
    // step, as the first running scene.
    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        eng::Settings::instance().setBool(keys::kIsSound, true);
        if (writeSnapshots) {
            writeSnapshot(recipetest::kRawSnapshotFile, kRawW, kRawH, kRawColour);
            writeSnapshot(recipetest::kBakedSnapshotFile, kBakedW, kBakedH, kBakedColour);
        }
        if (buildStep) build();
    }

    void TearDown() override {
        step = nullptr;
        EngineFixture::TearDown();
        resetGameState();
    }

    void build() {
        runScene(Pizza_Level5::createScene());
        step = dynamic_cast<Pizza_Level5*>(running()->getChildByName("Pizza_Level5"));
        ASSERT_NE(step, nullptr);
    }

    static void writeSnapshot(const std::string& file, int w, int h, std::uint32_t rgba) {
        eng::Image* image = eng::Image::create(w, h);
        auto& px = image->pixels();
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
            px[i] = std::uint8_t(rgba >> 24);
            px[i + 1] = std::uint8_t(rgba >> 16);
            px[i + 2] = std::uint8_t(rgba >> 8);
            px[i + 3] = std::uint8_t(rgba);
        }
        ASSERT_TRUE(image->savePng(recipe::snapshotPath(file)));
    }

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }
    int framesUntil(const std::function<bool()>& ready, double limit = 30.0) {
        const int most = framesOf(limit);
        int n = 0;
        while (!ready() && n < most) {
            frames(1);
            ++n;
        }
        return n;
    }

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
    // Closes the recipe card at once; returns once the peel is armed.
    void reachPeel() {
        closeDialog(dialogAt(recipetest::kCardZ));
        framesUntil([&] { return step->peel->getTag() == recipetest::armedTag && inputOn(); }, 5.0);
        ASSERT_EQ(step->peel->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    oven::Playbook playbook() {
        dough::Pilot pilot;
        pilot.find = [this](const std::string& name) { return find(name); };
        pilot.press = [this](eng::Vec2 at) { press(at); };
        pilot.move = [this](eng::Vec2 at) { move(at); };
        pilot.release = [this](eng::Vec2 at) { release(at); };
        pilot.frames = [this](int n) { frames(n); };
        return oven::Playbook(pilot);
    }
    // Carries the armed peel onto the oven mouth: returns in the frame of
    // the drop.
    void dropPeel() {
        reachPeel();
        press(step->peel->getPosition());
        frames(1);
        move(step->ovenMouth.centre);
        frames(1);
        ASSERT_EQ(step->peel->getTag(), recipetest::usedTag);
    }
    // Through the drop and the bake: returns once the door is armed.
    void reachDoor() {
        dropPeel();
        reachDoorFromBake();
    }
    void reachDoorFromBake() {
        framesUntil([&] { return step->ovenDoor->getTag() == recipetest::armedTag && inputOn(); }, 12.0);
        ASSERT_EQ(step->ovenDoor->getTag(), recipetest::armedTag);
    }

    bool inputOn() const { return step->inputEnabled(); }
    long count(const std::string& kind, const std::string& detail) const {
        const auto all = traced(kind);
        return std::count(all.begin(), all.end(), detail);
    }
    // A particle system of that name directly under `node`.
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }

    bool writeSnapshots = true;
    bool buildStep = true;
    Pizza_Level5* step = nullptr;
    eng::FakeHost* host = nullptr;
};

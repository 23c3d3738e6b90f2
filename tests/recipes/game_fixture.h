// The engine fixture with the game around it: a fresh game state, the game's
// host installed and sound on, and a pilot that plays through the fixture's
// own finger and frames.
#pragma once

#include <string>

#include "app/GameState.h"
#include "engine/settings.h"
#include "host/autopilot/playbooks/step_pilot.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace recipetest {

class GameFixture : public eng::test::EngineFixture {
protected:
    explicit GameFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host = &installGameHost();
        eng::Settings::instance().setBool(keys::kIsSound, true);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        resetGameState();
    }
    dough::Pilot pilot() {
        dough::Pilot p;
        p.find = [this](const std::string& name) { return find(name); };
        p.press = [this](eng::Vec2 at) { press(at); };
        p.move = [this](eng::Vec2 at) { move(at); };
        p.release = [this](eng::Vec2 at) { release(at); };
        p.frames = [this](int n) { frames(n); };
        return p;
    }

    eng::FakeHost* host = nullptr;
};

}  // namespace recipetest

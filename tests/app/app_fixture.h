// Fixture of the application-core tests: a fresh engine, the game-wide state
// as at library load and a host that answers every method the game calls.
#pragma once

#include "app/GameState.h"
#include "engine/host_link.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace apptest {

class AppFixture : public eng::test::EngineFixture {
protected:
    explicit AppFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGameState();
        host_ = &installGameHost();
    }

    eng::FakeHost& host() { return *host_; }

    eng::FakeHost* host_ = nullptr;
};

}  // namespace apptest

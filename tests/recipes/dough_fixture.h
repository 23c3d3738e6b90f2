// A running dough step at a chosen screen size, with the helpers its tests
// share: frames by seconds, the dialog overlay's close signal, fast-forward
// to a tool turn through the same gestures a player (and the autopilot) uses.
#pragma once

#include <cmath>
#include <string>

#include "app/GameState.h"
#include "host/autopilot/playbooks/dough.h"
#include "engine/host_link.h"
#include "menus/RingAlertExtra.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "support/engine_fixture.h"

class DoughFixture : public eng::test::EngineFixture {
protected:
    explicit DoughFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override;
    void TearDown() override;

    static int framesOf(double seconds) { return int(std::lround(seconds * 60.0)); }
    void wait(double secondsOfGame) { frames(framesOf(secondsOfGame)); }

    // The dialog overlay the step holds at `z`, or null.
    RingAlertExtra* dialogAt(int z) const;
    // What a closing dialog does: the close signal, then it leaves.
    void closeDialog(RingAlertExtra* dialog);
    // Board presentation, then the recipe card closed at once: returns in
    // the frame of the close signal (the first tool comes on the next).
    void throughCard();
    // Plays the turns before `turn`; returns once the turn's tool is armed
    // and input is on.
    void reachTurn(int turn);
    // The tool HandIndication arms in `turn` and its tag.
    eng::Node* turnTool(int turn) const;
    static int turnTag(int turn) { return turn == 4 ? 20 : 10; }

    dough::Playbook playbook();
    // Runs frames until `ready` (at most `limit` seconds); the frames it took.
    int framesUntil(const std::function<bool()>& ready, double limit = 30.0);
    bool inputOn() const { return step->inputEnabled(); }
    long count(const std::string& kind, const std::string& detail) const;

    Pizza_Level1* step = nullptr;
    eng::FakeHost* host = nullptr;
};

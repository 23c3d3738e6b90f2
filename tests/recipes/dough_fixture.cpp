/*
 * Builds a running dough step for each test and offers the helpers that bring it to a chosen
 * moment. SetUp resets the game state, installs the host and turns sound on before it creates the
 * scene, then keeps a borrowed pointer to the step's layer. reachTurn closes the recipe card,
 * plays the earlier turns through a playbook wired to the fixture's finger and frames, and waits
 * for the wanted tool.
 */
#include "dough_fixture.h"

#include <algorithm>

#include "engine/settings.h"
#include "support/game_host.h"
#include "test_helpers.h"

using namespace eng;

void DoughFixture::SetUp() {
    EngineFixture::SetUp();
    resetGameState();
    host = &installGameHost();
    Settings::instance().setBool(keys::kIsSound, true);
    runScene(Pizza_Level1::createScene());
    step = dynamic_cast<Pizza_Level1*>(running()->getChildByName("Pizza_Level1"));
    ASSERT_NE(step, nullptr);
}

void DoughFixture::TearDown() {
    step = nullptr;
    EngineFixture::TearDown();
    resetGameState();
}

RingAlertExtra* DoughFixture::dialogAt(int z) const {
    for (Node* child : step->getChildren()) {
        auto* dialog = dynamic_cast<RingAlertExtra*>(child);
        if (dialog && child->getLocalZOrder() == z) return dialog;
    }
    return nullptr;
}

void DoughFixture::closeDialog(RingAlertExtra* dialog) {
    ASSERT_NE(dialog, nullptr);
    RingIndex = kPopupClosed;
    AlertIndexEx = kNoExtraPopup;
    dialog->removeFromParent();
}

void DoughFixture::throughCard() {
    // 6 seconds are 360 frames. If no card has come by then, dialogAt gives null and closeDialog
    // records the failure.
    const int limit = framesOf(6.0);
    for (int i = 0; i < limit && !dialogAt(recipetest::kCardZ); ++i) frames(1);
    closeDialog(dialogAt(recipetest::kCardZ));
    frames(1);
}

dough::Playbook DoughFixture::playbook() {
    dough::Pilot pilot;
    pilot.find = [this](const std::string& name) { return find(name); };
    pilot.press = [this](Vec2 at) { press(at); };
    pilot.move = [this](Vec2 at) { move(at); };
    pilot.release = [this](Vec2 at) { release(at); };
    pilot.frames = [this](int n) { frames(n); };
    return dough::Playbook(pilot);
}

Node* DoughFixture::turnTool(int turn) const {
    switch (turn) {
        case 1: return step->flourBag;
        // Yeast and sugar share the spoon; turnTag tells them apart, 10 for turn 2 and 20 for turn
        // 4.
        case 2:
        case 4: return step->measuringSpoon;
        case 3: return step->saltShaker;
        case 5: return step->eggBowl;
        case 6: return step->waterJug;
        case 7: return step->stirSpoon;
        default: return nullptr;
    }
}

void DoughFixture::reachTurn(int turn) {
    throughCard();
    dough::Playbook book = playbook();
    for (int earlier = 1; earlier < turn; ++earlier) {
        ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
    }
    Node* tool = turnTool(turn);
    ASSERT_NE(tool, nullptr);
    // Running out of time is not a failure in framesUntil itself; the assertions below report it.
    framesUntil([&] { return tool->getTag() == turnTag(turn) && inputOn(); });
    ASSERT_EQ(step->toolIndex, turn);
    ASSERT_EQ(tool->getTag(), turnTag(turn));
    ASSERT_TRUE(inputOn());
}

int DoughFixture::framesUntil(const std::function<bool()>& ready, double limit) {
    const int most = framesOf(limit);
    int n = 0;
    // The condition is tested before each frame, so one that already holds costs no frames and
    // returns 0.
    while (!ready() && n < most) {
        frames(1);
        ++n;
    }
    return n;
}

long DoughFixture::count(const std::string& kind, const std::string& detail) const {
    const auto all = traced(kind);
    return std::count(all.begin(), all.end(), detail);
}

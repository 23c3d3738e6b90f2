// A running freezer step with art of plausible sizes (so the door's two tap
// areas, the switch and the tray each have their own box), with shortcuts to
// its turns through the same gestures a player uses.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/texture.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level5.h"

class FreezerFixture : public StepFixture<Tiramisu_Level5> {
protected:
    explicit FreezerFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    // The turns by their toolIndex numbers.
    enum Turn : int { kOpenTurn = 1, kTrayTurn = 2, kCloseTurn = 3, kSwitchOnTurn = 4, kSwitchOffTurn = 5, kOpenAgainTurn = 6 };

    void beforeBuild() override {
        auto& cache = eng::TextureCache::instance();
        // In the freezer's own space the open area spans (149..529, 173..473),
        // the close area (146..526, 36..156) and the switch (427..487, 491..531).
        cache.setPlaceholderSize("tiramisu5_freeze_1.png", {560, 700});
        cache.setPlaceholderSize("tiramisu5_freeze_2.png", {560, 700});
        cache.setPlaceholderSize("tiramisu5_freeze_3.png", {560, 700});
        cache.setPlaceholderSize("tiramisu5_freeze_5.png", {560, 700});
        cache.setPlaceholderSize("tiramisu5_freeze_2 _Dummy.png", {380, 300});
        cache.setPlaceholderSize("tiramisu5_freeze_5_dummy.png", {380, 120});
        cache.setPlaceholderSize("scene2_off_btn.png", {60, 40});
        cache.setPlaceholderSize("tiramisu5_tray.png", {300, 180});
        cache.setPlaceholderSize("web_close.png", {100, 100});
    }

    freezer::Playbook playbook() {
        return freezer::Playbook(pilot());
    }

    // The target HandIndication arms in `turn`.
    eng::Node* turnTarget(int turn) const {
        switch (turn) {
            case Turn::kOpenTurn:
            case Turn::kOpenAgainTurn: return step->openTapArea.area;
            case Turn::kTrayTurn: return step->tray;
            case Turn::kCloseTurn: return step->closeTapArea.area;
            case Turn::kSwitchOnTurn:
            case Turn::kSwitchOffTurn: return step->powerSwitch;
            default: return nullptr;
        }
    }

    // Closes the card, plays the turns before `turn`; returns once the
    // turn's target is armed and input is on.
    void reachTurn(int turn) {
        closeCard();
        freezer::Playbook book = playbook();
        for (int earlier = 1; earlier < turn; ++earlier) {
            ASSERT_TRUE(book.playTurn(earlier)) << book.failure();
        }
        eng::Node* target = turnTarget(turn);
        ASSERT_NE(target, nullptr);
        framesUntil([&] { return target->getTag() == recipetest::armedTag && inputOn(); }, 10.0);
        ASSERT_EQ(step->toolIndex, turn);
        ASSERT_EQ(target->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // The world point of a point in the freezer's own space.
    eng::Vec2 inFreezer(eng::Vec2 local) const { return step->freezer->convertToWorldSpace(local); }
    static eng::Vec2 centre(const eng::Node* node) { return dough::worldCentre(node); }
    void tapOn(const eng::Node* node) { tap(centre(node)); }

    static long stopCalls() {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == "stopAllEffects";
        return n;
    }
    static void expectAt(const eng::Node* node, eng::Vec2 at) {
        EXPECT_NEAR(node->getPosition().x, at.x, 0.01f) << node->getName();
        EXPECT_NEAR(node->getPosition().y, at.y, 0.01f) << node->getName();
    }
    static int particlesNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    static std::string picture(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->pictureName() : "";
    }
};

// A running cocoa dusting step with art of plausible sizes (a tall shaker, a
// small probe, a flat zone over the cake), with a shortcut to the armed
// shaker through the same gestures a player uses.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/texture.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "step_fixture.h"
#include "host/autopilot/playbooks/tiramisu_level6.h"

// The step's turns by their toolIndex numbers.
enum DustingTurn : int { kShakerTurn = 1, kDecoratingTurn = 2 };

class DustingFixture : public StepFixture<Tiramisu_Level6> {
protected:
    explicit DustingFixture(eng::Size visible = {768, 1024}) : StepFixture(visible) {}

    void beforeBuild() override {
        auto& cache = eng::TextureCache::instance();
        for (const char* shaker : {"tiramisu6_cocoa1.png", "tiramisu6_cocoa2.png", "tiramisu6_cocoa3.png"})
            cache.setPlaceholderSize(shaker, {120, 240});
        cache.setPlaceholderSize("tiramisu6_plate.png", {460, 300});
        cache.setPlaceholderSize("tiramisu6_cake.png", {400, 320});
        cache.setPlaceholderSize("tiramisu6_cocoa.png", {360, 280});
        cache.setPlaceholderSize("detectSpr_img.png", {30, 30});
        cache.setPlaceholderSize("detect_hotizontal.png", {120, 40});
    }

    dusting::Playbook playbook() {
        return dusting::Playbook(pilot());
    }

    // Closes the card and runs until the shaker is armed and input is on.
    void reachShaker() {
        closeCard();
        framesUntil([&] { return step->cocoaShaker->getTag() == recipetest::armedTag && inputOn(); }, 5.0);
        ASSERT_EQ(step->toolIndex, kShakerTurn);
        ASSERT_EQ(step->cocoaShaker->getTag(), recipetest::armedTag);
        ASSERT_TRUE(inputOn());
    }

    // Picks the armed shaker up (one frame).
    void pickShaker() {
        press(centre(step->cocoaShaker));
        frames(1);
    }
    // Presses on the shaker and brings the probe onto the zone's centre; the
    // drop happens in that move. The finger stays down.
    void dropShaker() {
        pickShaker();
        move(centre(step->dropZone));
    }

    static eng::Vec2 centre(const eng::Node* node) { return dough::worldCentre(node); }
    void tapOn(const eng::Node* node) { tap(centre(node)); }

    static long audioCalls(const std::string& name) {
        long n = 0;
        for (const eng::AudioCall& c : eng::Audio::instance().calls()) n += c.call == name;
        return n;
    }
    static bool loopedEffect(const std::string& file) {
        for (const eng::AudioCall& c : eng::Audio::instance().calls())
            if (c.call == "playEffect" && c.file == file) return c.loop;
        return false;
    }
    static void expectAt(const eng::Node* node, eng::Vec2 at, float tolerance = 0.01f) {
        EXPECT_NEAR(node->getPosition().x, at.x, tolerance) << node->getName();
        EXPECT_NEAR(node->getPosition().y, at.y, tolerance) << node->getName();
    }
    static int childrenNamed(const eng::Node* node, const std::string& name) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) n += child->getName() == name;
        return n;
    }
    static std::string picture(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->pictureName() : "";
    }
};

// A bare opener for the dialog overlay: one scene with one layer that opens
// dialogs the way the game's scenes do (mode into AlertIndexEx, then create
// and add at the mode's z-order), plus the per-frame reading of RingIndex
// that every opener makes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/host_link.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "menus/RingAlertExtra.h"
#include "support/engine_fixture.h"
#include "support/game_host.h"

namespace dialog_test {

class DialogFixture : public eng::test::EngineFixture {
protected:
    explicit DialogFixture(eng::Size visible = {768, 1024}) : EngineFixture(visible) {}

    void SetUp() override {
        EngineFixture::SetUp();
        host = &installGameHost();
        resetGameState();
        loading_Rate = 0.2f;
        // Picture sizes close to the real art, so that the buttons' boxes do
        // not overlap the way 64 x 64 placeholders would not either.
        auto& cache = eng::TextureCache::instance();
        const std::pair<const char*, eng::Size> sizes[] = {
            {"black_screen.png", {768, 1024}},
            {"social_media_alert.png", {520, 520}},
            {"BT_facebook.png", {100, 80}},
            {"BT_twitter.png", {100, 80}},
            {"BT_youtube.png", {100, 80}},
            {"privacy.png", {100, 80}},
            {"close.png", {70, 70}},
            {"web_close.png", {70, 70}},
            {"Alert_Exit.png", {500, 500}},
            {"Alert_Exit2.png", {500, 500}},
            {"Alert_video_ad.png", {500, 500}},
            {"BT_Yes.png", {160, 90}},
            {"BT_No.png", {160, 90}},
            {"BT_Exit_No_now.png", {160, 90}},
            {"BT_Exit_Rateus.png", {160, 90}},
            {"story_board.png", {500, 600}},
            {"BT_eat_serve_it_1_1.png", {300, 300}},
            {"BT_eat_serve_it_1_2.png", {300, 300}},
            {"loading_bg.png", {768, 1024}},
            {"loading_bar_back.png", {500, 50}},
            {"loadnig_line_inside.png", {486, 30}},
        };
        for (const auto& [name, size] : sizes) cache.setPlaceholderSize(name, size);

        eng::Scene* scene = eng::Scene::create();
        scene->setName("DialogTestScene");
        opener = eng::Layer::create();
        opener->setName("opener");
        scene->addChild(opener);
        runScene(scene);
        frame0 = eng::director().frameCount();
    }

    // As an opener does it: the mode first, then the dialog at its z-order.
    RingAlertExtra* open(int mode, int z, int tag = eng::kNoTag) {
        AlertIndexEx = mode;
        RingAlertExtra* dialog = RingAlertExtra::create();
        if (dialog) opener->addChild(dialog, z, tag);
        return dialog;
    }

    // Frames since SetUp (or since mark()).
    long frameNow() const { return long(eng::director().frameCount()) - long(frame0); }
    void mark() { frame0 = eng::director().frameCount(); }

    // Runs frames one at a time; after each frame a raised kPopupClosed is
    // recorded (frame number since mark()) and taken back to kPopupIdle, as
    // the opener's per-frame check would.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            if (RingIndex == kPopupClosed) {
                closeSignals.push_back(frameNow());
                RingIndex = kPopupIdle;
            }
        }
    }
    // Steps until `frame` (counted since mark()).
    void stepTo(long frame) {
        while (frameNow() < frame) step();
    }

    // A touch that begins and ends between two frames.
    void touchAt(eng::Vec2 world) {
        press(world);
        release(world);
    }
    void touchNode(const eng::Node* node) { touchAt(worldCenter(node)); }

    bool dialogOnScreen() const { return find("RingAlertExtra") != nullptr; }
    int dialogsOnScreen() const {
        int n = 0;
        for (eng::Node* child : opener->getChildren()) n += dynamic_cast<RingAlertExtra*>(child) != nullptr;
        return n;
    }

    static int count(const std::vector<std::string>& v, const std::string& what) {
        return int(std::count(v.begin(), v.end(), what));
    }
    int buttonClicks() const { return count(eng::Audio::instance().effectsPlayed(), "button.mp3"); }
    // stopAllEffects and playEffect calls of the audio engine, in order.
    static std::vector<std::string> effectCalls() {
        std::vector<std::string> out;
        for (const auto& c : eng::Audio::instance().calls()) {
            if (c.call == "stopAllEffects") out.push_back("stopAllEffects");
            if (c.call == "playEffect") out.push_back(c.file);
        }
        return out;
    }

    eng::FakeHost* host = nullptr;
    eng::Layer* opener = nullptr;
    std::uint64_t frame0 = 0;
    std::vector<long> closeSignals;
};

}  // namespace dialog_test

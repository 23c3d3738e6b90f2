// Small helpers every screen of the game shares: design-canvas ratios, the
// standard way to play an effect, the sound check on entering a scene and
// the button pulse.
#pragma once

#include <new>
#include <string>

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/scene.h"


namespace game {

// The design canvas every scene lays its art out on.
inline constexpr float kDesignWidth = 768.f;
inline constexpr float kDesignHeight = 1024.f;

struct Ratios {
    float x = 1.f;    // visible width / 768
    float y = 1.f;    // visible height * (1/1024)
    float min = 1.f;  // y when x > y, else x
    float avg = 1.f;  // (x + y) * 0.5
};
// From the director's visible size, with exactly the arithmetic above.
Ratios currentRatios();

// Once (or looped), pitch 1, pan 0, gain 1. Returns the effect id.
int playEffect(const std::string& file, bool loop = false);
void stopAllEffects();

// On entering a scene: stored "isSound" true and no music playing starts
// "Bg_Zendrika.mp3" looping and sets the effects volume to 1; true with music
// playing changes nothing; false pauses the music and sets the volume to 0.
void applySoundSetting();
// The sound button of the title screen and the dish chooser: flips stored
// "isSound"; off pauses the music and mutes effects, on starts
// "Bg_Zendrika.mp3" afresh (looping) at full effects volume. Returns the new
// setting.
bool flipSoundRestartingMusic();
inline constexpr const char* kBackgroundMusic = "Bg_Zendrika.mp3";
inline constexpr const char* kButtonSound = "button.mp3";

// A scene holding one new `Screen` layer whose build step (init) has run;
// scene and layer carry `name` (the runner traces it). A layer whose build
// step fails is discarded and the scene comes back empty.
template <class Screen>
eng::Scene* makeScene(const char* name) {
    eng::Scene* scene = eng::Scene::create();
    scene->setName(name);
    auto* layer = new (std::nothrow) Screen();
    if (layer == nullptr) return scene;
    layer->setName(name);
    if (layer->init()) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

// Scale to `to`, then back to `back`, `eachWay` seconds each (a button pulse).
eng::Action* pulse(float to, float back, float eachWay);

}  // namespace game

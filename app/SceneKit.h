// Small helpers every screen of the game shares: design-canvas ratios, the
// standard way to play an effect, the sound check on entering a scene and
// the button pulse.
#pragma once

#include <string>

#include "engine/action.h"
#include "engine/geometry.h"

namespace eng {
class Node;
}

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
inline constexpr const char* kBackgroundMusic = "Bg_Zendrika.mp3";
inline constexpr const char* kButtonSound = "button.mp3";

// Scale to `to`, then back to `back`, `eachWay` seconds each (a button pulse).
eng::Action* pulse(float to, float back, float eachWay);

}  // namespace game

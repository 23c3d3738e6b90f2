// Stirring in timed stages: the mixture does not follow the finger but moves
// through picture stages paced by a cooldown on a timer node. Each stage needs
// one move event over the zone after the previous stage's pause has run out.
// Meanwhile the contents turn with every move over the zone, the stirring
// sound and the ripple restart at most once per gate period, and leaving the
// zone stops the ripple.
//
// A step fills a StagedStir with its nodes and numbers and calls move() from
// its touch-moved hook and release() from its touch-ended hook. The stage
// reached is the step's mixStage.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/grid.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "recipes/common/NodeState.h"

class RecipeStep;

namespace recipe {

struct Ripple {
    float duration = 5.f;
    int gridX = 5;
    int gridY = 7;
    int waves = 5;
    float amplitude = 5.f;
    // Repeats until stopped; a new one then replaces the one running.
    bool forever = false;
};

// A node that turns with every stroke over the zone.
struct Turning {
    eng::Node* node = nullptr;
    float degrees = 5.f;
    // Set back to 0 once the rotation reaches 360.
    bool wraps = false;
};

struct StagedStir {
    eng::Sprite* spoon = nullptr;
    // Tested against the zone; null tests the spoon's own bounding box.
    eng::Node* probe = nullptr;
    eng::Vec2 probeOffset;
    eng::Node* zone = nullptr;
    // The spoon follows the finger only while the finger is inside this box
    // (layer space); outside it the spoon stays put and the stroke is tested
    // where it stands.
    std::optional<eng::Rect> followArea;
    // A stroke off the zone stops the ripple and the contents and gives the
    // spoon its idle picture; false: it changes nothing.
    bool offZoneResets = true;
    // The ripple starts with the stirring sound (each gate period) or with
    // each stage taken.
    bool rippleWithStage = false;
    // The spoon takes its over-the-zone picture on every stroke over the
    // zone, or only when a stage is taken.
    bool overPictureWithStage = false;
    int armedValue = armedTag;
    std::string idlePicture = "spoon1.png";
    std::string overPicture = "spoon2.png";

    // stirSoundGate: a cooldown on `gateNode`.
    eng::Node* gateNode = nullptr;
    float gatePeriod = 1.0f;
    std::string sound = "yogurt.mp3";
    eng::Node* grid = nullptr;
    Ripple ripple;

    // stirTimer: a cooldown on `timerNode`, one stage per period.
    eng::Node* timerNode = nullptr;
    float period = 3.0f;

    std::vector<Turning> turning;
    // Besides the grid, nodes whose actions stop off the zone and at the end.
    std::vector<eng::Node*> stopOffZone;
    // Runs after the turns, before the wrap (a step's extra per-stroke turn).
    std::function<void()> onStroke;

    // The stage whose arrival ends the stirring; stages at or beyond it are
    // never taken again.
    int finalStage = 6;
    // The picture the mixture shows from each stage on (stage -> picture),
    // set when the stage is reached, before onStage.
    eng::Sprite* mixture = nullptr;
    std::map<int, std::string> stagePictures;
    // Called with the stage just reached (1 .. finalStage).
    std::function<void(int reached)> onStage;
    // After the common end (spoon used, input off, effects stopped, nothing
    // carried, ripple stopped, idle picture): the spoon's leave sequence.
    std::function<void()> onFinished;

    // Touch began: the armed spoon under the finger is picked up.
    bool pick(RecipeStep& step) const;
    // Touch moved while the spoon is carried.
    void move(RecipeStep& step) const;
    // Touch ended while carrying: common release, ripple stopped, idle
    // picture, back to `spot` in `time` (after `pause`) and the hint again.
    // The stage and the running period are kept.
    void release(RecipeStep& step, eng::Vec2 spot, float time, float pause = 0.f) const;

    bool overZone() const;
    void stopRipple() const;

private:
    void startRipple() const;
    void takeStage(RecipeStep& step) const;
    void finish(RecipeStep& step) const;
};

}  // namespace recipe

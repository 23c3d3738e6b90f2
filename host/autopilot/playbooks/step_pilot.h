// The finger and the eyes a playbook acts through: find nodes by name, press,
// move and release in world coordinates, run frames. Tests wire it to their
// fixture, the runner's autopilot to the running game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/menu.h"
#include "engine/node.h"

namespace dough {

struct Pilot {
    std::function<eng::Node*(const std::string&)> find;
    // World coordinates, origin bottom-left.
    std::function<void(eng::Vec2)> press, move, release;
    std::function<void(int)> frames;
    // Progress notes (may be empty).
    std::function<void(const std::string&)> note;
};

inline constexpr int kArmed = 10;
inline constexpr int kUsed = 9;
inline constexpr int kFramesPerSecond = 60;

inline eng::Vec2 worldCentre(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

inline eng::Vec2 worldPosition(const eng::Node* node) {
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The step's touch listener answers (its input is on).
inline bool inputOn(const eng::Node* step) {
    if (!step) return false;
    for (eng::EventListener* listener : eng::director().dispatcher().listenersFor(step)) {
        if (dynamic_cast<eng::MultiTouchListener*>(listener)) return listener->isEnabled();
    }
    return false;
}

}  // namespace dough

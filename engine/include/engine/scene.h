// Scenes (roots of a running tree) and layers (full-screen containers that
// the game's scenes and popups derive from).
#pragma once

#include "engine/node.h"

namespace eng {

// Anchored at the origin, content size = the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// Anchored at the origin, content size = the visible size. Game scenes and
// dialogs derive from Layer and override init() as their build step.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng

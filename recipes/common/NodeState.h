// State that recipe steps keep on their nodes instead of in member flags:
// tags that say whether a tool may be used, an opacity one step short of
// opaque that carries one bit, and bare delay actions used as cooldowns.
#pragma once

#include <cstdint>

#include "engine/action.h"
#include "engine/node.h"

namespace recipe {

// The tool, item or tap target may be used now (set when its hint shows).
inline constexpr int armedTag = 10;
// Taken over by its action sequence or used up, so the same drop cannot fire
// twice.
inline constexpr int usedTag = 9;
// An egg lifted out of its container for good is tagged like an armed tool:
// the egg pick refuses any egg whose tag is this value.
inline constexpr int crackedEggTag = 10;

// A sprite at this opacity instead of 255 carries one bit (a loaded spoon).
inline constexpr std::uint8_t opacityMark = 254;
inline constexpr std::uint8_t opacityFull = 255;

inline bool isMarked(const eng::Node* node) { return node->getOpacity() == opacityMark; }

// An actionCooldown: `node` runs a bare delay; the code that owns the
// cooldown acts only while the node runs no action at all.
inline bool cooldownIdle(const eng::Node* node) { return node->getNumberOfRunningActions() == 0; }
inline void startCooldown(eng::Node* node, float seconds) { node->runAction(eng::act::delay(seconds)); }

}  // namespace recipe

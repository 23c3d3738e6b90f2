// Skeleton JSON with a fixed atlas: loaded, its first animation posed and
// drawn for a few frames.
#include "engine/skeleton.h"
#include "fuzz_support.h"

namespace {
const char* const kAtlas =
    "fuzz.png\nsize: 64, 64\nfilter: Linear, Linear\npma: false\n"
    "torso\n  bounds: 0, 0, 32, 64\nhead\n  bounds: 32, 0, 32, 32\narm\n  bounds: 32, 32, 16, 32\n  rotate: 90\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    fuzz::useAssets({{"fuzz.json", fuzz::bytes(data, size)}, {"fuzz.atlas", kAtlas}});
    eng::SkeletonNode* node = eng::SkeletonNode::create("fuzz.json", "fuzz.atlas", 0.5f);
    if (!node->animations().empty()) node->setAnimation(0, node->animations().front(), true);
    fuzz::play(node, 6);
    return 0;
}

// Texture atlases under a fixed skeleton that names three regions: loaded
// and drawn for a few frames.
#include "engine/skeleton.h"
#include "fuzz_support.h"

namespace {
// Torso and head are plain regions, while arm is a mesh, so the atlas regions are mapped both
// ways. The mesh has as many vertices numbers as uvs (8 each), which makes it unweighted: four
// corners, x and y each, cut into two triangles.
const char* const kSkeleton = R"({
 "skeleton": {"spine": "4.1.17", "width": 100, "height": 100},
 "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 20}],
 "slots": [{"name": "torso", "bone": "body", "attachment": "torso"},
           {"name": "head", "bone": "body", "attachment": "head"},
           {"name": "arm", "bone": "body", "attachment": "arm"}],
 "skins": [{"name": "default", "attachments": {
   "torso": {"torso": {"width": 32, "height": 64}},
   "head": {"head": {"y": 40, "width": 32, "height": 32}},
   "arm": {"arm": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 0, 2, 3],
                   "vertices": [0, 0, 16, 0, 16, 32, 0, 32], "hull": 4, "width": 16, "height": 32}}}}],
 "animations": {"idle": {"bones": {"body": {"rotate": [{"time": 0, "value": 0}, {"time": 0.1, "value": 30}]}}}}
})";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    // Only the atlas bytes change from input to input. Both names must match the ones passed to
    // create below.
    fuzz::useAssets({{"fuzz.json", kSkeleton}, {"fuzz.atlas", fuzz::bytes(data, size)}});
    eng::SkeletonNode* node = eng::SkeletonNode::create("fuzz.json", "fuzz.atlas");
    node->setAnimation(0, "idle", true);
    fuzz::play(node, 6);
    return 0;
}

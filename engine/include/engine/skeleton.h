// Skeletal-animation nodes for JSON + atlas pairs (no bone simulation; the
// node knows its animations and which one plays).
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace eng {

class SkeletonNode : public Node {
public:
    // Never null: a missing file gives an empty node and a warning.
    static SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.f);
    // Track 0 only. A loaded skeleton refuses names its file lacks (warning,
    // nothing changes); an empty one (its files missing) records the request
    // as given, so the scene's choice stays readable.
    void setAnimation(int track, const std::string& name, bool loop);
    const std::string& currentAnimation() const { return current_; }
    bool isLooping() const { return loop_; }
    bool isEmpty() const { return empty_; }
    float skeletonScale() const { return scale_; }
    const std::string& jsonFile() const { return json_; }
    const std::string& atlasFile() const { return atlas_; }
    // Animation names found in the JSON file.
    const std::vector<std::string>& animations() const { return names_; }
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;

private:
    std::string json_, atlas_, current_;
    std::vector<std::string> names_;
    bool loop_ = false, empty_ = true;
    float scale_ = 1.f;
};

}  // namespace eng

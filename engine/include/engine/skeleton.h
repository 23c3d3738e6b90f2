// Skeletal-animation nodes for JSON + atlas pairs: bones, slots, the default
// skin's region and mesh attachments, posed on track 0 from the animation's
// bone, slot and draw-order timelines on the fixed frame clock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace eng {

struct SkeletonColor {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const SkeletonColor&) const = default;
};

class SkeletonNode : public Node {
public:
    // Never null: a missing or unreadable file gives an empty node (drawn as
    // a figure marker) and a warning. What the player does not support is
    // logged once per file and skipped.
    static SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.f);
    // Track 0 only. Starts the animation from its beginning; looped it wraps
    // at its duration (its last key), once it holds its last pose. A loaded
    // skeleton refuses names its file lacks (warning, nothing changes); an
    // empty one (its files missing) records the request as given, so the
    // scene's choice stays readable.
    void setAnimation(int track, const std::string& name, bool loop);
    const std::string& currentAnimation() const { return current_; }
    bool isLooping() const { return loop_; }
    bool isEmpty() const { return empty_; }
    float skeletonScale() const { return scale_; }
    const std::string& jsonFile() const { return json_; }
    const std::string& atlasFile() const { return atlas_; }
    // Animation names found in the JSON file, in file order.
    const std::vector<std::string>& animations() const { return names_; }

    // Seconds into the current animation (wrapped when looped, held at the
    // end when once); its duration; whether a once animation has ended.
    float animationTime() const;
    float animationDuration() const;
    bool isAnimationComplete() const;

    // The pose of this frame, in the skeleton's space (the root at the
    // node's origin, y up). Null for unknown names.
    std::optional<Affine> boneWorld(const std::string& bone) const;
    // The slot's shown attachment ("" when hidden) and colour.
    std::optional<std::string> slotAttachment(const std::string& slot) const;
    std::optional<SkeletonColor> slotColor(const std::string& slot) const;
    // Slot names in the order they are drawn.
    std::vector<std::string> drawOrder() const;

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;

    SkeletonNode();
    ~SkeletonNode() override;

    struct Data;
    struct Pose;

private:
    void drawMarker(Renderer& renderer, const Affine& nodeToWorld);
    const Pose& pose() const;

    std::string json_, atlas_, current_;
    std::vector<std::string> names_;
    bool loop_ = false, empty_ = true;
    float scale_ = 1.f;
    std::shared_ptr<const Data> data_;
    int animation_ = -1;
    float time_ = 0.f;
    mutable std::unique_ptr<Pose> pose_;
    mutable bool poseStale_ = true;
};

}  // namespace eng

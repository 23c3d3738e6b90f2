// The advertising strip added to every scene at z-order 105 with tag 500.
#pragma once

#include "engine/scene.h"

class MyAds : public eng::Layer {
public:
    static constexpr int kZOrder = 105;
    static constexpr int kTag = 500;
    static MyAds* create();
    bool init() override;
    // Adds a new strip to `parent` at kZOrder with kTag.
    static MyAds* addTo(eng::Node* parent);
};

// Particle systems read from property-list files. Particles are not
// simulated; the node carries the file's settings and draws a marker.
#pragma once

#include <string>

#include "engine/node.h"

namespace eng {

class Texture;

class ParticleSystem : public Node {
public:
    // Never null: a missing or broken file gives a node with default settings
    // and a warning.
    static ParticleSystem* create(const std::string& plistFile);
    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }
    // Seconds of emission, -1 for endless.
    float duration() const { return duration_; }
    int maxParticles() const { return maxParticles_; }
    float emissionRate() const { return emissionRate_; }
    void setTexture(Texture* texture);
    Texture* getTexture() const;
    // Never removes itself: stays until removed.
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;

private:
    std::string file_;
    bool loaded_ = false;
    float duration_ = -1.f;
    int maxParticles_ = 0;
    float emissionRate_ = 0.f;
    RefPtr<Texture> texture_;
};

}  // namespace eng

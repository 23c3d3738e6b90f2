// Particle systems read from property-list files. Particles are not
// simulated; the node carries the file's settings and draws a marker.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/node.h"
#include "engine/texture.h"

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
    // Seconds each particle lives (the file's "particleLifespan").
    float lifespan() const { return lifespan_; }
    // The file's "textureFileName" ("" when none).
    const std::string& textureFileName() const { return textureFile_; }
    // Any number from the file by key (nullopt when absent or not a number).
    std::optional<double> number(const std::string& key) const;
    void setTexture(Texture* texture);
    Texture* getTexture() const;
    // Emitting, or particles of the emission still alive (elapsed running
    // time below duration + lifespan); always for an endless system.
    bool isActive() const;
    double elapsed() const { return elapsed_; }
    // Never removes itself: stays until removed. Draws a marker while
    // active.
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;

private:
    std::string file_;
    bool loaded_ = false;
    float duration_ = -1.f;
    int maxParticles_ = 0;
    float emissionRate_ = 0.f;
    float lifespan_ = 0.f;
    double elapsed_ = 0.0;
    std::string textureFile_;
    std::map<std::string, double> numbers_;
    RefPtr<Texture> texture_;
};

}  // namespace eng

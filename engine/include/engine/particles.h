// Particle systems read from property-list files in the particle-designer
// format, simulated on the fixed frame clock with the engine's random source
// (so a seeded run plays the same particles every time) and drawn as tinted,
// turned textured quads.
//
// The simulation runs in the node's own space with the emitter at its origin:
// the node's rotation and scale turn emission, gravity and the whole cloud.
// The position type only decides what happens when the node is moved: free
// particles stay where they were born in the world, relative ones stay where
// they were born in the parent's space, grouped ones move with the node.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

class ParticleSystem : public Node {
public:
    enum class Mode { Gravity, Radial };
    enum class PositionType { Free, Relative, Grouped };

    struct Colour {
        float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
    };

    // One live particle.
    struct Particle {
        // From the emitter, in the node's space, as simulated.
        Vec2 pos;
        // Where the emitter stood at birth: world space for free particles,
        // the parent's space for relative ones (unused when grouped).
        Vec2 origin;
        Colour colour, colourDelta;  // per second
        float size = 0.f, sizeDelta = 0.f;
        float rotation = 0.f, rotationDelta = 0.f;  // degrees, clockwise
        float life = 0.f;                           // seconds left
        // Gravity mode.
        Vec2 velocity;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // Radial mode (radians).
        float angle = 0.f, angularSpeed = 0.f, radius = 0.f, radiusDelta = 0.f;
    };

    // Never null: a missing or broken file gives an empty, inert node and a
    // log line.
    static ParticleSystem* create(const std::string& plistFile);
    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }
    // Seconds of emission, -1 for endless.
    float duration() const { return duration_; }
    // Pool size: never more alive at once (bounded for hostile files).
    int maxParticles() const { return maxParticles_; }
    float emissionRate() const { return emissionRate_; }
    // Seconds each particle lives (the file's "particleLifespan").
    float lifespan() const { return lifespan_; }
    Mode mode() const { return mode_; }
    PositionType positionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    // The file's blend factors, read for premultiplied pictures.
    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    // The file's "textureFileName" ("" when none).
    const std::string& textureFileName() const { return textureFile_; }
    // Any number from the file by key (nullopt when absent or not a number).
    std::optional<double> number(const std::string& key) const;
    void setTexture(Texture* texture);
    Texture* getTexture() const;

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particleCount() const { return particles_.size(); }
    // Where the particle is drawn now, in world space.
    Vec2 worldPosition(const Particle& p) const;

    // Still emitting (an endless system until stopped).
    bool isEmitting() const { return emitting_; }
    // Emitting, or particles of the emission still alive. A system that is
    // no longer active draws nothing and is no longer updated.
    bool isActive() const { return emitting_ || !particles_.empty(); }
    // Seconds of emission so far.
    double elapsed() const { return elapsed_; }
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts the emission again from the beginning, without the particles
    // alive now.
    void resetSystem();
    // When set, the node removes itself from its parent once it is no longer
    // active (off by default: the game keeps its systems).
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    void onEnter() override;
    void cleanup() override;

private:
    // The file's numbers as the simulation uses them (degrees, points,
    // seconds, colours 0..1); each variance spreads its value by +-variance.
    struct Settings {
        float life = 0, lifeVar = 0;
        float angle = 0, angleVar = 0;
        float spreadX = 0, spreadY = 0;
        float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
        float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
        Colour startColour, startColourVar, endColour, endColourVar;
        float gravityX = 0, gravityY = 0, speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
        bool rotationIsDir = false;
        float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
        float spinAround = 0, spinAroundVar = 0;
    };
    void readPlist(const std::string& text);
    void chooseTexture(const std::string& imageData);
    void ensureUpdating();
    void emit(int count);
    void step(float dt);

    std::string file_;
    bool loaded_ = false;
    float duration_ = -1.f;
    int maxParticles_ = 0;
    float emissionRate_ = 0.f;
    float lifespan_ = 0.f;
    Mode mode_ = Mode::Gravity;
    PositionType positionType_ = PositionType::Free;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    double elapsed_ = 0.0;
    double emitCounter_ = 0.0;
    bool emitting_ = false;
    bool autoRemove_ = false;
    bool updating_ = false;
    bool areaCapped_ = false;  // logged once
    std::string textureFile_;
    std::map<std::string, double> numbers_;
    Settings settings_;
    std::vector<Particle> particles_;
    RefPtr<Texture> texture_;
};

}  // namespace eng

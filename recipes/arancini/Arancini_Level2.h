// The seasoning and mixing step, second of the arancini: salt and then pepper
// are shaken over the boiled rice on the mixing plate, a plate of parmesan and
// then the same plate with basil is tipped onto it, and a spoon stirs it all
// until the mixture is even.
#pragma once

#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/ToolHandling.h"

class Arancini_Level2 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level2();
    ~Arancini_Level2() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kSaltTurn = 1, kPepperTurn, kParmesanTurn, kBasilTurn, kStirTurn, kDoneTurn };
    // subCount once the first counted turn of the rice has come round.
    static constexpr int kStirred = 4;

    // Where the carried tool was when it was picked up.
    eng::Vec2 carryAnchor;

    // The stage (node names are the member names).
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* tipProbe = nullptr;
    eng::Sprite* mixingPlate = nullptr;
    // Its tag counts the rice's full turns (see stirTick).
    eng::Sprite* riceLayer = nullptr;
    eng::Sprite* saltLayer = nullptr;
    eng::Sprite* pepperLayer = nullptr;
    eng::Sprite* cheeseLayer = nullptr;
    eng::Sprite* basilLayer = nullptr;
    eng::Sprite* mixtureSprite = nullptr;
    eng::Sprite* saltShaker = nullptr;
    eng::ParticleSystem* saltStream = nullptr;
    eng::Sprite* pepperShaker = nullptr;
    eng::ParticleSystem* pepperStream = nullptr;
    eng::Sprite* cheesePlate = nullptr;
    eng::Sprite* plateTopping = nullptr;
    eng::ParticleSystem* basilParticle = nullptr;
    eng::Sprite* basilDot = nullptr;
    eng::Sprite* stirSpoon = nullptr;

    recipe::DragTool saltTool;
    recipe::DragTool pepperTool;
    recipe::DragTool plateTool;
    recipe::DragTool spoonTool;

    // One stroke of the spoon over the mixture (DelayTask(11)).
    void stirTick();

    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    eng::Sprite* addLayer(const char* picture, const char* name);
    eng::ParticleSystem* addStream(const char* file, const char* name, eng::Node* parent, eng::Vec2 at);
    void setUpTools();
    // The shaker of the salt or pepper turn (null in the other turns).
    eng::Sprite* turnShaker() const;
    // The tool the finger carries in this turn.
    const recipe::DragTool* turnTool() const;
    eng::Vec2 offTable() const { return {1000.f * ratioX, carryAnchor.y}; }

    void shake(eng::Vec2 pourPoint, eng::ParticleSystem* stream, eng::Sprite* layer);
    void tipParmesan();
    void tipBasil();
    void stir();
    void releaseSpoon();
};

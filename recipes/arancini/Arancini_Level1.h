// The rice boiling step, first of the arancini: water is poured from a jug
// into the pan on the stove, the stove is switched on with its knob, rice is
// poured in from a bowl, the rice boils while the gauge fills by itself, and
// the stove is switched off again.
#pragma once

#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/RecipeStep.h"
#include "recipes/common/StoveKnob.h"
#include "recipes/common/TapTargets.h"
#include "recipes/common/TimedProgressBar.h"
#include "recipes/common/ToolHandling.h"

class Arancini_Level1 : public RecipeStep {
public:
    static eng::Scene* createScene();

    Arancini_Level1();
    ~Arancini_Level1() override;

    // toolIndex once each turn has been handed over.
    enum Turn : int { kWaterTurn = 1, kStoveOnTurn, kRiceTurn, kBoilTurn, kStoveOffTurn, kDoneTurn };

    // Where the jug or the bowl was when it was picked up.
    eng::Vec2 carryAnchor;

    // The stage (node names are the member names).
    recipe::TapHand tapHand;
    eng::Sprite* jugProbe = nullptr;
    eng::Sprite* dropZone = nullptr;
    eng::Sprite* bowlProbe = nullptr;
    eng::Sprite* stove = nullptr;
    eng::Sprite* stoveKnob = nullptr;
    eng::Sprite* stoveWire = nullptr;
    eng::Sprite* stoveFlame = nullptr;
    eng::Sprite* ricePan = nullptr;
    eng::Sprite* panRice = nullptr;
    eng::Sprite* panWater = nullptr;
    eng::Sprite* boiledRice = nullptr;  // made while the rice boils
    eng::Sprite* waterJug = nullptr;
    eng::ParticleSystem* jugStream = nullptr;
    eng::Sprite* riceBowl = nullptr;
    eng::Sprite* bowlRice = nullptr;
    eng::Sprite* bowlFront = nullptr;
    eng::ParticleSystem* riceParticle = nullptr;
    eng::Sprite* riceDot = nullptr;
    recipe::TimedProgressBar progressBar;

    recipe::DragTool jugTool;
    recipe::DragTool bowlTool;
    recipe::StoveKnob knob;

    // The gauge run of the boiling, with its follow-ups.
    recipe::TimedProgressBar::Run boilRun();

    void completionTask() override;

protected:
    void addSprites() override;
    void onToolEntry(int oldIndex) override;
    void stepTask(int n) override;
    eng::Action* hintMotion(int type, eng::Node* sprite, eng::Vec2 point) override;
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

private:
    void addStove();
    void addTools();
    void setUpTools();
    void pourWater();
    void pourRice();
    void boil();
};
